// Benchmark of the catalogue and the matching on Wine's real Direct3D 9 (run by
// scripts/bench.sh inside the test bed): the time and the platform queries of one
// enumeration run, and of one FindValidDeviceSettings call with the start-up request.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "CountingDirect3D9.h"
#include "DXEnumeration.h"
#include "DeviceMatching.h"
#include "FrameworkStateScope.h"
#include "GlobalTimer.h"
#include "StartupRequest.h"

namespace {

double NowMs() { return 1000.0 * GetGlobalTimer()->NowSeconds(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  FrameworkStateScope loader(nullptr);
  IDirect3D9* real = GetDirect3D();
  if (!real) {
    fprintf(stderr, "Direct3D 9 is unavailable\n");
    return 1;
  }
  CountingDirect3D9 counting(real);
  real->Release();  // the wrapper holds it now
  FrameworkStateScope state(&counting);

  // Enumeration runs, each on a fresh catalogue.
  const int runs = 21;
  std::vector<double> runTimes;
  int queries = 0;
  size_t combos = 0;
  for (int i = 0; i < runs; ++i) {
    DXEnumeration enumeration;
    counting.calls.Reset();
    const double start = NowMs();
    enumeration.EnumerateAdapters();
    runTimes.push_back(NowMs() - start);
    queries = counting.calls.Total();
    combos = 0;
    for (const auto& adapter : enumeration.Adapters()) {
      for (const auto& device : adapter->devices) combos += device->combos.size();
    }
  }
  printf(
      "enumeration on the real adapter: %.2f ms (median of %d, min %.2f), %d platform "
      "queries, %zu combinations\n",
      Median(runTimes), runs, *std::min_element(runTimes.begin(), runTimes.end()), queries, combos);

  // The start-up request against the catalogue built once.
  GetEnumeration();
  const DeviceSettings input = StartupRequestInput();
  const MatchOptions options = StartupRequestOptions();
  const int calls = 2001;
  std::vector<double> callTimes;
  DeviceSettings result = {};
  for (int i = 0; i < calls; ++i) {
    counting.calls.Reset();
    const double start = NowMs();
    FindValidDeviceSettings(&result, &input, &options);
    callTimes.push_back(NowMs() - start);
  }
  printf(
      "FindValidDeviceSettings, start-up request: %.1f us (median of %d), %d platform "
      "queries\n",
      1000.0 * Median(callTimes), calls, counting.calls.Total());

  // Most of a call is the desktop-mode query.
  std::vector<double> modeTimes;
  for (int i = 0; i < calls; ++i) {
    D3DDISPLAYMODE mode;
    const double start = NowMs();
    real->GetAdapterDisplayMode(0, &mode);
    modeTimes.push_back(NowMs() - start);
  }
  printf("  of which one GetAdapterDisplayMode: %.1f us (median of %d)\n",
         1000.0 * Median(modeTimes), calls);
  return 0;
}
