// The joint registers as the controller sends them, the neutral pose in the same
// layout, and their mapping into the platform model's joint table. Free of windows.h;
// the frame step (UI thread) keeps one WireJoints of the values last read, and the
// pose tool and the tests fill their own.
#pragma once

#include <cstdint>
#include <functional>

#include "PlatformGeometry.h"

// One frame of the three arrays the viewer reads from the platform file.
struct WireJoints {
  float base[12];  // element 34: (x, z) of actuators 0 to 5
  float tip[18];   // element 47: (x, z, height); triple 0 is actuator 5's (F1), 1 to 5 are 0 to 4's
  float pose[3];   // element 3: yaw, pitch, roll in degrees; only the yaw is used
};

// Every joint on the unit circle at height 0, yaw 0: what the viewer shows without a
// connection, as single-precision constants.
extern const WireJoints kNeutralWireJoints;

// The height of the platform joints' zero above the floor (the model's height offset).
constexpr float kPlatformHeightOffset = 1.0f;

// Base joint k = (b[2k], 0, b[2k+1]); platform joint from triple j = (t[3j],
// t[3j+2] + heightOffset, t[3j+1]) into actuator 5 for j = 0, else j - 1; the
// platform yaw = -yaw * 0.017453292 (degrees to radians, sign inverted).
void MapWireJoints(const WireJoints& wire, float heightOffset,
                   ActuatorJoints (&actuators)[kActuatorCount], float* platformYaw);

// One read of the link: (file, element, count, values) -> true when the values were read.
using ReadFloatsFn =
    std::function<bool(int32_t file, int32_t element, int32_t count, float* values)>;

// The poll of a connected controller: base joints, tip joints and the three angles
// from the yaw, in this order, from the controller type's platform file. An array
// whose read fails keeps what `kept` held (the values last read), so a failed read
// never hands the model values that were not read.
void PollWireJoints(int32_t controllerType, const ReadFloatsFn& read, WireJoints& kept);
