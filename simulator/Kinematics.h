// Inverse kinematics of the simulated Stewart platform: from a pose to the six base
// and platform joints, and the joints in the register layouts the viewer reads.
// Pure C++, used by the simulator's controller (its socket loop) and the native tests.
//
// Frame: x and z horizontal, height vertical (up), as the viewer draws them; a pose's
// x moves along x, its y along z and its z along the height (metres). Angles in
// degrees: yaw turns +x towards +z about the vertical, pitch turns +z towards +height
// about x, roll turns +height towards +x about z; a platform point p (platform frame)
// lies at  centre + Yaw(Pitch(Roll(p))), with the centre at (x, y, homeHeight + z).
// (The viewer shows yaw, pitch and roll with the opposite signs.)
//
// Geometry (the viewer's neutral pose at the zero pose): base joints on a circle of
// radius 1 m at height 0, platform joints on a circle of radius 1 m in the platform's
// plane, the platform's plane 1 m above the base at the zero pose; joint angles
// measured from +x towards +z, actuators in the order B0, B1, D0, D1, F0, F1:
//   base      58, 62, 178, 182, 298, 302 degrees
//   platform   2, 118, 122, 238, 242, 358 degrees
// so at the zero pose every actuator is about 1.3717 m long.
#pragma once

#include <array>

struct Vec3 {
  double x = 0, z = 0, height = 0;
};

struct PlatformPose {
  double x = 0, y = 0, z = 0;           // metres
  double yaw = 0, pitch = 0, roll = 0;  // degrees
};

struct PlatformGeometry {
  double baseRadius = 1.0;
  double platformRadius = 1.0;
  double homeHeight = 1.0;  // platform plane above the base at the zero pose
  std::array<double, 6> baseAngles = {58, 62, 178, 182, 298, 302};
  std::array<double, 6> platformAngles = {2, 118, 122, 238, 242, 358};
};

struct PlatformJoints {
  std::array<Vec3, 6> base;  // actuator order B0 .. F1
  std::array<Vec3, 6> tip;
};

PlatformJoints SolveJoints(const PlatformGeometry& geometry, const PlatformPose& pose);

double ActuatorLength(const PlatformJoints& joints, int actuator);

// The register layouts: base pairs (x, z) of actuators 0 to 5; tip triples (x, z,
// height above homeHeight), triple 0 being actuator 5's and triples 1 to 5 actuators
// 0 to 4's (the viewer adds its own height offset of 1 m to every tip height).
void WireBaseJoints(const PlatformJoints& joints, float out[12]);
void WireTipJoints(const PlatformGeometry& geometry, const PlatformJoints& joints, float out[18]);
