// Benchmark of device changes on Wine's real Direct3D 9 (run by scripts/bench.sh
// inside the test bed): one ApplyDeviceSettings with all four device callbacks
// (release of the old device, creation of the new one), and a full-screen round trip
// (two ToggleFullScreen calls, each a matching and a device change).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "DeviceLifecycle.h"
#include "FullScreen.h"
#include "GlobalTimer.h"
#include "LifecycleFakes.h"
#include "WindowDeviceScope.h"

namespace {

double NowMs() { return 1000.0 * GetGlobalTimer()->NowSeconds(); }

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * (values.size() - 1))];
}

}  // namespace

int main() {
  CallLog log;
  RecordingCallbacks callbacks(&log);
  WindowDeviceScope scope(nullptr);
  if (FAILED(CreateStartupDevice())) {
    fprintf(stderr, "no start-up device on the real adapter\n");
    return 1;
  }

  const int changes = 41;
  std::vector<double> changeTimes;
  for (int i = 0; i < changes; ++i) {
    const double start = NowMs();
    ApplyDeviceSettings(GetDeviceSettings(), false);
    changeTimes.push_back(NowMs() - start);
  }
  const SIZE client = ClientSize(scope.Window());
  printf(
      "one device change (%ldx%ld windowed, four callbacks): median %.1f ms, p90 %.1f ms "
      "(%d changes)\n",
      client.cx, client.cy, Percentile(changeTimes, 0.5), Percentile(changeTimes, 0.9), changes);

  const int trips = 7;
  std::vector<double> tripTimes;
  for (int i = 0; i < trips; ++i) {
    const double start = NowMs();
    if (FAILED(ToggleFullScreen()) || FAILED(ToggleFullScreen())) {
      fprintf(stderr, "the full-screen round trip failed\n");
      return 1;
    }
    tripTimes.push_back(NowMs() - start);
  }
  printf(
      "full-screen round trip (to the desktop's size and back): median %.1f ms, p90 %.1f ms "
      "(%d trips)\n",
      Percentile(tripTimes, 0.5), Percentile(tripTimes, 0.9), trips);
  log.Clear();
  return 0;
}
