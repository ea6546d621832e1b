// The viewer's figures on Wine's Direct3D 9 under Xvfb (viewer/bench/viewer_benchmark.sh
// runs it beside a simulated VXC-B controller on a loopback address; prints, tests
// nothing):
//   viewer_benchmark start <TavroViewer.exe> <starts>
//       from CreateProcess to the real program's window on the screen, over several starts
//   viewer_benchmark frames <controller address> <seconds>
//       the program's own start-up and frame step in this process: the time from the
//       process's creation to the first frame presented, frames per second at the
//       start-up size not connected, then connected to the controller, with the time of
//       one frame's poll (the connection query and the three reads) and its share of a
//       frame
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CDXEditBox.h"
#include "ControlEvents.h"
#include "ControllerTypes.h"
#include "DXDialog.h"
#include "DXState.h"
#include "DeviceLifecycle.h"
#include "MainWindow.h"
#include "ProgramWindows.h"
#include "Scene.h"
#include "TestTime.h"
#include "VXCLink.h"
#include "ViewerApp.h"
#include "ViewerGlobals.h"
#include "WireJoints.h"

namespace {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = size_t(std::ceil(p * double(values.size())));
  return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// ---- start to first frame ----

bool IsViewerWindow(HWND window) { return ClassOf(window) == L"Direct3DWindowClass"; }

int Start(const std::wstring& exe, int starts) {
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    const StartedProgram viewer = StartProgram(exe, IsViewerWindow);
    if (!viewer.process) {
      std::printf("cannot start the viewer (error %lu)\n", viewer.error);
      return 1;
    }
    times.push_back(viewer.shownMs);
    if (viewer.window) PostMessageW(viewer.window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    if (WaitForSingleObject(viewer.process.get(), 15000) != WAIT_OBJECT_0)
      TerminateProcess(viewer.process.get(), 1);
  }
  std::printf(
      "TavroViewer.exe start to window shown: first %.0f ms, median %.0f ms, max %.0f ms "
      "(%d starts)\n",
      times[0], Percentile(times, 0.5), Percentile(times, 1.0), starts);
  return 0;
}

// ---- frames ----

// Frames back to back for the given time, as the message loop runs them; the frame
// times in milliseconds.
std::vector<double> RunFrames(double ms) {
  std::vector<double> frames;
  const double end = NowMs() + ms;
  while (NowMs() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const double start = NowMs();
    ProcessFrame();
    frames.push_back(NowMs() - start);
  }
  return frames;
}

void PrintFrames(const char* what, const std::vector<double>& frames, double ms) {
  std::printf("%s: %.0f frames/s, frame median %.2f ms, 99th percentile %.2f ms\n", what,
              double(frames.size()) * 1000.0 / ms, Percentile(frames, 0.5),
              Percentile(frames, 0.99));
}

// Milliseconds since this process was created.
double SinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return double(ticks(now) - ticks(created)) / 10000.0;
}

int Frames(const std::wstring& address, int seconds) {
  g_DXState = new DXState();
  g_DXState->m_showMessageBoxes = 1;
  g_DXState->m_autoChangeAdapter = 1;
  g_DXState->m_active = 1;
  if (!InitApp()) return 1;
  g_DeviceCallbacks = {&OnCreateDevice, &OnResetDevice, &OnLostDevice, &OnDestroyDevice};
  InitFramework();
  CreateMainWindow();
  if (FAILED(CreateStartupDevice())) return 1;
  ProcessFrame();
  const double first = SinceProcessStart();
  const D3DSURFACE_DESC& size = g_DXState->m_backBufferDesc;
  std::printf("process start to first frame presented: %.0f ms (this program, the viewer's code)\n",
              first);
  std::printf("back buffer at start-up: %ux%u\n", size.Width, size.Height);

  const double ms = seconds * 1000.0;
  RunFrames(500);
  const std::vector<double> alone = RunFrames(ms);
  PrintFrames("not connected", alone, ms);

  // Connected as the panel connects: the model of a Browse, the address in the box.
  g_ControllerType = CONTROLLER_TYPE_VXC_B;
  char text[64] = {};
  WideCharToMultiByte(CP_ACP, 0, address.c_str(), -1, text, 63, nullptr, nullptr);
  static_cast<CDXEditBox*>(g_ControlDialog.GetControl(IDC_ADDRESS, DXCONTROL_EDITBOX))
      ->SetText(text);
  OnControlEvent(DXEVENT_CLICKED, IDC_CONNECT, nullptr, nullptr);
  if (!LinkConnected()) {
    std::printf("cannot connect to %s\n", text);
    return 1;
  }
  RunFrames(500);
  const std::vector<double> connected = RunFrames(ms);
  PrintFrames("connected", connected, ms);

  // One frame's poll alone, as the frame step makes it.
  std::vector<double> polls;
  WireJoints kept = kNeutralWireJoints;
  for (int i = 0; i < 500; ++i) {
    const double start = NowMs();
    if (LinkConnected()) PollWireJoints(g_ControllerType, &ReadLinkFloats, kept);
    polls.push_back(NowMs() - start);
  }
  const double poll = Percentile(polls, 0.5);
  std::printf(
      "the poll (connection query and three reads): median %.2f ms, 99th percentile %.2f ms,"
      " %.0f%% of the connected frame's median\n",
      poll, Percentile(polls, 0.99), 100.0 * poll / Percentile(connected, 0.5));

  g_Link->Disconnect();
  delete g_Link;
  g_Link = nullptr;
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"start" && argc == 4) return Start(argv[2], _wtoi(argv[3]));
  if (mode == L"frames" && argc == 4) return Frames(argv[2], _wtoi(argv[3]));
  std::fprintf(stderr,
               "usage: viewer_benchmark start <TavroViewer.exe> <starts>\n"
               "       viewer_benchmark frames <controller address> <seconds>\n");
  return 2;
}
