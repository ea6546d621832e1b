// Discovery benchmark (prints figures, never fails on a slow machine): the time from
// the task's start until all N simulated controllers are reported, and the length of
// the browse cycles that follow (from the simulator's request log). Windows program,
// run under Wine in the test bed by tests/netns/discovery_benchmark.sh:
//   discovery_benchmark.exe N
#include "EthernetBrowseTask.h"
#include "SimControl.h"
#include "TestBedGuard.h"
#include "TestTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int g_reported = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICE_UPDATED) {
    delete reinterpret_cast<EthernetDevice*>(lParam);
    ++g_reported;
    return 0;
  }
  if (message == WM_DEVICE_REMOVED) {
    delete[] reinterpret_cast<uint8_t*>(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 0;
  std::string why;
  if (count <= 0 || !InDiscoveryTestBed(&why)) {
    std::printf("usage: discovery_benchmark N (inside the network test bed) %s\n", why.c_str());
    return 2;
  }
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SimControl("reset");

  WNDCLASSW wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TavroBenchListener";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);

  double reportedMs = -1;
  {
    EthernetBrowseTask task;
    task.AddListener(window);
    double start = NowMs();
    task.Start();
    PumpUntil([&] { return g_reported >= count; }, 15000);
    if (g_reported >= count) reportedMs = NowMs() - start;
    // Two further cycles for their lengths.
    PumpFor(static_cast<DWORD>(2 * (600 + 10 * count)));
  }

  // Cycles from the simulator's log: the time between consecutive broadcasts, and the
  // queries in the first cycle.
  std::vector<Request> log = SimLog();
  std::vector<double> cycles;
  int firstCycleQueries = 0, broadcasts = 0;
  unsigned lastBroadcast = 0;
  for (const Request& r : log) {
    if (r.kind == 'D') {
      if (broadcasts > 0) cycles.push_back(r.ms - lastBroadcast);
      lastBroadcast = r.ms;
      ++broadcasts;
    } else if (broadcasts == 1) {
      ++firstCycleQueries;
    }
  }
  std::sort(cycles.begin(), cycles.end());

  std::printf("controllers %d: ", count);
  if (reportedMs >= 0) {
    std::printf("all reported after %.0f ms", reportedMs);
  } else {
    std::printf("only %d reported within 15 s", g_reported);
  }
  std::printf(", %d of them queried in the first cycle", firstCycleQueries);
  if (!cycles.empty()) {
    double median = cycles[cycles.size() / 2];
    std::printf(
        "; browse cycle median %.0f ms, longest %.0f ms (%zu cycles), %.2f ms a query "
        "beyond the 500 ms window",
        median, cycles.back(), cycles.size(), (median - 500.0) / count);
  }
  std::printf("\n");
  DestroyWindow(window);
  WSACleanup();
  return reportedMs >= 0 ? 0 : 1;
}
