// Game-controller motion: the six stick axes mapped to a target pose, the kept pose
// moved towards it by one rate-limited step per point, and the pose as it is sent.
// Pure logic, free of windows.h; DirectInputTask feeds it from the joystick on the
// task's thread, the tests from tables.
#pragma once

#include <cstdint>

// Every axis of the device is set to report this range.
constexpr int32_t STICK_AXIS_MIN = -1000;
constexpr int32_t STICK_AXIS_MAX = 1000;

constexpr float STICK_SCALE = 0.001f;  // stick units to target units
constexpr float RATE_STEP = 0.1f;      // length of one move of the translation, and of the rotation
constexpr float DEAD_BAND = 0.001f;    // a shorter difference vector does not move
constexpr float ANGLE_FACTOR = 20.0f;  // kept angle units to degrees as sent

// The axes of one device state that the mapping uses.
struct JoystickAxes {
  int32_t lX = 0, lY = 0, lZ = 0, lRx = 0, lRy = 0, lRz = 0;
};

// A pose in kept units: x, y, z as sent; the angles before ANGLE_FACTOR.
struct JoystickPose {
  float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0;
};

// x = -lX, y = lY, z = lZ only above 0, yaw = -lRz, pitch = -lRx, roll = -lRy, each
// times STICK_SCALE.
JoystickPose JoystickTarget(const JoystickAxes& axes);

// Moves the translation of `kept` by RATE_STEP along the direction to `target`, and
// the rotation likewise, unless that group's difference is shorter than DEAD_BAND.
// A value whose remaining distance is not more than its share of the step stays
// where it is, so it settles up to that share short of its target.
void JoystickStep(JoystickPose& kept, const JoystickPose& target);

// x, y, z, yaw, pitch, roll with the angles times ANGLE_FACTOR.
void JoystickPoseToSend(const JoystickPose& kept, float sent[6]);
