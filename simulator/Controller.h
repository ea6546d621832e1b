// One simulated motion controller: its platform register file, the ready flag and its
// pacing, the pose it takes on the command value 2 and the joints it derives from it.
// Owned by main; called from the simulator's socket loop only (no lock).
//
// Registers (32-bit cells, element 0 to CONTROLLER_FILE_CELLS - 1, only in the
// model's platform file; any other file is refused with LINK_STATUS_BAD_FILE):
//   0..5     ELEM_POSE: writes go to the pending pose; reads give the current pose
//            (so ELEM_POSE_YAW, 3..5, reads the current yaw, pitch, roll)
//   6        ELEM_SYNC: reads 1 when the controller can take a point, else 0; writing
//            SYNC_NEW_POINT takes the pending pose as the current one (ready or not),
//            records the point and clears ready for readyMs; other values are ignored
//   34..45   ELEM_BASE_JOINTS, 47..64 ELEM_TIP_JOINTS: derived from the current pose
//            (Kinematics.h); read-only (LINK_STATUS_READ_ONLY)
//   others   plain storage, 0 at start (138 and 139 hold the sample index and count)
#pragma once

#include "ControllerConfig.h"
#include "Kinematics.h"
#include "LinkProtocol.h"
#include "PointRecorder.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t CONTROLLER_FILE_CELLS = 256;

class Controller {
 public:
  Controller(const ControllerConfig& config, PointRecorder* recorder);  // recorder may be null

  // Carries out one well-formed request received at nowMs (ms since the simulator
  // started) and returns the reply; a malformed one gets LINK_STATUS_BAD_REQUEST.
  LinkMessage Handle(const LinkMessage& request, double nowMs);

  const ControllerConfig& Config() const { return m_config; }
  int32_t PlatformFile() const { return ModelPlatformFile(m_config.model); }
  bool Ready(double nowMs) const { return nowMs >= m_readyAtMs; }
  uint64_t PointsTaken() const { return m_points; }

 private:
  uint32_t ReadCell(int32_t element, double nowMs) const;
  void WriteCell(int32_t element, uint32_t value, double nowMs);
  void TakePoint(double nowMs);
  void UpdateJoints();
  uint16_t CheckRange(const LinkMessage& request) const;

  const ControllerConfig m_config;
  PointRecorder* const m_recorder;  // not owned
  PlatformGeometry m_geometry;
  std::array<uint32_t, CONTROLLER_FILE_CELLS> m_cells{};
  std::array<float, 6> m_pendingPose{};
  std::vector<int32_t> m_writes;  // start elements of the writes since the last point
  double m_readyAtMs = 0;
  uint64_t m_points = 0;
};
