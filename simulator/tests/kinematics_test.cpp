// The simulated platform's inverse kinematics and its register layouts.
#include "Kinematics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how a pose becomes joint positions and then register values. SolveJoints places the six
// base and tip joints for a pose, with angles in degrees, and the tests compare these with
// closed-form sines and cosines. WireBaseJoints and WireTipJoints then flatten the joints into
// floats, and the tip joints change both order and height reference on the way.
constexpr double kPi = 3.14159265358979323846;

TEST(Kinematics, ZeroPoseIsTheViewersNeutralPose) {
  const PlatformGeometry geometry;
  const PlatformJoints joints = SolveJoints(geometry, PlatformPose{});
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Base and tip joints lie on unit circles, 56 degrees apart for each actuator (58 and 2 for
    // the first). The chord is 2 sin(28 deg) = 0.939, and with 1 m of height the length is
    // sqrt(0.8816 + 1) = 1.3717.
    EXPECT_NEAR(ActuatorLength(joints, k), 1.3717, 1e-4);
    EXPECT_NEAR(joints.tip[k].height, 1.0, 1e-12);  // level, 1 m above the base
    EXPECT_DOUBLE_EQ(joints.base[k].height, 0.0);
  }

  // On the wire: the neutral angles, triple 0 being F1's (358 deg).
  float base[12], tip[18];
  WireBaseJoints(joints, base);
  WireTipJoints(geometry, joints, tip);
  // Base pairs are in actuator order, but tip triples begin with the last actuator, so equal
  // indexes in these two tables belong to different actuators.
  const double baseAngles[6] = {58, 62, 178, 182, 298, 302};
  const double tripleAngles[6] = {358, 2, 118, 122, 238, 242};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(base[2 * k], std::cos(baseAngles[k] * kPi / 180), 1e-6);
    EXPECT_NEAR(base[2 * k + 1], std::sin(baseAngles[k] * kPi / 180), 1e-6);
    EXPECT_NEAR(tip[3 * k], std::cos(tripleAngles[k] * kPi / 180), 1e-6);
    EXPECT_NEAR(tip[3 * k + 1], std::sin(tripleAngles[k] * kPi / 180), 1e-6);
    // The third value is the height relative to the neutral pose, so it is 0 here although the
    // joint is 1 m above the base.
    EXPECT_NEAR(tip[3 * k + 2], 0.0, 1e-6);
  }
}

TEST(Kinematics, MovesTipJointsOnly) {
  const PlatformGeometry geometry;
  const PlatformJoints home = SolveJoints(geometry, PlatformPose{});
  struct Row {
    const char* name;
    PlatformPose pose;
    double dx, dz, dheight;
  };
  // The pose's y is the joints' horizontal z, and the pose's z is their height. Swapping the two
  // would still pass the x row.
  const Row rows[] = {
      {"x moves along x", {0.1, 0, 0, 0, 0, 0}, 0.1, 0, 0},
      {"y moves along z", {0, -0.2, 0, 0, 0, 0}, 0, -0.2, 0},
      {"z moves up", {0, 0, 0.25, 0, 0, 0}, 0, 0, 0.25},
      {"all three", {0.05, 0.07, -0.3, 0, 0, 0}, 0.05, 0.07, -0.3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PlatformJoints moved = SolveJoints(geometry, row.pose);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(moved.tip[k].x - home.tip[k].x, row.dx, 1e-12);
      EXPECT_NEAR(moved.tip[k].z - home.tip[k].z, row.dz, 1e-12);
      EXPECT_NEAR(moved.tip[k].height - home.tip[k].height, row.dheight, 1e-12);
      // The base joints must not depend on the pose at all, hence the comparison without a chosen
      // tolerance.
      EXPECT_DOUBLE_EQ(moved.base[k].x, home.base[k].x);
      EXPECT_DOUBLE_EQ(moved.base[k].z, home.base[k].z);
    }
  }
}

TEST(Kinematics, YawTurnsTipJointsFromXTowardsZ) {
  const PlatformGeometry geometry;
  PlatformPose pose;
  pose.yaw = 30;
  const PlatformJoints joints = SolveJoints(geometry, pose);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // Yaw simply adds to the joint's angle: the joint at 2 degrees moves to 32, nearer to +z.
    const double a = (geometry.platformAngles[k] + 30) * kPi / 180;
    EXPECT_NEAR(joints.tip[k].x, std::cos(a), 1e-12);
    EXPECT_NEAR(joints.tip[k].z, std::sin(a), 1e-12);
    EXPECT_NEAR(joints.tip[k].height, 1.0, 1e-12);
  }
}

TEST(Kinematics, PitchAndRollTiltThePlatform) {
  const PlatformGeometry geometry;
  struct Row {
    const char* name;
    PlatformPose pose;
    int actuator;  // its joint's height goes up by the expected amount
    double rise;
  };
  // Pitch turns +z towards +height: a joint at angle a rises by sin(a) sin(pitch).
  // Roll turns +height towards +x: a joint rises by -cos(a) sin(roll).
  const double s10 = std::sin(10 * kPi / 180);
  // With 10 degrees of pitch the joint at 118 degrees rises by 0.883 * 0.1736 = 0.153, and the one
  // at 242 sinks by as much. These rows fix the sign of each rotation.
  const Row rows[] = {
      {"pitch lifts the +z side (B1, 118 deg)",
       {0, 0, 0, 0, 10, 0},
       1,
       std::sin(118 * kPi / 180) * s10},
      {"pitch lowers the -z side (F0, 242 deg)",
       {0, 0, 0, 0, 10, 0},
       4,
       std::sin(242 * kPi / 180) * s10},
      {"roll lowers the +x side (B0, 2 deg)",
       {0, 0, 0, 0, 0, 10},
       0,
       -std::cos(2 * kPi / 180) * s10},
      {"roll lifts the -x side (D0, 122 deg)",
       {0, 0, 0, 0, 0, 10},
       2,
       -std::cos(122 * kPi / 180) * s10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PlatformJoints joints = SolveJoints(geometry, row.pose);
    EXPECT_NEAR(joints.tip[row.actuator].height - 1.0, row.rise, 1e-12);
    // A rotation about the centre keeps every joint on its radius.
    for (int k = 0; k < 6; ++k) {
      const Vec3& t = joints.tip[k];
      // The centre of rotation is at height 1, so 1 is subtracted before the squares are summed.
      EXPECT_NEAR(t.x * t.x + t.z * t.z + (t.height - 1) * (t.height - 1), 1.0, 1e-12);
    }
  }
}

TEST(Kinematics, WireTriplesStartWithTheLastActuator) {
  const PlatformGeometry geometry;
  PlatformPose pose;
  pose.z = 0.25;
  pose.yaw = 5;
  const PlatformJoints joints = SolveJoints(geometry, pose);
  float tip[18];
  WireTipJoints(geometry, joints, tip);
  // Triple j holds actuator (j + 5) % 6. The yaw of 5 degrees and the rise apply to all joints
  // alike, so the platform stays level and each triple ends in 0.25.
  const int actuatorOfTriple[6] = {5, 0, 1, 2, 3, 4};
  for (int j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    const Vec3& t = joints.tip[actuatorOfTriple[j]];
    EXPECT_FLOAT_EQ(tip[3 * j], static_cast<float>(t.x));
    EXPECT_FLOAT_EQ(tip[3 * j + 1], static_cast<float>(t.z));
    EXPECT_FLOAT_EQ(tip[3 * j + 2], 0.25f);
  }
}

}  // namespace
