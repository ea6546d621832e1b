// link_benchmark: figures of the link through VXCLink.dll to the simulator (Windows
// program, run under Wine by link_benchmark.sh, which starts an always-ready
// simulator at the address given as the first argument).
//   1. round trip of one link call (ReadFlag; ReadFloats of 18 values): median, p99
//   2. points per second written back to back (index, count, pose, 2), the link's limit
//   3. points per second streamed by RunProfileTask (one point per 5 ms tick at most)
#include <windows.h>

#include "ControllerTypes.h"
#include "MotionProfile.h"
#include "RunProfileTask.h"
#include "TestTime.h"
#include "VXCLink.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void PrintPercentiles(const char* what, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  std::printf("%-40s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, n, samples[n / 2],
              samples[std::min(n - 1, n * 99 / 100)], samples[n - 1]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const wchar_t* address = argc > 1 ? argv[1] : L"127.0.74.1";
  const int calls = argc > 2 ? _wtoi(argv[2]) : 2000;
  if (FAILED(CoInitialize(nullptr))) return 1;
  CVXCLink* link = CreateLink(LINK_TYPE_VXC_B, address);
  if (!link || FAILED(link->Connect())) {
    std::printf("no link to %ls\n", address);
    return 1;
  }
  IVXCLink* raw = link->Link();
  const int32_t file = PLATFORM_FILE_VXC_B;

  // 1. Round trips.
  std::vector<double> flagMs, floatsMs;
  for (int i = 0; i < calls; ++i) {
    VARIANT_BOOL flag;
    double start = NowMs();
    raw->ReadFlag(file, ELEM_SYNC, 0, &flag);
    flagMs.push_back(NowMs() - start);
    float tips[18];
    start = NowMs();
    link->ReadFloats(file, ELEM_TIP_JOINTS, 18, tips);
    floatsMs.push_back(NowMs() - start);
  }
  PrintPercentiles("link round trip, ReadFlag", flagMs);
  PrintPercentiles("link round trip, ReadFloats x18", floatsMs);

  // 2. Back-to-back points: the most the link carries.
  const float pose[6] = {0.01f, 0.02f, 0.03f, 1, 2, 3};
  double start = NowMs();
  int points = 0;
  while (NowMs() - start < 2000) {
    WriteOneInt(raw, file, ELEM_SAMPLE_INDEX, points);
    WriteOneInt(raw, file, ELEM_SAMPLE_COUNT, 1000000);
    link->WriteFloats(file, pose);
    WriteOneInt(raw, file, ELEM_SYNC, SYNC_NEW_POINT);
    ++points;
  }
  std::printf("%-40s %.0f points/s\n", "points written back to back",
              points * 1000.0 / (NowMs() - start));

  // 3. The streaming task against an always-ready controller.
  MotionProfile profile;
  profile.m_samples.assign(100000, ProfileSample{0.01f, 0.02f, 0.03f, 1, 2, 3});
  {
    RunProfileTask task;
    task.m_profile = &profile;
    task.m_link = link;
    task.m_controllerType = CONTROLLER_TYPE_VXC_B;
    start = NowMs();
    task.Start();
    Sleep(3000);
    task.Suspend();
    const double took = NowMs() - start;
    std::printf("%-40s %.0f points/s (%u points in %.0f ms)\n", "points streamed by RunProfileTask",
                task.m_sampleIndex * 1000.0 / took, task.m_sampleIndex, took);
    task.Stop();
  }

  link->Disconnect();
  delete link;
  CoUninitialize();
  return 0;
}
