// The joint registers that the simulator's kinematics gives for a pose, for the viewer
// driver (kept apart: the simulator's PlatformPose is not the viewer's).
#include "Kinematics.h"

void SimulatorWireJoints(const double pose[6], float base[12], float tip[18]) {
  const PlatformGeometry geometry;
  PlatformPose p;
  p.x = pose[0];
  p.y = pose[1];
  p.z = pose[2];
  p.yaw = pose[3];
  p.pitch = pose[4];
  p.roll = pose[5];
  const PlatformJoints joints = SolveJoints(geometry, p);
  WireBaseJoints(joints, base);
  WireTipJoints(geometry, joints, tip);
}
