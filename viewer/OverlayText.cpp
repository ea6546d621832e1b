// The text overlay's lines (OverlayText.h).
#include "OverlayText.h"

#include <cstdarg>
#include <cstdio>

// The numbers must round as glibc's printf does (exact ties to even, so the pose
// tool's two builds agree): mingw-w64's printf does, the Windows run-time's rounds
// ties away from zero.
#if defined(_WIN32) && !__USE_MINGW_ANSI_STDIO
#error "the overlay's text needs mingw-w64's printf (__USE_MINGW_ANSI_STDIO)"
#endif

namespace {

constexpr int kLeft = 6;
constexpr int kTop = 2;
constexpr int kLineHeight = 15;
constexpr int kHelpBlockLeft = 16;

constexpr char kRule[] =
    "-----------------------------------------------------------------------------------------";
constexpr char kActuatorHeader[] =
    "     Base                     Tip                       DX     DY     DZ     Yaw    Pitch";
constexpr char kPlatformHeader[] =
    "Platform Pos              Normal                    Yaw    Pitch  Roll";
constexpr char kHelpTitle[] = "Controls (F1 to hide):";
constexpr char kHelpBlock[] = "Move:   W,S,A,D\nRotate: Right mouse\nReset:  Home\nQuit:   ESC";
constexpr char kHint[] = "Press F1 for help";

// The actuator angles in double precision, the platform's in single.
constexpr double kActuatorDegrees = 57.29577791868205;
constexpr float kPlatformDegrees = 57.295776f;

// The space flag keeps a place for the sign and the zero flag pads to six places, so 0.5 prints as
// " 0.500", -0.5 as "-0.500" and 45 degrees as " 045.0". A coordinate of 10 or more takes seven
// places and pushes the rest of its row out of line with the header.
std::string ActuatorRow(int index, const ActuatorJoints& joints) {
  const ActuatorGeometry g = ComputeActuatorGeometry(joints);
  const Float3 &b = joints.base, &t = joints.tip;
  return FormatOverlayText(
      "%s: <% 06.3f, % 06.3f, % 06.3f>  <% 06.3f, % 06.3f, % 06.3f> % 06.3f % 06.3f % 06.3f "
      "% 06.1f % 06.1f ",
      kActuatorLabels[index], b.x, b.y, b.z, t.x, t.y, t.z, g.delta.x, g.delta.y, g.delta.z,
      g.heading * kActuatorDegrees, g.elevation * kActuatorDegrees);
}

// The degrees are worked out in float and widened to double only as variadic arguments, so the one
// decimal is rounded from the single-precision product. The yaw is printed as given, without
// wrapping.
std::string PlatformRow(const PlatformPose& pose, float platformYaw) {
  const Float3 &p = pose.position, &n = pose.normal;
  const float yaw = platformYaw * kPlatformDegrees;
  const float pitch = pose.pitch * kPlatformDegrees;
  const float roll = pose.roll * kPlatformDegrees;
  return FormatOverlayText(
      "<% 06.3f, % 06.3f, % 06.3f>  <% 06.3f, % 06.3f, % 06.3f> % 06.1f % 06.1f % 06.1f", p.x, p.y,
      p.z, n.x, n.y, n.z, yaw, pitch, roll);
}

}  // namespace

std::string FormatOverlayText(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs, so 512 or more means that text holds the
  // first 511 characters and a terminator. A negative result is an error, and text is then not
  // used.
  return n < 0 ? std::string() : std::string(text);
}

std::vector<std::string> DetailTableLines(const ActuatorJoints (&actuators)[kActuatorCount],
                                          const PlatformPose& pose, float platformYaw) {
  std::vector<std::string> lines = {kRule, kActuatorHeader, kRule};
  for (int i = 0; i < kActuatorCount; ++i) lines.push_back(ActuatorRow(i, actuators[i]));
  lines.insert(lines.end(), {kRule, kPlatformHeader, kRule});
  lines.push_back(PlatformRow(pose, platformYaw));
  return lines;
}

std::vector<OverlayLine> LayoutOverlayText(const OverlayInputs& in) {
  std::vector<OverlayLine> lines;
  int y = kTop;
  // Each call takes the next slot, even for an empty text. With details shown the link line is at
  // y = 2, the camera line at 17 and the blank at 32, and the thirteen table lines run from 47 to
  // 227.
  auto flow = [&](std::string text) {
    lines.push_back({kLeft, y, kOverlayGreen, std::move(text)});
    y += kLineHeight;
  };

  if (in.actuators) {
    flow(FormatOverlayText("VXC Link: %s", in.connected ? "Connected" : "Not Connected"));
    if (in.showDetails) {
      flow(FormatOverlayText("Camera Position: <%0.1f, %0.1f, %0.1f>", in.eye.x, in.eye.y,
                             in.eye.z));
      flow("");
      for (std::string& line : DetailTableLines(*in.actuators, in.pose, in.platformYaw))
        flow(std::move(line));
    }
  }

  // Places count up from the bottom edge: at a height of 600 the title is at 504, the block one
  // line lower at 519 and the hint at 581.
  const int height = in.backBufferHeight;
  if (in.showHelp) {
    lines.push_back({kLeft, height - 96, kOverlayGreen, kHelpTitle});
    lines.push_back({kHelpBlockLeft, height - 81, kOverlayGreen, kHelpBlock});
  } else {
    lines.push_back({kLeft, height - 19, kOverlayWhite, kHint});
  }
  return lines;
}
