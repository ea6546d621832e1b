// The actuator geometry and the platform pose, from chosen joint tables: headings in
// every quadrant and on the axes, coinciding joints, the neutral pose, a raised and a
// collapsed platform. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <cmath>

#include "PlatformGeometry.h"
#include "WireJoints.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;

ActuatorJoints Joints(Float3 base, Float3 tip) { return {base, tip}; }

struct NeutralModel {
  ActuatorJoints actuators[kActuatorCount];
  float yaw;
  NeutralModel() { MapWireJoints(kNeutralWireJoints, kPlatformHeightOffset, actuators, &yaw); }
};

struct HeadingCase {
  const char* name;
  float dx, dz;
  double heading;  // radians
  double tolerance;
};

TEST(ActuatorHeading, AxesQuadrantsAndTheWrapAtPlusZ) {
  const HeadingCase cases[] = {
      {"along +x", 1, 0, 1.5707963705062866, 0},
      {"along -z", 0, -1, 1.5707963705062866 + kPi / 2, 0},
      {"along -x", -1, 0, 3.1415927410125732 - kPi + 4.71238911151886, 0},
      {"along +z, off 0 by the single-precision pi/2", 0, 1, 4.371139e-8, 1e-13},
      {"just to the +x side of +z", 0.01f, 1, 0.0099997, 1e-6},
      {"just to the -x side of +z", -0.01f, 1, 2 * kPi - 0.0099997, 1e-6},
      {"+x and -z", 1, -1, 135 / kDegrees, 1e-6},
      {"-x and -z", -1, -1, 225 / kDegrees, 1e-6},
      {"-x and +z", -1, 1, 315 / kDegrees, 1e-6},
      {"coinciding joints", 0, 0, 1.5707963705062866, 0},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.heading, ActuatorHeading(c.dx, c.dz), c.tolerance);
  }
  // Just left of +z the heading stays below 2 pi.
  EXPECT_LT(ActuatorHeading(-0.01f, 1), 2 * kPi);
}

// The quadrant rule is atan2(dx, dz) brought into [0, 2 pi), all the way round.
TEST(ActuatorHeading, IsTheHeadingFromPlusZTowardsPlusX) {
  for (int step = 0; step < 720; ++step) {
    const double a = (step + 0.25) * kPi / 360;
    const float dx = float(std::sin(a)), dz = float(std::cos(a));
    double expected = std::atan2(double(dx), double(dz));
    if (expected < 0) expected += 2 * kPi;
    const double h = ActuatorHeading(dx, dz);
    EXPECT_NEAR(expected, h, 1e-6) << "angle " << a * kDegrees;
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 2 * kPi);
  }
}

struct GeometryCase {
  const char* name;
  ActuatorJoints joints;
  float length;
  double elevationDegrees, headingDegrees;
};

TEST(ActuatorGeometry, LengthElevationAndHeading) {
  const GeometryCase cases[] = {
      {"coinciding joints", Joints({0.3f, 0.2f, -0.1f}, {0.3f, 0.2f, -0.1f}), 0, 0, 90},
      {"upright", Joints({0, 0, 0}, {0, 2, 0}), 2, 90, 90},
      {"level along +x", Joints({1, 0, 1}, {4, 0, 1}), 3, 0, 90},
      {"45 degrees up along -z", Joints({0, 1, 0}, {0, 2, -1}), std::sqrt(2.0f), 45, 180},
      {"downwards along -x", Joints({0, 1, 0}, {-1, 0, 0}), std::sqrt(2.0f), -45, 270},
      {"3-4-5 up along +z", Joints({0, 0, 0}, {0, 3, 4}), 5, 36.869898, 0},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ActuatorGeometry g = ComputeActuatorGeometry(c.joints);
    EXPECT_FLOAT_EQ(c.length, g.length);
    EXPECT_NEAR(c.elevationDegrees, g.elevation * kDegrees, 1e-4);
    EXPECT_NEAR(c.headingDegrees, g.heading * kDegrees, 1e-4);
    EXPECT_FLOAT_EQ(c.joints.tip.x - c.joints.base.x, g.delta.x);
    EXPECT_FLOAT_EQ(c.joints.tip.y - c.joints.base.y, g.delta.y);
    EXPECT_FLOAT_EQ(c.joints.tip.z - c.joints.base.z, g.delta.z);
  }
}

