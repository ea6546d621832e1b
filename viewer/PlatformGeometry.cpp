// The platform model's geometry (PlatformGeometry.h).
#include "PlatformGeometry.h"

#include <cmath>

const char* const kActuatorLabels[kActuatorCount] = {"B0", "B1", "D0", "D1", "F0", "F1"};

namespace {

// pi/2 and pi rounded to single precision, and the offset that lifts the second
// quadrant's headings past 2 pi's wrap.
constexpr double kHalfPiF = 1.5707963705062866;
constexpr double kPiF = 3.1415927410125732;
constexpr double kThreeHalfPi = 4.71238911151886;

// The platform's tilt is measured against 1.57, not pi/2.
constexpr float kTiltReference = 1.57f;

Float3 Sub(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Float3 Midpoint(Float3 a, Float3 b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// As D3DXVec3Normalize: divided by the length; a zero vector stays zero.
Float3 Normalize(Float3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return {0, 0, 0};
  return {v.x / length, v.y / length, v.z / length};
}

Float3 Cross(Float3 a, Float3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

// t runs from +x towards +z, and each arm turns it into pi/2 - t, with a full turn added in the
// second quadrant to keep the result positive: (-1, 1) has t = 2.356 and gives 5.498, or 315
// degrees. The last arm is the same formula regrouped: (-1, -1) has t = -2.356 and gives 3.927, or
// 225 degrees.
double ActuatorHeading(float dx, float dz) {
  const double t = std::atan2(double(dz), double(dx));
  if (t >= 0) return t < kHalfPiF ? kHalfPiF - t : kPiF - t + kThreeHalfPi;
  return t >= -kHalfPiF ? kHalfPiF - t : kPiF - (t + kHalfPiF);
}

ActuatorGeometry ComputeActuatorGeometry(const ActuatorJoints& joints) {
  const Float3 d = Sub(joints.tip, joints.base);
  const float horizontal = d.x * d.x + d.z * d.z;
  ActuatorGeometry g;
  g.delta = d;
  g.length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // atan2 accepts a horizontal distance of zero, so a vertical actuator gives pi/2 or -pi/2 and
  // coinciding joints give 0.
  g.elevation = std::atan2(double(d.y), std::sqrt(double(horizontal)));
  g.heading = ActuatorHeading(d.x, d.z);
  return g;
}

PlatformPose ComputePlatformPose(const ActuatorJoints (&actuators)[kActuatorCount]) {
  const Float3 m1 = Midpoint(actuators[5].tip, actuators[0].tip);
  const Float3 m2 = Midpoint(actuators[1].tip, actuators[2].tip);
  const Float3 m3 = Midpoint(actuators[3].tip, actuators[4].tip);
  const Float3 u = Normalize(Sub(m3, m2));
  const Float3 v = Normalize(Sub(m1, m2));

  PlatformPose pose;
  // The length is the sine of the angle between u and v, so midpoints on one line give a normal of
  // about zero. The order matters: Cross(u, v) would point a level platform's normal down and move
  // its pitch from about -0.0008 to about 3.14.
  pose.normal = Cross(v, u);
  const float third = 0.33333334f;
  pose.position = {(m1.x + m2.x + m3.x) * third, (m1.y + m2.y + m3.y) * third,
                   (m1.z + m2.z + m3.z) * third};
  const Float3& n = pose.normal;
  pose.pitch = float(kTiltReference - std::atan2(double(n.y), double(n.z)));
  pose.roll = float(std::atan2(double(n.y), double(n.x)) - kTiltReference);
  return pose;
}
