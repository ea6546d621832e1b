// The simulator's command line: which controllers to simulate and where to record.
// Used by main only.
//
//   --model A|B          model of the controllers that follow from --bind/--controllers
//                        (default B)
//   --bind IP            address of the first controller (default 127.0.0.1)
//   --controllers N      N controllers (1 to 64) at IP, IP+1, ... (default 1)
//   --ready-ms MS        ELEM_SYNC reads as ready MS ms after a point (default 50; 0: always)
//   --controller K=V,... one more controller, given in full; keys: model, ip, mac, name,
//                        part, mask, gateway, ipmode, ready-ms (others from the defaults)
//   --record FILE        record every point taken (PointRecorder.h)
//   --record-reads FILE  record every read answered (PointRecorder.h)
//   --help
// When any --controller is given, --bind/--controllers add controllers only if named.
// Arguments it does not know are handed back in `rest` for other parts of the program.
#pragma once

#include "ControllerConfig.h"

#include <string>
#include <vector>

struct SimulatorOptions {
  std::vector<ControllerConfig> controllers;
  std::string recordPath;      // empty: no record
  std::string readRecordPath;  // empty: no record of the reads
  bool help = false;
};

// False with *error on a malformed or out-of-range value.
bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions* options,
                           std::vector<std::string>* rest, std::string* error);

// The defaults of controller number `ordinal` (from 0): MAC 02:00:00:00:00:<ordinal+1>,
// name "Simulator <ordinal+1>", part number "<model>-SIM".
ControllerConfig DefaultControllerConfig(int ordinal, int32_t model, uint32_t ipAddress,
                                         uint32_t readyMs);

extern const char* const SIMULATOR_USAGE;
