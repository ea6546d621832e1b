// tavro-pose: prints the viewer's detail tables (F12) for one frame of the joint
// registers, with the viewer's own mapping, geometry and formatting, so a pose can be
// checked without a display. Command-line program, one thread; built native and for
// Windows, whose output is the same byte for byte.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OverlayText.h"
#include "WireJoints.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr char kUsage[] =
    "usage: tavro-pose [FILE | -]\n"
    "       tavro-pose --neutral\n"
    "\n"
    "Prints the TavroViewer's detail tables (what F12 shows below the camera line)\n"
    "for one frame of the controller's joint registers.\n"
    "\n"
    "Input, from FILE or from standard input: 33 numbers, separated by spaces, tabs,\n"
    "commas or line breaks; '#' starts a comment that runs to the end of its line.\n"
    "In the order of the registers the viewer reads:\n"
    "  12 base joints   element 34: x, z of B0, B1, D0, D1, F0, F1\n"
    "  18 tip joints    element 47: x, z, height of F1, B0, B1, D0, D1, F0\n"
    "   3 angles        element 3:  yaw, pitch, roll in degrees (only the yaw is used)\n"
    "Heights count from the platform joints' zero; the viewer adds 1.0 to each.\n"
    "Each number is taken as a 32-bit float, as the link delivers it.\n"
    "\n"
    "--neutral prints the neutral pose, which the viewer shows without a connection.\n"
    "\n"
    "Exit status: 0 printed, 1 FILE cannot be read, 2 bad input or usage.\n";

constexpr size_t kWireCount = 12 + 18 + 3;

bool ReadAll(FILE* in, std::string& text) {
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  // fread returns 0 both at the end of the input and on an error; ferror tells them apart, so a
  // read that breaks off midway is not taken for a short input.
  return !std::ferror(in);
}

// The numbers of the input; false with a message on the first that is not one.
bool ParseNumbers(const std::string& text, std::vector<float>& numbers, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
      // i now stands on the line break or at the end of the text; the next turn skips the break as
      // a separator.
      continue;
    }
    if (std::strchr(" \t\r\n,", c)) {
      ++i;
      continue;
    }
    // The token has at least one character, since text[i] is neither a separator nor '#'. It also
    // ends before a '#', so "1.5#note" reads as 1.5.
    size_t end = i;
    while (end < text.size() && !std::strchr(" \t\r\n,#", text[end])) ++end;
    const std::string token = text.substr(i, end - i);
    char* stop = nullptr;
    errno = 0;
    const float value = std::strtof(token.c_str(), &stop);
    // strtof must use up the whole token, which turns down "1.5x". The finite test turns down
    // "nan" and "inf", and also "1e39", which overflows a float to infinity.
    if (*stop != '\0' || !std::isfinite(value)) {
      error = "not a finite number: \"" + token + "\"";
      return false;
    }
    numbers.push_back(value);
    i = end;
  }
  return true;
}

// Reads on without a bounds check, base then tip then pose, so the caller must have counted the
// numbers first, as main does against kWireCount.
WireJoints ToWire(const std::vector<float>& numbers) {
  WireJoints wire;
  const float* next = numbers.data();
  for (float& v : wire.base) v = *next++;
  for (float& v : wire.tip) v = *next++;
  for (float& v : wire.pose) v = *next++;
  return wire;
}

// The yaw comes from the wire, but the table's pitch and roll are derived again from the mapped
// tip joints, so they can differ from the angles in the input.
void PrintDetails(const WireJoints& wire) {
  ActuatorJoints actuators[kActuatorCount];
  float yaw = 0;
  MapWireJoints(wire, kPlatformHeightOffset, actuators, &yaw);
  const PlatformPose pose = ComputePlatformPose(actuators);
  for (const std::string& line : DetailTableLines(actuators, pose, yaw)) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Line ends as on Linux, so both builds print the same bytes.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const char* arg = argc == 2 ? argv[1] : nullptr;
  // A lone "-" passes and means standard input, while an unknown argument with a leading dash is a
  // usage error; a file with such a name has to be given with a path, as "./-pose".
  if (argc > 2 || (arg && arg[0] == '-' && arg[1] != '\0' && std::strcmp(arg, "--neutral") != 0 &&
                   std::strcmp(arg, "--help") != 0)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (arg && std::strcmp(arg, "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arg && std::strcmp(arg, "--neutral") == 0) {
    PrintDetails(kNeutralWireJoints);
    return 0;
  }

  std::string text;
  const bool fromStdin = !arg || std::strcmp(arg, "-") == 0;
  FILE* in = fromStdin ? stdin : std::fopen(arg, "rb");
  // A failed fopen skips ReadAll, so a file that cannot be opened and one that cannot be read end
  // in the same message and status.
  const bool read = in && ReadAll(in, text);
  if (in && !fromStdin) std::fclose(in);
  if (!read) {
    std::fprintf(stderr, "tavro-pose: cannot read %s: %s\n", fromStdin ? "standard input" : arg,
                 std::strerror(errno));
    return 1;
  }

  std::vector<float> numbers;
  std::string error;
  if (!ParseNumbers(text, numbers, error)) {
    std::fprintf(stderr, "tavro-pose: %s\n", error.c_str());
    return 2;
  }
  // Too many numbers are refused as well as too few, because ToWire assigns them by position
  // alone.
  if (numbers.size() != kWireCount) {
    std::fprintf(stderr, "tavro-pose: expected 33 numbers (12 base, 18 tip, 3 angles), read %zu\n",
                 numbers.size());
    return 2;
  }
  PrintDetails(ToWire(numbers));
  return 0;
}
