// The camera's arithmetic (CameraMath.h).
#include "CameraMath.h"

#include <cmath>

namespace {

CameraVector Add(const CameraVector& a, const CameraVector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
CameraVector Subtract(const CameraVector& a, const CameraVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
CameraVector Scale(const CameraVector& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float Dot(const CameraVector& a, const CameraVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The operand order sets the sign. In these left-handed axes up x ahead is right: (0, 1, 0) x (0,
// 0, 1) = (1, 0, 0).
CameraVector Cross(const CameraVector& a, const CameraVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Divided by its length; a zero vector stays zero.
CameraVector Normalize(const CameraVector& v) {
  const float length = std::sqrt(Dot(v, v));
  // The negated test also catches a NaN length, which length <= 0 would let through to the
  // division.
  if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f};
  return {v.x / length, v.y / length, v.z / length};
}

// The view's axes: right, up and ahead, orthonormal unless the view has no direction.
CameraAxes ViewAxes(const CameraVector& eye, const CameraVector& lookAt, const CameraVector& up) {
  CameraAxes axes;
  axes.ahead = Normalize(Subtract(lookAt, eye));
  // Zero when up and ahead are parallel or ahead is zero; right and up then both come out as zero
  // vectors. Its length does not matter to the second cross product, whose result is normalised
  // anyway.
  const CameraVector right = Cross(up, axes.ahead);
  axes.right = Normalize(right);
  axes.up = Normalize(Cross(axes.ahead, right));
  return axes;
}

// An exact comparison is enough, since Normalize returns literal zeros for a vector without
// length.
bool IsZero(const CameraVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

float ClampPitch(float pitch) {
  // A NaN pitch fails both comparisons and comes back unchanged.
  if (pitch < -kCameraPitchLimit) return -kCameraPitchLimit;
  if (pitch > kCameraPitchLimit) return kCameraPitchLimit;
  return pitch;
}

CameraAxes CameraAxesFor(float yaw, float pitch) {
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  // The turn is pitch first, then yaw. A positive pitch looks down: yaw 0 and pitch pi/4 give
  // ahead = (0, -0.707, 0.707).
  return {{cy, 0.0f, -sy}, {sp * sy, cp, sp * cy}, {cp * sy, -sp, cp * cy}};
}

CameraVector CameraStepInWorld(const CameraAxes& axes, const CameraVector& step) {
  return Add(Add(Scale(axes.right, step.x), Scale(axes.up, step.y)), Scale(axes.ahead, step.z));
}

void CameraAnglesOfView(const CameraVector& eye, const CameraVector& lookAt, float* yaw,
                        float* pitch) {
  // The view's direction, or straight ahead where the view matrix would not invert.
  const CameraAxes axes = ViewAxes(eye, lookAt, {0.0f, 1.0f, 0.0f});
  // The right axis is tested, not ahead: looking straight down leaves ahead valid but right zero.
  const CameraVector ahead = IsZero(axes.right) ? CameraVector{0.0f, 0.0f, 1.0f} : axes.ahead;
  *yaw = std::atan2(ahead.x, ahead.z);
  *pitch = -std::atan2(ahead.y, std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z));
}

CameraVector CameraVelocity(const CameraVector& direction, float moveScale) {
  return Scale(Normalize(direction), moveScale);
}

CameraVector ClampToBox(const CameraVector& point, const CameraVector& minimum,
                        const CameraVector& maximum) {
  float value[3] = {point.x, point.y, point.z};
  const float low[3] = {minimum.x, minimum.y, minimum.z};
  const float high[3] = {maximum.x, maximum.y, maximum.z};
  for (int i = 0; i < 3; ++i) {
    // Negated so that a NaN coordinate is replaced. The order matters: 0 with minimum 2 and
    // maximum 1 becomes 2, then 1.
    if (!(value[i] > low[i])) value[i] = low[i];
    if (!(high[i] > value[i])) value[i] = high[i];
  }
  return {value[0], value[1], value[2]};
}

CameraVector WheelMove(const CameraVector& eye, const CameraVector& lookAt, float amount) {
  // 200 units would land on the look-at point, and more would pass it; a negative amount backs
  // away.
  return Add(eye, Scale(Scale(Subtract(lookAt, eye), amount), 0.005f));
}

CameraMatrix LookAtView(const CameraVector& eye, const CameraVector& lookAt,
                        const CameraVector& up) {
  const CameraAxes a = ViewAxes(eye, lookAt, up);
  // The axes fill the columns, so p * m takes the dot product with each; the last row then shifts
  // the eye to the origin.
  return {{{a.right.x, a.up.x, a.ahead.x, 0.0f},
           {a.right.y, a.up.y, a.ahead.y, 0.0f},
           {a.right.z, a.up.z, a.ahead.z, 0.0f},
           {-Dot(a.right, eye), -Dot(a.up, eye), -Dot(a.ahead, eye), 1.0f}}};
}
