// Guard for Windows tests that send on the network (discovery broadcasts): they run
// only inside the test bed of scripts/netns.sh. Header-only; any test may use it:
//
//   std::string why;
//   if (!InDiscoveryTestBed(&why)) GTEST_SKIP() << why;
//
// The bed exports TAVRO_NETNS=1, and under Wine every adapter of its namespaces is
// named after the Linux interface, which the bed calls "tvb...". Anything else (the
// machine's own network) makes the guard refuse.
#pragma once

#include "LocalAdapters.h"

#include <cstdlib>
#include <string>

inline bool InDiscoveryTestBed(std::string* why) {
  const char* flag = std::getenv("TAVRO_NETNS");
  if (!flag || std::string(flag) != "1") {
    *why = "not inside the network test bed (run through scripts/netns-test.sh)";
    return false;
  }
  for (const LocalAdapter& adapter : GetLocalAdapters()) {
    if (adapter.description.compare(0, 3, L"tvb") != 0) {
      *why = "an adapter outside the test bed is present";
      return false;
    }
  }
  return true;
}
