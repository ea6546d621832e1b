// One simulated controller's start-up settings: its model, its identity on the
// network and its pacing. main builds one per simulated controller from the command
// line (Options.h); the controller, its link transport and the discovery responder
// read them. Plain data, copied by value.
#pragma once

#include "ControllerTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ControllerConfig {
  int32_t model = LINK_TYPE_VXC_B;  // LINK_TYPE_VXC_A (file 56) or LINK_TYPE_VXC_B (file 1024)
  uint32_t ipAddress = 0x7F000001;  // host order; the link transport binds it
  std::array<uint8_t, 6> mac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};  // wire order
  std::string name;                                                   // controller name (UTF-8)
  std::string partNumber;                                             // 8-bit text
  uint32_t subnetMask = 0xFFFFFF00;                                   // host order
  uint32_t gateway = 0;                                               // host order
  int32_t ipMode = 0;                                                 // 0, 1 or 2
  uint32_t readyMs = 50;  // ELEM_SYNC reads as ready this long after a point
};

// The register file that carries the platform block on a controller of this model.
inline int32_t ModelPlatformFile(int32_t model) {
  return model == LINK_TYPE_VXC_A ? PLATFORM_FILE_VXC_A : PLATFORM_FILE_VXC_B;
}

inline const char* ModelLabel(int32_t model) {
  return model == LINK_TYPE_VXC_A ? "VXC-A" : "VXC-B";
}
