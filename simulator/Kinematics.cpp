// Inverse kinematics of the simulated platform: see Kinematics.h.
#include "Kinematics.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Roll about z (height towards x), then pitch about x (z towards height), then yaw
// about the vertical (x towards z).
Vec3 Rotate(const PlatformPose& pose, Vec3 p) {
  const double r = Radians(pose.roll), q = Radians(pose.pitch), y = Radians(pose.yaw);
  // Vec3 is filled in the order x, z, height. A roll of 90 degrees turns (1, 0, 0) into (0, 0,
  // -1).
  Vec3 a{p.x * std::cos(r) + p.height * std::sin(r), p.z,
         -p.x * std::sin(r) + p.height * std::cos(r)};
  Vec3 b{a.x, a.z * std::cos(q) - a.height * std::sin(q),
         a.z * std::sin(q) + a.height * std::cos(q)};
  return Vec3{b.x * std::cos(y) - b.z * std::sin(y), b.x * std::sin(y) + b.z * std::cos(y),
              b.height};
}

}  // namespace

// Places the base joints on a circle at height 0. The platform joints are turned about the
// platform's own centre first and then shifted; the other order would swing the shift round as
// well.
PlatformJoints SolveJoints(const PlatformGeometry& geometry, const PlatformPose& pose) {
  PlatformJoints joints;
  for (int k = 0; k < 6; ++k) {
    const double b = Radians(geometry.baseAngles[k]);
    joints.base[k] = Vec3{geometry.baseRadius * std::cos(b), geometry.baseRadius * std::sin(b), 0};
    const double t = Radians(geometry.platformAngles[k]);
    Vec3 local{geometry.platformRadius * std::cos(t), geometry.platformRadius * std::sin(t), 0};
    Vec3 turned = Rotate(pose, local);
    // The axes change names here: pose.y moves along z, and pose.z is the height above homeHeight.
    joints.tip[k] =
        Vec3{pose.x + turned.x, pose.y + turned.z, geometry.homeHeight + pose.z + turned.height};
  }
  return joints;
}

double ActuatorLength(const PlatformJoints& joints, int actuator) {
  const Vec3& b = joints.base[actuator];
  const Vec3& t = joints.tip[actuator];
  return std::sqrt((t.x - b.x) * (t.x - b.x) + (t.z - b.z) * (t.z - b.z) +
                   (t.height - b.height) * (t.height - b.height));
}

// Leaves out the height, which is 0 for base joints. Actuator 3 goes to out[6] and out[7].
void WireBaseJoints(const PlatformJoints& joints, float out[12]) {
  for (int k = 0; k < 6; ++k) {
    out[2 * k] = static_cast<float>(joints.base[k].x);
    out[2 * k + 1] = static_cast<float>(joints.base[k].z);
  }
}

void WireTipJoints(const PlatformGeometry& geometry, const PlatformJoints& joints, float out[18]) {
  for (int triple = 0; triple < 6; ++triple) {
    // Adding 5 steps back by one without going negative: triple 1 holds actuator 0 and triple 5
    // actuator 4.
    const Vec3& tip = joints.tip[(triple + 5) % 6];  // triple 0: actuator 5
    out[3 * triple] = static_cast<float>(tip.x);
    out[3 * triple + 1] = static_cast<float>(tip.z);
    // Heights are sent relative to home, so the zero pose gives 0.
    out[3 * triple + 2] = static_cast<float>(tip.height - geometry.homeHeight);
  }
}
