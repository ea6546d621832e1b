// The game controller's axis mapping and rate limit, without a device: targets from
// the stick positions, and single steps of the kept pose from chosen start poses.
#include "JoystickMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The six checks are non-fatal, so one call reports each axis that differs, and the streamed label
// tells which field it was.
void ExpectPose(const JoystickPose& expected, const JoystickPose& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << "x";
  EXPECT_NEAR(expected.y, actual.y, tolerance) << "y";
  EXPECT_NEAR(expected.z, actual.z, tolerance) << "z";
  EXPECT_NEAR(expected.yaw, actual.yaw, tolerance) << "yaw";
  EXPECT_NEAR(expected.pitch, actual.pitch, tolerance) << "pitch";
  EXPECT_NEAR(expected.roll, actual.roll, tolerance) << "roll";
}

struct TargetCase {
  const char* name;
  JoystickAxes axes;    // lX, lY, lZ, lRx, lRy, lRz
  JoystickPose target;  // x, y, z, yaw, pitch, roll
};

// 1000 stick units make 1, so lX at 250 with its sign turned gives x -0.25, and lRx at 750 gives
// pitch -0.75. lZ counts only above 0: -1000 leaves z at 0, while 1 already gives 0.001.
TEST(JoystickMotion, TargetsFollowTheSticksWithTheirSigns) {
  const TargetCase cases[] = {
      {"rest", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"lX inverted", {-1000, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
      {"lY as is", {0, -1000, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0}},
      {"lZ above 0 as is", {0, 0, 1000, 0, 0, 0}, {0, 0, 1, 0, 0, 0}},
      {"lZ at 0", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"lZ negative gives 0", {0, 0, -1000, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"lRz to yaw inverted", {0, 0, 0, 0, 0, 1000}, {0, 0, 0, -1, 0, 0}},
      {"lRx to pitch inverted", {0, 0, 0, -1000, 0, 0}, {0, 0, 0, 0, 1, 0}},
      {"lRy to roll inverted", {0, 0, 0, 0, 1000, 0}, {0, 0, 0, 0, 0, -1}},
      {"mid positions",
       {250, -500, 1, 750, -1, 10},
       {-0.25f, -0.5f, 0.001f, -0.01f, -0.75f, 0.001f}},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPose(c.target, JoystickTarget(c.axes), 1e-7f);
  }
  // The extremes land exactly on 1 in single precision.
  EXPECT_EQ(1.0f, JoystickTarget({-1000, 0, 0, 0, 0, 0}).x);
}

struct StepCase {
  const char* name;
  JoystickPose kept, target, after;
};

TEST(JoystickMotion, OneStepMovesEachGroupByItsShareOfTheRateStep) {
  // For target (1, 1) the direction is (1, 1) / sqrt(2), so each axis gets 0.1 / 1.414 = 0.0707
  // and the pose still moves 0.1 in all.
  const float d = 0.1f / std::sqrt(2.0f);
  // Target (1, -2, 2) lies 3 away from rest, so one unit of it is worth 0.1 / 3: x gets one such
  // share, y minus two and z two.
  const float third = 0.1f / 3.0f;
  // Distance is measured over a whole group, x, y, z or yaw, pitch, roll. A target 0.105 away
  // moves the pose by 0.1, one 0.095 away does not move it. In the near axis case the distance is
  // sqrt(0.05^2 + 1^2) = sqrt(1.0025), so x gets 0.05 / 1.00125 * 0.1, about 0.005.
  const StepCase cases[] = {
      {"at the target",
       {0.5f, 0, 0, 0.2f, 0, 0},
       {0.5f, 0, 0, 0.2f, 0, 0},
       {0.5f, 0, 0, 0.2f, 0, 0}},
      {"full step on one axis", {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0.1f, 0, 0, 0, 0, 0}},
      {"towards negative", {0.3f, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0}, {0.2f, 0, 0, 0, 0, 0}},
      {"just over one step away moves",
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0.105f, 0, 0, 0},
       {0, 0, 0.1f, 0, 0, 0}},
      {"within one step stays short",
       {0, 0, 0, 0, 0, 0},
       {0.095f, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}},
      {"diagonal shares the step", {0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {d, d, 0, 0, 0, 0}},
      {"three axes by direction",
       {0, 0, 0, 0, 0, 0},
       {1, -2, 2, 0, 0, 0},
       {third, -2 * third, 2 * third, 0, 0, 0}},
      // x is only 0.05 from its target but still takes its small share of the step.
      {"a near axis creeps with a far one",
       {0.95f, 0, 0, 0, 0, 0},
       {1, 1, 0, 0, 0, 0},
       {0.95f + 0.05f / std::sqrt(1.0025f) * 0.1f, 1 / std::sqrt(1.0025f) * 0.1f, 0, 0, 0, 0}},
      {"rotation steps apart from translation",
       {0, 0, 0, 0, 0, 0},
       {1, 0, 0, -1, 0, 0},
       {0.1f, 0, 0, -0.1f, 0, 0}},
      {"pitch and roll share the rotation step",
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 1, -1},
       {0, 0, 0, 0, d, -d}},
      {"below the dead band",
       {0, 0, 0, 0.0005f, 0, 0},
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0.0005f, 0, 0}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // JoystickStep changes the pose it is given, so it works on a copy of the constant case.
    JoystickPose kept = c.kept;
    JoystickStep(kept, c.target);
    ExpectPose(c.after, kept, 1e-6f);
  }
}

TEST(JoystickMotion, AnglesAreSentTimesTheFactor) {
  float sent[6];
  JoystickPoseToSend({0.1f, -0.2f, 0.3f, -0.9f, 0.5f, 1.0f}, sent);
  // The first three values pass unchanged and the three angles are multiplied by 20: -0.9 becomes
  // -18 and 0.5 becomes 10.
  const float expected[6] = {0.1f, -0.2f, 0.3f, -18.0f, 10.0f, 20.0f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(expected[i], sent[i], 1e-5f) << "value " << i;
}

}  // namespace
