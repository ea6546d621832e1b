// The joint registers, the neutral pose and their mapping (WireJoints.h).
#include "WireJoints.h"

#include <algorithm>
#include <iterator>

#include "ControllerTypes.h"

// Base joints at 58, 62, 178, 182, 298 and 302 degrees from +x towards +z; platform
// joints at 2, 118, 122, 238, 242 and 358 degrees, F1's (358) first.
const WireJoints kNeutralWireJoints = {
    {
        0.529919267f, 0.848048091f,     // B0
        0.469471574f, 0.882947564f,     // B1
        -0.999390841f, 0.0348994955f,   // D0
        -0.999390841f, -0.0348994955f,  // D1
        0.469471574f, -0.882947564f,    // F0
        0.529919267f, -0.848048091f,    // F1
    },
    {
        0.999390841f, -0.0348994955f, 0.0f,  // F1
        0.999390841f, 0.0348994955f, 0.0f,   // B0
        -0.469471574f, 0.882947564f, 0.0f,   // B1
        -0.529919267f, 0.848048091f, 0.0f,   // D0
        -0.529919267f, -0.848048091f, 0.0f,  // D1
        -0.469471574f, -0.882947564f, 0.0f,  // F0
    },
    {0.0f, 0.0f, 0.0f},
};

void MapWireJoints(const WireJoints& wire, float heightOffset,
                   ActuatorJoints (&actuators)[kActuatorCount], float* platformYaw) {
  for (int k = 0; k < kActuatorCount; ++k)
    actuators[k].base = {wire.base[2 * k], 0.0f, wire.base[2 * k + 1]};
  for (int j = 0; j < kActuatorCount; ++j) {
    const float* t = &wire.tip[3 * j];
    actuators[j == 0 ? kActuatorCount - 1 : j - 1].tip = {t[0], t[2] + heightOffset, t[1]};
  }
  *platformYaw = -wire.pose[0] * 0.017453292f;
}

void PollWireJoints(int32_t controllerType, const ReadFloatsFn& read, WireJoints& kept) {
  const int32_t file = PlatformFile(controllerType);
  auto readInto = [&](int32_t element, float* values, int32_t count) {
    float fresh[18];
    if (read(file, element, count, fresh)) std::copy(fresh, fresh + count, values);
  };
  readInto(ELEM_BASE_JOINTS, kept.base, int32_t(std::size(kept.base)));
  readInto(ELEM_TIP_JOINTS, kept.tip, int32_t(std::size(kept.tip)));
  readInto(ELEM_POSE_YAW, kept.pose, int32_t(std::size(kept.pose)));
}
