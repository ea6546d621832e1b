// The overlay's lines: the number formats, the neutral pose's tables to the letter,
// a live yaw, and the layout's places and colours with and without a model, details
// and help. Runs natively and under Wine, where the same text must come out of the
// Windows run-time's formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OverlayText.h"
#include "WireJoints.h"

namespace {

// Checks the overlay's text in three stages, each building on the one before: single numbers
// through FormatOverlayText, table rows through DetailTableLines, and the placed and coloured
// lines from LayoutOverlayText. Model turns a wire joint table into the actuators, yaw and pose
// that the last two stages take. Expected text is written out in full, so a change of one space,
// sign or digit fails a test.
struct FormatCase {
  const char* name;
  const char* format;
  double value;
  const char* text;
};

TEST(OverlayFormat, TheThreeConversions) {
  // In "% 06.3f" the space flag keeps a column for the sign and the zero pads to six characters,
  // which is a minimum: 12.25 gives the seven of " 12.250". Exact ties go to the even digit, so
  // 0.0625 ends in 2 and 0.1875 in 8. -5.55 is no tie, since its nearest double lies just nearer
  // to zero, hence "-5.5".
  const FormatCase cases[] = {
      {"half", "% 06.3f", 0.5, " 0.500"},
      {"minus half", "% 06.3f", -0.5, "-0.500"},
      {"wider than six", "% 06.3f", 12.25, " 12.250"},
      {"zero", "% 06.3f", 0.0, " 0.000"},
      {"negative zero", "% 06.3f", -0.0, "-0.000"},
      {"tiny negative rounds to -0.000", "% 06.3f", -0.0001, "-0.000"},
      {"rounds up", "% 06.3f", 0.99951, " 1.000"},
      {"tie below, kept exact", "% 06.3f", 0.0625, " 0.062"},
      {"tie above, kept exact", "% 06.3f", 0.1875, " 0.188"},
      {"large", "% 06.3f", 123456.5, " 123456.500"},
      {"thirty degrees", "% 06.1f", 30, " 030.0"},
      {"150 degrees", "% 06.1f", 150, " 150.0"},
      {"negative zero degrees", "% 06.1f", -0.0, "-000.0"},
      {"minus thirty", "% 06.1f", -30, "-030.0"},
      {"359.96 rounds to 360.0", "% 06.1f", 359.96, " 360.0"},
      {"tie at a quarter", "% 06.1f", 0.25, " 000.2"},
      {"camera", "%0.1f", 5, "5.0"},
      {"camera negative", "%0.1f", -5.55, "-5.5"},
      {"camera negative zero", "%0.1f", -0.04, "-0.0"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, FormatOverlayText(c.format, c.value));
  }
}

TEST(OverlayFormat, TextIsCutAt511Characters) {
  // 89 characters over the limit, so the result shows that long text is shortened to its beginning
  // rather than rejected or emptied.
  const std::string long_(600, 'x');
  EXPECT_EQ(std::string(511, 'x'), FormatOverlayText("%s", long_.c_str()));
}

struct Model {
  ActuatorJoints actuators[kActuatorCount];
  float yaw;
  PlatformPose pose;
  explicit Model(const WireJoints& wire) {
    // Fills both the actuators and the yaw. It has to run before the pose is computed, which reads
    // the actuators.
    MapWireJoints(wire, kPlatformHeightOffset, actuators, &yaw);
    pose = ComputePlatformPose(actuators);
  }
};

TEST(OverlayTables, NeutralPoseToTheLetter) {
  const Model model(kNeutralWireJoints);
  // As wide as an actuator row without its trailing space: 4 for the label, 24 + 2 + 24 for the
  // two joints and 5 x 7 for the numbers make 89.
  const std::string rule(89, '-');
  // In the B0 row DX is 0.999 - 0.530 = 0.469 and DZ is 0.035 - 0.848 = -0.813, a heading of 150
  // degrees from +z towards +x. Differences are taken before rounding: B1 shows -0.939, where its
  // printed joints would give -0.938.
  const std::vector<std::string> expected = {
      rule,
      "     Base                     Tip                       DX     DY     DZ     Yaw    Pitch",
      rule,
      "B0: < 0.530,  0.000,  0.848>  < 0.999,  1.000,  0.035>  0.469  1.000 -0.813  150.0  046.8 ",
      "B1: < 0.469,  0.000,  0.883>  <-0.469,  1.000,  0.883> -0.939  1.000  0.000  270.0  046.8 ",
      "D0: <-0.999,  0.000,  0.035>  <-0.530,  1.000,  0.848>  0.469  1.000  0.813  030.0  046.8 ",
      "D1: <-0.999,  0.000, -0.035>  <-0.530,  1.000, -0.848>  0.469  1.000 -0.813  150.0  046.8 ",
      "F0: < 0.469,  0.000, -0.883>  <-0.469,  1.000, -0.883> -0.939  1.000  0.000  270.0  046.8 ",
      "F1: < 0.530,  0.000, -0.848>  < 0.999,  1.000, -0.035>  0.469  1.000  0.813  030.0  046.8 ",
      rule,
      "Platform Pos              Normal                    Yaw    Pitch  Roll",
      rule,
      // The level platform's pitch and roll are -0.0008 and +0.0008 radians; the
      // yaw is a negative zero.
      "< 0.000,  1.000,  0.000>  < 0.000,  0.866,  0.000> -000.0 -000.0  000.0",
  };
  const std::vector<std::string> lines = DetailTableLines(model.actuators, model.pose, model.yaw);
  // Stops the test on a wrong count, since the loop below indexes both lists by the same number.
  ASSERT_EQ(expected.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(expected[i], lines[i]) << "line " << i;
}

TEST(OverlayTables, LiveYawAndHeight) {
  WireJoints wire = kNeutralWireJoints;
  // Comes out as -030.0 in the platform row: the sign is turned on the way from the wire to the
  // text. The actuator rows keep their headings, as F1's 030.0 below shows.
  wire.pose[0] = 30;
  // Each joint takes three numbers and the third is its height, so j = 1 writes index 5. The 0.25
  // appears as 1.250 in the table, and F1's elevation grows from 46.8 to 53.1 degrees.
  for (int j = 0; j < 6; ++j) wire.tip[3 * j + 2] = 0.25f;
  const Model model(wire);
  const std::vector<std::string> lines = DetailTableLines(model.actuators, model.pose, model.yaw);
  EXPECT_EQ("< 0.000,  1.250,  0.000>  < 0.000,  0.866,  0.000> -030.0 -000.0  000.0",
            lines.back());
  // Index 8 is F1, the last actuator row: three heading lines come first, then B0 at index 3.
  EXPECT_EQ(
      "F1: < 0.530,  0.000, -0.848>  < 0.999,  1.250, -0.035>  0.469  1.250  0.813  030.0  053.1 ",
      lines[8]);
}

// Every line's text, place and colour, so a failing case shows the whole layout.
std::string Describe(const std::vector<OverlayLine>& lines) {
  std::string out;
  for (const OverlayLine& l : lines) {
    // Compared exactly, so a slightly different tint is reported as "other" and fails the case.
    const bool white = l.color.r == 1 && l.color.g == 1 && l.color.b == 1 && l.color.a == 1;
    const bool green = l.color.r == 0.1f && l.color.g == 1 && l.color.b == 0.1f && l.color.a == 1;
    out += std::to_string(l.x) + "," + std::to_string(l.y) + " " +
           (white   ? "white"
            : green ? "green"
                    : "other") +
           " [" + l.text + "]\n";
  }
  return out;
}

TEST(OverlayLayout, LinesPlacesAndColours) {
  const Model model(kNeutralWireJoints);
  const std::string help = "Move:   W,S,A,D\nRotate: Right mouse\nReset:  Home\nQuit:   ESC";
  // The key list is a single entry with line breaks inside it, so it has one position, 10 pixels
  // further in than its title.
  const std::string helpLines =
      "6,504 green [Controls (F1 to hide):]\n16,519 green [" + help + "]\n";
  const std::string hint = "6,581 white [Press F1 for help]\n";
  const std::string rule(89, '-');
  // One line every 15 pixels from 17, just below the link line, to 227. The empty line at 32 is an
  // entry of its own here, which is what keeps the rule after it at 47.
  const std::string tables =
      "6,17 green [Camera Position: <0.0, 1.0, 5.0>]\n"
      "6,32 green []\n"
      "6,47 green [" +
      rule +
      "]\n"
      "6,62 green [     Base                     Tip                       DX     DY     DZ     "
      "Yaw    Pitch]\n"
      "6,77 green [" +
      rule +
      "]\n"
      "6,92 green [B0: < 0.530,  0.000,  0.848>  < 0.999,  1.000,  0.035>  0.469  1.000 -0.813  "
      "150.0  046.8 ]\n"
      "6,107 green [B1: < 0.469,  0.000,  0.883>  <-0.469,  1.000,  0.883> -0.939  1.000  0.000  "
      "270.0  046.8 ]\n"
      "6,122 green [D0: <-0.999,  0.000,  0.035>  <-0.530,  1.000,  0.848>  0.469  1.000  0.813  "
      "030.0  046.8 ]\n"
      "6,137 green [D1: <-0.999,  0.000, -0.035>  <-0.530,  1.000, -0.848>  0.469  1.000 -0.813  "
      "150.0  046.8 ]\n"
      "6,152 green [F0: < 0.469,  0.000, -0.883>  <-0.469,  1.000, -0.883> -0.939  1.000  0.000  "
      "270.0  046.8 ]\n"
      "6,167 green [F1: < 0.530,  0.000, -0.848>  < 0.999,  1.000, -0.035>  0.469  1.000  0.813  "
      "030.0  046.8 ]\n"
      "6,182 green [" +
      rule +
      "]\n"
      "6,197 green [Platform Pos              Normal                    Yaw    Pitch  Roll]\n"
      "6,212 green [" +
      rule +
      "]\n"
      "6,227 green [< 0.000,  1.000,  0.000>  < 0.000,  0.866,  0.000> -000.0 -000.0  000.0]\n";

  struct Case {
    const char* name;
    bool model, connected, details, help;
    int height;
    std::string lines;
  };
  // Without a model neither the connection nor the details flag adds a line. The last two cases
  // show that help and hint hang from the bottom edge: 1024 - 96 = 928 and 480 - 19 = 461.
  const Case cases[] = {
      {"no model: help only", false, false, false, true, 600, helpLines},
      {"no model, help off: the hint", false, false, true, false, 600, hint},
      {"no model, details on: still no tables", false, true, true, true, 600, helpLines},
      {"model, not connected", true, false, false, true, 600,
       "6,2 green [VXC Link: Not Connected]\n" + helpLines},
      {"model, connected, help off", true, true, false, false, 600,
       "6,2 green [VXC Link: Connected]\n" + hint},
      {"details", true, false, true, true, 600,
       "6,2 green [VXC Link: Not Connected]\n" + tables + helpLines},
      {"details, help off", true, true, true, false, 600,
       "6,2 green [VXC Link: Connected]\n" + tables + hint},
      {"a 1024-high back buffer", false, false, false, true, 1024,
       "6,928 green [Controls (F1 to hide):]\n16,943 green [" + help + "]\n"},
      {"the hint at 480", false, false, false, false, 480, "6,461 white [Press F1 for help]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made afresh for each case, so actuators set for an earlier one cannot linger. Leaving them
    // unset is how a case says there is no model.
    OverlayInputs in;
    if (c.model) {
      // Points into model, which therefore has to outlive the layout call.
      in.actuators = &model.actuators;
      in.pose = model.pose;
      in.platformYaw = model.yaw;
    }
    in.connected = c.connected;
    in.showDetails = c.details;
    in.showHelp = c.help;
    in.eye = {0, 1, 5};
    in.backBufferHeight = c.height;
    EXPECT_EQ(c.lines, Describe(LayoutOverlayText(in)));
  }
}

TEST(OverlayLayout, CameraLineFollowsTheEye) {
  const Model model(kNeutralWireJoints);
  OverlayInputs in;
  in.actuators = &model.actuators;
  in.showDetails = true;
  // Negative, below one and in need of rounding: 7.46 is shown as 7.5, and no column is padded.
  in.eye = {-5.5f, 0.5f, 7.46f};
  in.backBufferHeight = 600;
  // Index 1 is the camera line only because a model and details are both set: the link line takes
  // index 0.
  EXPECT_EQ("Camera Position: <-5.5, 0.5, 7.5>", LayoutOverlayText(in)[1].text);
}

}  // namespace
