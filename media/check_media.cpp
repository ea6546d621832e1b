// check_media: reads the generated media folder back and checks every file, so a
// generator fault fails the build instead of the viewer:
//   .bmp   24-bit, uncompressed, of the expected size, file length consistent; the
//          panel skin's edit-box text area light;
//   .x     text X file; vertex, normal, texture-coordinate and colour counts agree;
//          positions inside the expected box; every material opaque (alpha 1) and
//          naming a bare texture file present in the folder;
//   .fx    the effect walked with bounds checks: technique "RenderSceneShader",
//          the seven parameters with their types, states and resources well formed,
//          parameter-name resources naming parameters, the shader blob a ps_2_0
//          program with a constant table; nothing left over.
// Host build tool:   check_media <media folder>   (prints what failed; exit 1)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EffectFormat.h"

namespace {

// Parses generated files from raw bytes and compares them with fixed expectations. main runs the
// bitmap, mesh and effect checks in turn; they load a whole file with Read, then decode it by byte
// offset, by token or through a moving reader. Problems go to Fail, which prints a line and raises
// this shared count. A check stops at a broken part that later steps rely on, while some lesser
// mismatches are reported and the check goes on. main turns the count into the exit status.
int g_failures = 0;

void Fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "check_media: %s: %s\n", file.c_str(), why.c_str());
  ++g_failures;
}

