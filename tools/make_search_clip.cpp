// make_search_clip: writes the "Select Controller" dialog's search animation, our own
// looping busy clip: 29 frames of 80 x 50 pixels, 8 bits a pixel, RLE8, 160 ms a
// frame, as an AVI file that the animation control plays from the programs'
// resources. A ring of dots with a bright head that runs once round per loop.
//
// Host build tool, run by the Windows build:  make_search_clip <out.avi>
// Every frame is a key frame; each one is decoded again and compared before it is
// written, so a fault of the encoder stops the build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BinaryWriting.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 50;
constexpr int kFrames = 29;
constexpr uint32_t kMicrosecondsPerFrame = 160000;
constexpr int kDots = 12;
constexpr int kShades = 12;  // palette 1..kShades: from faint to the head's colour

using Frame = std::vector<uint8_t>;  // kWidth * kHeight palette indices, top row first
using Bytes = std::vector<uint8_t>;

void PutFourcc(Bytes& out, const char* code) { out.insert(out.end(), code, code + 4); }

// A chunk: fourcc, size, data, padded to an even length.
void PutChunk(Bytes& out, const char* code, const Bytes& data) {
  PutFourcc(out, code);
  Put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2) out.push_back(0);
}

Bytes List(const char* type, const Bytes& content) {
  Bytes list;
  PutFourcc(list, type);
  list.insert(list.end(), content.begin(), content.end());
  return list;
}

// Palette: 0 the background (the control draws the first pixel's colour
// transparent), then shades of blue from pale to deep.
Bytes Palette() {
  Bytes out;
  for (int i = 0; i < 256; ++i) {
    int r = 240, g = 240, b = 240;
    if (i >= 1 && i <= kShades) {
      double t = static_cast<double>(i - 1) / (kShades - 1);
      r = static_cast<int>(200 - 180 * t);
      g = static_cast<int>(215 - 125 * t);
      b = static_cast<int>(235 - 35 * t);
    }
    out.push_back(static_cast<uint8_t>(b));
    out.push_back(static_cast<uint8_t>(g));
    out.push_back(static_cast<uint8_t>(r));
    out.push_back(0);
  }
  return out;
}

Frame DrawFrame(int index) {
  const double kPi = 3.14159265358979323846;
  Frame frame(kWidth * kHeight, 0);
  const double cx = kWidth / 2.0, cy = kHeight / 2.0, ring = 17.0;
  double head = 2 * kPi * index / kFrames;  // one turn per loop
  for (int d = 0; d < kDots; ++d) {
    double angle = 2 * kPi * d / kDots;
    // How far the dot lies behind the head, 0 (at the head) to 1 (a full turn).
    double behind = std::fmod(head - angle + 4 * kPi, 2 * kPi) / (2 * kPi);
    int shade = kShades - static_cast<int>(behind * (kShades - 1) + 0.5);
    double radius = 2.2 + 1.6 * (1.0 - behind);
    double x0 = cx + ring * std::sin(angle), y0 = cy - ring * std::cos(angle);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        double dx = x + 0.5 - x0, dy = y + 0.5 - y0;
        if (dx * dx + dy * dy <= radius * radius)
          frame[y * kWidth + x] = static_cast<uint8_t>(shade);
      }
  }
  return frame;
}

// BI_RLE8, bottom row first: runs of (count, index), end of line (0, 0), end of
// bitmap (0, 1).
Bytes EncodeRle8(const Frame& frame) {
  Bytes out;
  for (int y = kHeight - 1; y >= 0; --y) {
    const uint8_t* row = &frame[y * kWidth];
    for (int x = 0; x < kWidth;) {
      int run = 1;
      while (x + run < kWidth && run < 255 && row[x + run] == row[x]) ++run;
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[x]);
      x += run;
    }
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);
  }
  return out;
}

