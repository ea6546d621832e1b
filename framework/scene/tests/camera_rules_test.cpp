// The camera's arithmetic, natively and under Wine: the turn and its axes, a step in
// world space, the angles of a view, the speed, the clip box, the wheel and the view
// matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraMath.h"

namespace {

constexpr float kPi = 3.14159265f;
// The sine and cosine of 45 degrees.
constexpr float kHalfRoot2 = 0.70710678f;

// The tolerance is needed because float pi is rounded: the cosine of kPi / 2 comes out near -4e-8,
// not 0. The label tells which case of a table failed.
void ExpectNear(const CameraVector& expected, const CameraVector& actual, const char* what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what << ": x";
  EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what << ": y";
  EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what << ": z";
}

// Computes p * m with a fourth coordinate of 1, so the last row is added as the translation. The
// fourth column is not used here.
CameraVector Transform(const CameraMatrix& m, const CameraVector& p) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Fixes the signs: positive yaw swings ahead from +z to +x, and positive pitch looks down, which
// is why straight up takes the negative limit.
TEST(CameraMath, TheTurnsAxes) {
  const struct {
    const char* name;
    float yaw, pitch;
    CameraVector right, up, ahead;
  } cases[] = {
      {"no turn", 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"a quarter turn right", kPi / 2, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {"half a turn", kPi, 0, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"pitched down 45 degrees",
       0,
       kPi / 4,
       {1, 0, 0},
       {0, kHalfRoot2, kHalfRoot2},
       {0, -kHalfRoot2, kHalfRoot2}},
      {"straight up", 0, -kCameraPitchLimit, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    const CameraAxes axes = CameraAxesFor(c.yaw, c.pitch);
    ExpectNear(c.right, axes.right, c.name);
    ExpectNear(c.up, axes.up, c.name);
    ExpectNear(c.ahead, axes.ahead, c.name);
  }
}

// Each expected value is the step's components times the matching axes. Pitched down 45 degrees,
// the up axis is (0, 0.707, 0.707), so a step up also goes forward.
TEST(CameraMath, AStepGoesAlongTheCamerasOwnAxes) {
  const struct {
    const char* name;
    float yaw, pitch;
    CameraVector step, expected;
  } cases[] = {
      {"forward", 0, 0, {0, 0, 2}, {0, 0, 2}},
      {"forward, turned right", kPi / 2, 0, {0, 0, 2}, {2, 0, 0}},
      {"right, turned right", kPi / 2, 0, {1, 0, 0}, {0, 0, -1}},
      {"forward while looking down descends", 0, kPi / 4, {0, 0, 1}, {0, -kHalfRoot2, kHalfRoot2}},
      {"up while looking down leans forward", 0, kPi / 4, {0, 1, 0}, {0, kHalfRoot2, kHalfRoot2}},
      {"no step", 1.0f, 0.5f, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases)
    ExpectNear(c.expected, CameraStepInWorld(CameraAxesFor(c.yaw, c.pitch), c.step), c.name);
}

TEST(CameraMath, ThePitchStopsAtStraightUpAndDown) {
  // Exact comparisons hold because ClampPitch does no arithmetic: it returns its argument or a
  // limit.
  EXPECT_EQ(ClampPitch(0.3f), 0.3f);
  EXPECT_EQ(ClampPitch(2.0f), kCameraPitchLimit);
  EXPECT_EQ(ClampPitch(-2.0f), -kCameraPitchLimit);
  EXPECT_EQ(ClampPitch(kCameraPitchLimit), kCameraPitchLimit);
}

// Looking back gives +pi because the x difference is +0; a -0 would give -pi, the same heading
// with the other sign. Straight down expects pitch 0, not the limit, since that view has no right
// axis.
TEST(CameraMath, TheAnglesOfAViewLookAlongIt) {
  const struct {
    const char* name;
    CameraVector eye, lookAt;
    float yaw, pitch;
  } cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 1}, 0, 0},
      // The viewer's start: from (0, 1, 5) towards the platform at (0, 1, 1).
      {"back along z", {0, 1, 5}, {0, 1, 1}, kPi, 0},
      {"right and down 45 degrees", {0, 2, 0}, {1, 1, 0}, kPi / 2, kPi / 4},
      {"up 45 degrees", {0, 0, 0}, {0, 3, 3}, 0, -kPi / 4},
      {"no direction", {1, 2, 3}, {1, 2, 3}, 0, 0},
      {"straight down", {0, 5, 0}, {0, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    // No angle the function can return is near -9, so an output left unwritten fails the case.
    float yaw = -9, pitch = -9;
    CameraAnglesOfView(c.eye, c.lookAt, &yaw, &pitch);
    EXPECT_NEAR(c.yaw, yaw, 1e-6f) << c.name;
    EXPECT_NEAR(c.pitch, pitch, 1e-6f) << c.name;
  }
  // The angles turn the camera back onto the same direction.
  float yaw, pitch;
  // The direction is (2, -1, -2), whose length is 3, so the unit vector is exact thirds. Comparing
  // directions checks that both functions agree on the signs of yaw and pitch.
  CameraAnglesOfView({1, 1, 1}, {3, 0, -1}, &yaw, &pitch);
  const float third = 1.0f / 3.0f;
  ExpectNear({2 * third, -third, -2 * third}, CameraAxesFor(yaw, pitch).ahead, "round trip");
}

TEST(CameraMath, KeysMoveAtOneSpeedInAnyDirection) {
  ExpectNear({0, 0, 2}, CameraVelocity({0, 0, 1}, 2.0f), "straight");
  // (1, 0, 1) has length 1.414, so each component becomes 2 / 1.414 = 1.414 and the speed stays 2.
  ExpectNear({2 * kHalfRoot2, 0, 2 * kHalfRoot2}, CameraVelocity({1, 0, 1}, 2.0f), "diagonal");
  const CameraVector three = CameraVelocity({-1, 1, 1}, 2.0f);
  // Three keys give components of about 1.155 each; only the total speed is checked.
  EXPECT_NEAR(2.0f, std::sqrt(three.x * three.x + three.y * three.y + three.z * three.z), 1e-6f);
  ExpectNear({0, 0, 0}, CameraVelocity({0, 0, 0}, 2.0f), "no key");
}

// The crossed box pins the order: 0 is raised to 2, then lowered to 1, whereas lowering first
// would end at 2. The NaN case also proves the replacement, as a NaN result would fail the
// comparison.
TEST(CameraMath, TheClipBoxRaisesFirstThenLowers) {
  const CameraVector low = {-5.5f, 0.5f, -7.5f}, high = {5.5f, 4.5f, 7.5f};
  const struct {
    const char* name;
    CameraVector point, minimum, maximum, expected;
  } cases[] = {
      {"inside", {1, 2, 3}, low, high, {1, 2, 3}},
      {"below every minimum", {-9, 0, -9}, low, high, {-5.5f, 0.5f, -7.5f}},
      {"above every maximum", {9, 9, 9}, low, high, {5.5f, 4.5f, 7.5f}},
      {"on the corners", {5.5f, 0.5f, -7.5f}, low, high, {5.5f, 0.5f, -7.5f}},
      {"a minimum above the maximum: the maximum wins", {0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}},
      {"not a number goes to the minimum", {NAN, 1, 1}, low, high, {-5.5f, 1, 1}},
  };
  for (const auto& c : cases)
    ExpectNear(c.expected, ClampToBox(c.point, c.minimum, c.maximum), c.name);
}

TEST(CameraMath, TheWheelMovesByItsShareOfTheLookAtDistance) {
  ExpectNear({0, 1, 2.6f}, WheelMove({0, 1, 5}, {0, 1, 1}, 120), "one notch forward: 0.6 of 4");
  ExpectNear({0, 1, 7.4f}, WheelMove({0, 1, 5}, {0, 1, 1}, -120), "one notch back");
  ExpectNear({0, 1, 5}, WheelMove({0, 1, 5}, {0, 1, 1}, 0), "no turn");
}

TEST(CameraMath, TheViewPutsTheEyeAtTheOriginLookingAlongZ) {
  const CameraVector up = {0, 1, 0};
  const CameraMatrix start = LookAtView({0, 1, 5}, {0, 1, 1}, up);
  ExpectNear({0, 0, 0}, Transform(start, {0, 1, 5}), "the eye");
  ExpectNear({0, 0, 4}, Transform(start, {0, 1, 1}), "the look-at point, 4 ahead");
  // Ahead is -z here, so right = up x ahead = (-1, 0, 0) and a point one unit towards +x lands at
  // x = -1.
  ExpectNear({-1, 0, 4}, Transform(start, {1, 1, 1}), "+x is on the left looking back");
  ExpectNear({0, 1, 4}, Transform(start, {0, 2, 1}), "up stays up");
  // The fourth column is written as constants, so it can be compared exactly.
  EXPECT_EQ(start.m[3][3], 1.0f);
  EXPECT_EQ(start.m[0][3], 0.0f);

  // The look-at distance of 7 must leave no trace, since only the direction enters the matrix.
  const CameraMatrix identity = LookAtView({0, 0, 0}, {0, 0, 7}, up);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_NEAR(row == column ? 1.0f : 0.0f, identity.m[row][column], 1e-6f) << row << column;

  // Looking down 45 degrees: the up axis tilts towards the view.
  const CameraMatrix down = LookAtView({0, 1, 0}, {0, 0, 1}, up);
  // From the eye the point lies at (0, 1, 1). Along the tilted up axis (0, 0.707, 0.707) that is
  // 1.414, and along ahead (0, -0.707, 0.707) it is 0.
  ExpectNear({0, kHalfRoot2 * 2, 0}, Transform(down, {0, 2, 1}), "a point above the look-at");
}

}  // namespace