// Binary mode matters: the callers compare lengths and offsets, which newline translation would
// shift. An empty file still returns true with an empty string, so the callers' header checks must
// reject it. On failure *bytes is left as it was.
bool Read(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

// Copies with memcpy because the offset may be unaligned. The value comes out in host byte order,
// so the host must be little-endian like the files. There is no bounds check: the caller must know
// that at + 4 is within b.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// A bitmap's bytes when it is a 24-bit uncompressed image of the given size.
bool CheckBmp(const std::string& folder, const std::string& name, int width, int height,
              std::string* bytes = nullptr) {
  std::string local;
  // Reads into the caller's buffer when there is one, so CheckSkin can go on to the pixels without
  // loading the file twice.
  std::string& b = bytes ? *bytes : local;
  if (!Read(folder + "/" + name, &b)) return Fail(name, "missing"), false;
  // 54 is the 14-byte file header plus the 40-byte info header; past this test the header fields
  // below can be read without running off the end.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return Fail(name, "not a bitmap"), false;
  // Height is taken as signed, so a top-down bitmap, which stores it negative, fails as the wrong
  // size. CheckSkin relies on that for its row order.
  const int w = static_cast<int>(U32(b, 18)), h = static_cast<int>(U32(b, 22));
  if (w != width || h != height) return Fail(name, "wrong size"), false;
  if (U16(b, 28) != 24 || U32(b, 30) != 0) return Fail(name, "not 24-bit uncompressed"), false;
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, while 256
  // pixels take 768 and need no padding.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  // Both the stored file size and pixel offset plus rows must equal the real length. For 256 x 256
  // with a 54-byte offset that is 54 + 768 * 256 = 196662.
  if (U32(b, 2) != b.size() || U32(b, 10) + stride * h != b.size())
    return Fail(name, "length does not match the header"), false;
  return true;
}

// The panel's skin: the edit box's text area is light, for its dark text.
void CheckSkin(const std::string& folder) {
  std::string b;
  if (!CheckBmp(folder, "UI-Resource.bmp", 256, 128, &b)) return;
  const size_t stride = 256 * 3, offset = U32(b, 10);
  // The ranges are half-open and match the text rectangle (14,90)-(241,113) that Skin paints in
  // make_media_images.cpp; move both together.
  for (int y = 90; y < 113; ++y) {
    for (int x = 14; x < 241; ++x) {
      // Image row 90 is stored as row 127 - 90 = 37, so pixel (14,90) starts 37 * 768 + 42 = 28458
      // bytes after the pixel offset.
      const size_t at = offset + static_cast<size_t>(127 - y) * stride + x * 3;  // bottom-up
      // The cast to uint8_t comes first because char may be signed, which would make bright values
      // negative. Bytes are stored blue, green, red.
      const int blue = static_cast<uint8_t>(b[at]), green = static_cast<uint8_t>(b[at + 1]),
                red = static_cast<uint8_t>(b[at + 2]);
      // Weighted brightness on a 0..255 scale. The generator's (0.97, 0.97, 0.96) is stored as
      // 247, 247, 245 and gives 2468 / 10 = 246, well above 200. The first dark pixel ends the
      // check, so there is one message at most.
      if ((red * 3 + green * 6 + blue) / 10 < 200)
        return Fail("UI-Resource.bmp", "the edit box's text area is not light");
    }
  }
}

// The X file as tokens: numbers, names, strings and braces; ';' and ',' separate.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',') {
      ++i;
    } else if (c == '{' || c == '}') {
      out.emplace_back(1, c);
      ++i;
    } else if (c == '"') {
      const size_t end = text.find('"', i + 1);
      // The quotes stay on the token, so a string can't be mistaken for a keyword such as Mesh. An
      // unterminated string runs to the end of the text.
      out.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      size_t j = i;
      while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
             !std::strchr(";,{}\"", text[j]))
        ++j;
      out.push_back(text.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

struct Box {
  float lo[3], hi[3];
};

void CheckX(const std::string& folder, const std::string& name, const Box& box, float baseY) {
  std::string text;
  if (!Read(folder + "/" + name, &text)) return Fail(name, "missing");
  if (text.compare(0, 16, "xof 0303txt 0032") != 0) return Fail(name, "not a text X file");
  // The header comparison has already shown that there are at least 16 characters, so substr can't
  // throw.
  const std::vector<std::string> t = Tokens(text.substr(16));
  size_t i = 0;
  // Succeeds only when the whole token is a number, and moves the cursor only then; "4x" is
  // refused and stays current.
  auto number = [&](float* v) {
    if (i >= t.size()) return false;
    char* end = nullptr;
    *v = std::strtof(t[i].c_str(), &end);
    return end != t[i].c_str() && *end == 0 && (++i, true);
  };
  // Moves forward to an exact token and steps past it, so "Mesh" does not match "MeshNormals".
  // Braces are not balanced, and a failed search leaves the cursor at the end.
  auto find = [&](const char* word) {
    while (i < t.size() && t[i] != word) ++i;
    return i < t.size() && (++i, true);
  };

  float count;
  if (!find("Mesh") || !find("{") || !number(&count)) return Fail(name, "no mesh");
  const int vertices = static_cast<int>(count);
  float minY = 1e9f;
  for (int v = 0; v < vertices; ++v) {
    float p[3];
    if (!number(&p[0]) || !number(&p[1]) || !number(&p[2])) return Fail(name, "short vertex list");
    // The small tolerance absorbs rounding from the six decimals the mesh generator prints.
    for (int k = 0; k < 3; ++k)
      if (p[k] < box.lo[k] - 1e-4f || p[k] > box.hi[k] + 1e-4f)
        return Fail(name, "vertex outside its box");
    minY = std::min(minY, p[1]);
  }
  // With no vertices minY is still 1e9, so an empty mesh is reported here.
  if (std::fabs(minY - baseY) > 1e-4f) Fail(name, "base not at its height");
  for (const char* block : {"MeshNormals", "MeshTextureCoords", "MeshVertexColors"}) {
    // Each search starts again from the end of the vertex list, so the three blocks may come in
    // any order.
    const size_t at = i;
    if (!find(block) || !find("{") || !number(&count))
      return Fail(name, std::string("no ") + block);
    if (static_cast<int>(count) != vertices) Fail(name, std::string(block) + " count differs");
    i = at;
  }
  float materials, faces;
  if (!find("MeshMaterialList") || !find("{") || !number(&materials) || !number(&faces))
    return Fail(name, "no material list");
  for (int f = 0; f < static_cast<int>(faces); ++f) {
    float m;
    // Material indices are zero-based: with 3 materials, 0 to 2 pass and 3 fails.
    if (!number(&m) || m < 0 || m >= materials) return Fail(name, "bad face material");
  }
  for (int m = 0; m < static_cast<int>(materials); ++m) {
    float rgba[4];
    if (!find("Material") || !find("{") || !number(&rgba[0]) || !number(&rgba[1]) ||
        !number(&rgba[2]) || !number(&rgba[3]))
      return Fail(name, "short material");
    // Exact comparison works because the text 1.000000 parses to exactly 1.
    if (rgba[3] != 1.0f) Fail(name, "material not opaque");
    // Two quotes and at least one character make 3, which also keeps the length in the next substr
    // from going below 1.
    if (!find("TextureFilename") || !find("{") || i >= t.size() || t[i].size() < 3)
      return Fail(name, "material without texture");
    const std::string texture = t[i].substr(1, t[i].size() - 2);
    if (texture.find_first_of("/\\:") != std::string::npos) Fail(name, "texture name not bare");
    std::string bytes;
    if (!Read(folder + "/" + texture, &bytes)) Fail(name, "texture " + texture + " missing");
  }
}

// A bounds-checked reader of the effect file.
class FxReader {
 public:
  // Keeps a reference, so the string must outlive the reader.
  explicit FxReader(const std::string& b) : m_b(b) {}
  bool Ok() const { return m_ok; }
  uint32_t Word() {
    // A failed read returns 0 and clears m_ok for good. Callers can therefore read several words
    // in a row and test Ok() later, and loops that test it stop early even when a damaged count is
    // huge.
    if (m_at + 4 > m_b.size()) {
      m_ok = false;
      return 0;
    }
    m_at += 4;
    return U32(m_b, m_at - 4);
  }
  void Skip(uint32_t bytes) {
    // Data is padded to whole words: 13 bytes advance the cursor by 16. The sum is done in 64 bits
    // because a size near 2^32 would otherwise wrap to a tiny skip.
    const uint64_t padded = (uint64_t{bytes} + 3) & ~uint64_t{3};
    if (m_at + padded > m_b.size())
      m_ok = false;
    else
      m_at += static_cast<size_t>(padded);
  }
  size_t At() const { return m_at; }
  void Seek(size_t at) { m_at = at; }
  const std::string& Bytes() const { return m_b; }

 private:
  const std::string& m_b;
  size_t m_at = 0;
  bool m_ok = true;
};

void CheckFx(const std::string& folder, const std::string& name) {
  std::string b;
  if (!Read(folder + "/" + name, &b)) return Fail(name, "missing");
  FxReader r(b);
  if (r.Word() != fx::kTag) return Fail(name, "not an fx_2_0 effect");
  const uint32_t size = r.Word();
  // Offsets stored in the effect count from here, after the tag and size words, so the lambdas
  // below add base to them.
  const size_t base = 8;
  if (size % 4 || base + size > b.size()) return Fail(name, "unstructured area out of bounds");
  // A record is a length word followed by the characters, and the length includes the final zero:
  // "g_mView" is stored with length 8 and returned as 7 characters. Offset 0 stands for an empty
  // name.
  auto text = [&](uint32_t offset, std::string* out) {  // a name record at offset
    if (offset == 0) return out->clear(), true;
    if (offset + 4 > size) return false;
    const uint32_t len = U32(b, base + offset);
    if (len == 0 || offset + 4 + len > size || b[base + offset + 4 + len - 1] != 0) return false;
    *out = b.substr(base + offset + 4, len - 1);
    return true;
  };
  // Reads type, class and the offset of the name from the first three words of a type record.
  // Offset 0 is refused here, unlike in text.
  auto type = [&](uint32_t offset, uint32_t* t, uint32_t* c, std::string* n) {
    if (offset == 0 || offset + 20 > size) return false;
    *t = U32(b, base + offset);
    *c = U32(b, base + offset + 4);
    return text(U32(b, base + offset + 8), n);
  };

  // The structured part follows the unstructured area. From here the order of the Word() calls is
  // the file layout, so even unused words must be read.
  r.Seek(base + size);
  const uint32_t params = r.Word(), techniques = r.Word();
  r.Word();
  const uint32_t objects = r.Word();
  std::map<std::string, std::pair<uint32_t, uint32_t>> declared;
  for (uint32_t p = 0; p < params && r.Ok(); ++p) {
    uint32_t t, c;
    std::string n;
    // The || operands run left to right: the first word is the type record's offset, the second an
    // offset that must fall inside the unstructured area.
    if (!type(r.Word(), &t, &c, &n) || r.Word() >= size) return Fail(name, "bad parameter");
    r.Word();
    if (r.Word() != 0) return Fail(name, "unexpected annotations");
    declared[n] = {t, c};
  }
  const std::map<std::string, std::pair<uint32_t, uint32_t>> expected = {
      {"g_mWorld", {fx::kFloat, fx::kMatrixRows}},  {"g_mView", {fx::kFloat, fx::kMatrixRows}},
      {"g_mProj", {fx::kFloat, fx::kMatrixRows}},   {"g_matDiffuse", {fx::kFloat, fx::kVector}},
      {"g_matSpecular", {fx::kFloat, fx::kVector}}, {"g_matPower", {fx::kFloat, fx::kScalar}},
      {"g_txScene", {fx::kTexture, fx::kObject}}};
  // Compares whole maps, so a missing, extra or differently typed parameter fails. Order in the
  // file doesn't matter.
  if (declared != expected) Fail(name, "parameters differ from the seven the viewer uses");

  std::vector<uint32_t> statesPerPass;
  bool found = false;
  for (uint32_t t = 0; t < techniques && r.Ok(); ++t) {
    std::string n;
    if (!text(r.Word(), &n) || r.Word() != 0) return Fail(name, "bad technique");
    found = found || n == "RenderSceneShader";
    const uint32_t passes = r.Word();
    for (uint32_t p = 0; p < passes && r.Ok(); ++p) {
      std::string pass;
      if (!text(r.Word(), &pass) || r.Word() != 0) return Fail(name, "bad pass");
      const uint32_t states = r.Word();
      // Counts are appended in file order, so those of technique 0 come first and the resource
      // loop can index them by pass number.
      statesPerPass.push_back(states);
      for (uint32_t s = 0; s < states && r.Ok(); ++s) {
        uint32_t op = r.Word(), ty, cl;
        r.Word();
        std::string unnamed;
        if (op > 0xb1 || !type(r.Word(), &ty, &cl, &unnamed) || r.Word() >= size)
          return Fail(name, "bad state");
      }
    }
  }
  if (!found) Fail(name, "no technique RenderSceneShader");

  const uint32_t inits = r.Word(), resources = r.Word();
  for (uint32_t o = 0; o < inits && r.Ok(); ++o) {
    if (r.Word() >= objects) return Fail(name, "object id out of range");
    // The inner Word() reads the byte count, then Skip passes over that much data and its padding.
    r.Skip(r.Word());
  }
  for (uint32_t res = 0; res < resources && r.Ok(); ++res) {
    const uint32_t technique = r.Word(), pass = r.Word();
    r.Word();
    const uint32_t state = r.Word(), usage = r.Word(), bytes = r.Word();
    // The start must be saved before Skip moves on. Skip also proves that the data lies within the
    // file, so the break below has to come before b is read at this position.
    const size_t data = r.At();
    r.Skip(bytes);
    if (!r.Ok()) break;
    if (technique != 0 || pass >= statesPerPass.size() || state >= statesPerPass[pass])
      return Fail(name, "resource for a state that does not exist");
    if (usage == fx::kParameterName) {
      const std::string n = b.substr(data, bytes);
      // The size must count one terminating zero: "g_txScene" takes 10 bytes. Extra zeros would
      // stay in the name and make the lookup fail.
      if (n.empty() || n.back() != 0 || !declared.count(n.substr(0, n.size() - 1)))
        Fail(name, "a state is bound to an undeclared parameter");
    } else if (usage == fx::kCode) {
      // The smallest blob holds the version token, a comment token and "CTAB", 12 bytes in all;
      // testing that first keeps the reads inside it. The comment token is matched by its low half
      // because its upper half carries the length.
      if (bytes < 12 || U32(b, data) != 0xFFFF0200u || U32(b, data + bytes - 4) != 0xFFFFu ||
          (U32(b, data + 4) & 0xFFFF) != 0xFFFEu || b.compare(data + 8, 4, "CTAB") != 0)
        Fail(name, "shader is not ps_2_0 with a constant table");
    } else {
      Fail(name, "unknown resource usage");
    }
  }
  // Truncation is tested first, since the cursor's final position means nothing after a failed
  // read.
  if (!r.Ok()) return Fail(name, "truncated");
  if (r.At() != b.size()) Fail(name, "bytes after the last resource");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_media <media folder>\n");
    // Status 2 sets wrong usage apart from failed checks, which give 1.
    return 2;
  }
  const std::string folder = argv[1];
  for (const char* texture : {"floor.bmp", "wall.bmp", "ceiling.bmp", "crate.bmp"})
    CheckBmp(folder, texture, 256, 256);
  CheckSkin(folder);
  CheckX(folder, "cell.x", {{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}}, 0);
  // This box is 0.1 wider on each side than the crate the generator makes, whose x runs from -0.5
  // to 0.5.
  CheckX(folder, "crate.x", {{-0.6f, 0, -0.6f}, {0.6f, 1, 0.6f}}, 0);
  CheckFx(folder, "main.fx");
  // The count itself is not returned, because many systems keep just the low 8 bits of an exit
  // status and 256 failures would look like success.
  return g_failures ? 1 : 0;
}