// The decoder of what EncodeRle8 writes (encoded runs and the two escapes).
bool DecodeRle8(const Bytes& data, Frame* frame) {
  frame->assign(kWidth * kHeight, 0xFF);
  int x = 0, y = kHeight - 1;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    uint8_t count = data[i], value = data[i + 1];
    if (count > 0) {
      if (y < 0 || x + count > kWidth) return false;
      std::memset(&(*frame)[y * kWidth + x], value, count);
      x += count;
    } else if (value == 0) {
      x = 0;
      --y;
    } else if (value == 1) {
      return i + 2 == data.size();
    } else {
      return false;
    }
  }
  return false;
}

Bytes BuildAvi(std::string* error) {
  Bytes movi, index;
  uint32_t largest = 0;
  for (int f = 0; f < kFrames; ++f) {
    Frame frame = DrawFrame(f);
    Bytes encoded = EncodeRle8(frame);
    Frame check;
    if (!DecodeRle8(encoded, &check) || check != frame) {
      *error = "frame " + std::to_string(f) + " does not decode to itself";
      return Bytes();
    }
    PutFourcc(index, "00dc");
    Put32(index, 0x10);                                    // AVIIF_KEYFRAME
    Put32(index, static_cast<uint32_t>(movi.size() + 4));  // from the 'movi' type code
    Put32(index, static_cast<uint32_t>(encoded.size()));
    PutChunk(movi, "00dc", encoded);
    if (encoded.size() > largest) largest = static_cast<uint32_t>(encoded.size());
  }

  Bytes avih;
  Put32(avih, kMicrosecondsPerFrame);
  Put32(avih, static_cast<uint32_t>(uint64_t(largest) * 1000000 / kMicrosecondsPerFrame));
  Put32(avih, 0);     // padding granularity
  Put32(avih, 0x10);  // AVIF_HASINDEX
  Put32(avih, kFrames);
  Put32(avih, 0);  // initial frames
  Put32(avih, 1);  // streams
  Put32(avih, largest);
  Put32(avih, kWidth);
  Put32(avih, kHeight);
  for (int i = 0; i < 4; ++i) Put32(avih, 0);

  Bytes strh;
  PutFourcc(strh, "vids");
  PutFourcc(strh, "mrle");
  Put32(strh, 0);  // flags
  Put16(strh, 0);  // priority
  Put16(strh, 0);  // language
  Put32(strh, 0);  // initial frames
  Put32(strh, 4);  // scale / rate: 6.25 frames a second, 160 ms each
  Put32(strh, 25);
  Put32(strh, 0);  // start
  Put32(strh, kFrames);
  Put32(strh, largest);
  Put32(strh, 0xFFFFFFFF);  // quality: default
  Put32(strh, 0);           // sample size: varies
  Put16(strh, 0);
  Put16(strh, 0);
  Put16(strh, kWidth);
  Put16(strh, kHeight);

  Bytes strf;
  // 8 bits a pixel, RLE8, 256 colours.
  PutBitmapInfoHeader(strf, {kWidth, kHeight, 8, 1, kWidth * kHeight, 0, 256});
  Bytes palette = Palette();
  strf.insert(strf.end(), palette.begin(), palette.end());

  Bytes strl;
  PutChunk(strl, "strh", strh);
  PutChunk(strl, "strf", strf);
  Bytes hdrl;
  PutChunk(hdrl, "avih", avih);
  PutChunk(hdrl, "LIST", List("strl", strl));

  Bytes riff;
  PutChunk(riff, "LIST", List("hdrl", hdrl));
  PutChunk(riff, "LIST", List("movi", movi));
  PutChunk(riff, "idx1", index);
  Bytes file;
  PutChunk(file, "RIFF", List("AVI ", riff));
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_search_clip <out.avi>\n");
    return 2;
  }
  std::string error;
  Bytes avi = BuildAvi(&error);
  if (avi.empty()) {
    std::fprintf(stderr, "make_search_clip: %s\n", error.c_str());
    return 1;
  }
  if (!WriteBytes(argv[1], avi)) {
    std::fprintf(stderr, "make_search_clip: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
