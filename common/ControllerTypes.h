// Controller model codes and the controller registers used by both programs.
// Free of windows.h so that pure logic and the simulator can use it.
#pragma once

#include <cstdint>

// Code of a controller model in the link server and the discovery protocol.
enum LinkType : int32_t {
  LINK_TYPE_NONE = 0,
  LINK_TYPE_VXC_A = 3,
  LINK_TYPE_VXC_B = 4,
};

// The programs' own code for the selected model; any value but 1 and 2 is unknown.
enum ControllerType : int32_t {
  CONTROLLER_TYPE_VXC_A = 1,
  CONTROLLER_TYPE_VXC_B = 2,
  CONTROLLER_TYPE_UNKNOWN = 3,
};

// Register file carrying the platform block.
constexpr int32_t PLATFORM_FILE_VXC_A = 56;
constexpr int32_t PLATFORM_FILE_VXC_B = 1024;

inline int32_t PlatformFile(int32_t controllerType) {
  return controllerType == CONTROLLER_TYPE_VXC_B ? PLATFORM_FILE_VXC_B : PLATFORM_FILE_VXC_A;
}

// Elements of the platform file.
constexpr int32_t ELEM_POSE = 0;          // 6 floats: x, y, z (m), yaw, pitch, roll (deg)
constexpr int32_t ELEM_POSE_YAW = 3;      // 3 floats from the yaw
constexpr int32_t ELEM_SYNC = 6;          // ready flag; written with SYNC_NEW_POINT
constexpr int32_t ELEM_BASE_JOINTS = 34;  // 12 floats: (x, z) of the six base joints
constexpr int32_t ELEM_TIP_JOINTS =
    47;  // 18 floats: (x, z, height); triple 0 is the last actuator's
constexpr int32_t ELEM_SAMPLE_INDEX = 138;  // 1 int
constexpr int32_t ELEM_SAMPLE_COUNT = 139;  // 1 int

constexpr int32_t SYNC_NEW_POINT = 2;
