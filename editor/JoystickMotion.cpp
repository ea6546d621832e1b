// Game-controller motion: see JoystickMotion.h. Single precision throughout, as the
// controller receives it.
#include "JoystickMotion.h"

#include <cmath>

namespace {

// One group of three values (translation or rotation). The length sums the squares
// of the second, first and third differences in that order.
void StepGroup(float& a, float& b, float& c, float ta, float tb, float tc) {
  const float da = ta - a, db = tb - b, dc = tc - c;
  const float length = std::sqrt(db * db + da * da + dc * dc);
  if (length < DEAD_BAND) return;
  const float sa = da / length * RATE_STEP;
  const float sb = db / length * RATE_STEP;
  const float sc = dc / length * RATE_STEP;
  if (std::fabs(da) > std::fabs(sa)) a += sa;
  if (std::fabs(db) > std::fabs(sb)) b += sb;
  if (std::fabs(dc) > std::fabs(sc)) c += sc;
}

}  // namespace

JoystickPose JoystickTarget(const JoystickAxes& axes) {
  JoystickPose target;
  target.x = static_cast<float>(axes.lX) * -STICK_SCALE;
  target.y = static_cast<float>(axes.lY) * STICK_SCALE;
  target.z = axes.lZ > 0 ? static_cast<float>(axes.lZ) * STICK_SCALE : 0.0f;
  target.yaw = static_cast<float>(axes.lRz) * -STICK_SCALE;
  target.pitch = static_cast<float>(axes.lRx) * -STICK_SCALE;
  target.roll = static_cast<float>(axes.lRy) * -STICK_SCALE;
  return target;
}

void JoystickStep(JoystickPose& kept, const JoystickPose& target) {
  StepGroup(kept.x, kept.y, kept.z, target.x, target.y, target.z);
  StepGroup(kept.yaw, kept.pitch, kept.roll, target.yaw, target.pitch, target.roll);
}

void JoystickPoseToSend(const JoystickPose& kept, float sent[6]) {
  sent[0] = kept.x;
  sent[1] = kept.y;
  sent[2] = kept.z;
  sent[3] = kept.yaw * ANGLE_FACTOR;
  sent[4] = kept.pitch * ANGLE_FACTOR;
  sent[5] = kept.roll * ANGLE_FACTOR;
}
