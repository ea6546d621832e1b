// The controller simulator's control socket (simulator/Discovery.h), for Windows tests
// and benchmarks in the test bed's pc namespace: TAVRO_SIM_CONTROL names it
// (address:port). Starts Winsock on first use. Called from the test's thread.
#pragma once

#include <string>
#include <vector>

// One line to the control socket, one line back ("" on failure).
std::string SimControl(const std::string& command);

// A request as the simulator logged it.
struct Request {
  char kind;  // 'D' discover, 'G' get-info
  unsigned sequence;
  int parameter;  // link type (D) or controller number asked (G)
  unsigned ms;    // simulator's clock
};

// The requests logged since the last "clear".
std::vector<Request> SimLog();
