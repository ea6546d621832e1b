// The platform model's geometry: the joint table of the six actuators, each
// actuator's length, elevation and heading, and the platform pose derived from the
// six platform joints. Plain arithmetic, free of windows.h: MachineStewart draws with
// it and the overlay prints it (UI thread); the pose tool and the tests call it too.
//
// World: left-handed, y up, the floor is the plane y = 0.
#pragma once

constexpr int kActuatorCount = 6;

// The actuators' labels in their order in the joint table (indices 0 to 5).
extern const char* const kActuatorLabels[kActuatorCount];  // "B0", "B1", "D0", "D1", "F0", "F1"

struct Float3 {
  float x, y, z;
};

// One actuator: its base joint on the floor side and its platform joint under the top.
struct ActuatorJoints {
  Float3 base;
  Float3 tip;
};

struct ActuatorGeometry {
  Float3 delta;      // tip - base, single precision
  float length;      // |delta|
  double elevation;  // radians above the floor: atan2(dy, sqrt(dx^2 + dz^2))
  double heading;    // radians from +z towards +x, in [0, 2 pi); pi/2 when dx = dz = 0
};

// Heading of a horizontal direction (dx, dz), by the quadrant rule over atan2(dz, dx)
// with pi/2 and pi in single precision, so +z gives about 4.4e-8 rather than 0.
double ActuatorHeading(float dx, float dz);

ActuatorGeometry ComputeActuatorGeometry(const ActuatorJoints& joints);

// The platform as the six platform joints place it.
struct PlatformPose {
  Float3 position;  // mean of the three joint-pair midpoints
  Float3 normal;    // cross product of the two unit pair-to-pair directions, not normalised
  float pitch;      // radians, 1.57f - atan2(normal.y, normal.z)
  float roll;       // radians, atan2(normal.y, normal.x) - 1.57f
};

// The pairs are F1 with B0, B1 with D0 and D1 with F0. A level platform reads a
// pitch of about -0.0008 and a roll of about +0.0008 (1.57 is not pi/2).
PlatformPose ComputePlatformPose(const ActuatorJoints (&actuators)[kActuatorCount]);