TEST(ActuatorGeometry, NeutralPoseActuators) {
  const NeutralModel model;
  const double headings[kActuatorCount] = {150, 270, 30, 150, 270, 30};
  for (int i = 0; i < kActuatorCount; ++i) {
    SCOPED_TRACE(kActuatorLabels[i]);
    const ActuatorGeometry g = ComputeActuatorGeometry(model.actuators[i]);
    EXPECT_NEAR(1.3717, g.length, 1e-4);
    EXPECT_NEAR(46.8, g.elevation * kDegrees, 0.05);
    EXPECT_NEAR(headings[i], g.heading * kDegrees, 1e-4);
  }
}

void ExpectFloat3(Float3 expected, Float3 actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << "x";
  EXPECT_NEAR(expected.y, actual.y, tolerance) << "y";
  EXPECT_NEAR(expected.z, actual.z, tolerance) << "z";
}

TEST(PlatformPose, NeutralPoseIsLevelAtHeightOne) {
  const NeutralModel model;
  const PlatformPose pose = ComputePlatformPose(model.actuators);
  ExpectFloat3({0, 1, 0}, pose.position, 1e-6f);
  ExpectFloat3({0, 0.8660254f, 0}, pose.normal, 1e-6f);
  // 1.57 is not pi/2: a level platform reads a small pitch and roll.
  EXPECT_NEAR(-0.00079633, pose.pitch, 1e-7);
  EXPECT_NEAR(0.00079633, pose.roll, 1e-7);
}

// A tilted platform (joint heights differ), raised as a whole.
TEST(PlatformPose, RaisingEveryPlatformJointMovesOnlyTheCentre) {
  struct RaiseCase {
    const char* name;
    float heights[kActuatorCount];  // added to the neutral platform joints
    float raise;
  };
  const RaiseCase cases[] = {
      {"level, up 0.25", {0, 0, 0, 0, 0, 0}, 0.25f},
      {"level, down 0.5", {0, 0, 0, 0, 0, 0}, -0.5f},
      {"tilted, up 0.3", {0.1f, 0.05f, -0.02f, -0.08f, 0.0f, 0.12f}, 0.3f},
  };
  for (const RaiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    NeutralModel model;
    for (int i = 0; i < kActuatorCount; ++i) model.actuators[i].tip.y += c.heights[i];
    const PlatformPose before = ComputePlatformPose(model.actuators);
    for (ActuatorJoints& a : model.actuators) a.tip.y += c.raise;
    const PlatformPose after = ComputePlatformPose(model.actuators);
    ExpectFloat3({before.position.x, before.position.y + c.raise, before.position.z},
                 after.position, 1e-6f);
    ExpectFloat3(before.normal, after.normal, 1e-6f);
    EXPECT_NEAR(before.pitch, after.pitch, 1e-6);
    EXPECT_NEAR(before.roll, after.roll, 1e-6);
  }
}

// Tilting the platform towards +x or +z turns the normal that way; the normal is
// the cross product of two unit vectors, so it is never longer than one.
TEST(PlatformPose, TiltTurnsTheNormal) {
  NeutralModel towardsX, towardsZ;
  for (ActuatorJoints& a : towardsX.actuators) a.tip.y -= 0.2f * a.tip.x;
  for (ActuatorJoints& a : towardsZ.actuators) a.tip.y -= 0.2f * a.tip.z;
  const PlatformPose x = ComputePlatformPose(towardsX.actuators);
  const PlatformPose z = ComputePlatformPose(towardsZ.actuators);
  EXPECT_GT(x.normal.x, 0.01f);
  EXPECT_NEAR(0, x.normal.z, 1e-6);
  EXPECT_GT(z.normal.z, 0.01f);
  EXPECT_NEAR(0, z.normal.x, 1e-6);
  EXPECT_LT(x.roll, -0.1f);
  EXPECT_GT(z.pitch, 0.1f);
  EXPECT_NEAR(x.normal.y / x.normal.x, z.normal.y / z.normal.z, 1e-4);
  for (const PlatformPose& p : {x, z})
    EXPECT_LE(p.normal.x * p.normal.x + p.normal.y * p.normal.y + p.normal.z * p.normal.z, 1.0f);
}

// All platform joints in one point: no direction to normalise. The pose stays
// finite (a zero normal), as the drawing's normalisation leaves a zero vector.
TEST(PlatformPose, CollapsedPlatformStaysFinite) {
  NeutralModel model;
  for (ActuatorJoints& a : model.actuators) a.tip = {0.5f, 1.0f, 0.5f};
  const PlatformPose pose = ComputePlatformPose(model.actuators);
  ExpectFloat3({0.5f, 1.0f, 0.5f}, pose.position, 1e-6f);
  ExpectFloat3({0, 0, 0}, pose.normal, 0);
  EXPECT_FLOAT_EQ(1.57f, pose.pitch);
  EXPECT_FLOAT_EQ(-1.57f, pose.roll);
}

}  // namespace
