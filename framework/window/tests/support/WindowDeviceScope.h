// WindowDeviceScope and FakeBed: the test bed of the window and device tests, their
// benchmark and any test that needs the framework's window and a device: a framework
// state with the main window, the message boxes recorded (ShownBoxes, from an empty
// record), the execution state recorded, and every plain framework value
// (ResetFrameworkGlobals) as at program start before and after; FakeBed adds the fake
// Direct3D object, its devices and the recording callbacks. Test (UI) thread only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "FakeDirect3D9.h"
#include "FrameworkStateScope.h"
#include "LifecycleFakes.h"
#include "MessageBoxes.h"
#include "PlatformSeams.h"

// The framework state of the viewer's start-up (message boxes, adapter following and
// activity on) around the given Direct3D object (null: Wine's real one), and, unless
// told otherwise, the main window made by CreateMainWindow. The destructor ends as
// Shutdown does (window, device, settings, Direct3D object), takes the quit message
// from the queue and puts every value back.
class WindowDeviceScope {
 public:
  explicit WindowDeviceScope(IDirect3D9* direct3D, bool createWindow = true);
  ~WindowDeviceScope();

  DXState& State() { return m_state.State(); }
  HWND Window() const { return g_DXState->m_hWnd; }

  std::vector<EXECUTION_STATE> executionStates;  // every SetThreadExecutionState
  std::vector<bool> applyingAtExecutionState;    // g_ApplyingSettings at each of them

  // Removes a pending WM_QUIT from the queue: true when there was one.
  bool TakeQuit();

  WindowDeviceScope(const WindowDeviceScope&) = delete;
  WindowDeviceScope& operator=(const WindowDeviceScope&) = delete;

 private:
  static EXECUTION_STATE WINAPI RecordExecutionState(EXECUTION_STATE flags);
  static WindowDeviceScope* s_current;

  FrameworkStateScope m_state;
  BoxRecorder m_boxes;
  ScopedSeam<SetThreadExecutionStateFn> m_execution;
};

// The primary monitor of the display.
HMONITOR PrimaryMonitor();

// An adapter on the primary monitor on which everything is accepted, with the display
// modes 640 x 480 to 1280 x 1024 in X8R8G8B8 and a 1280 x 1024 desktop.
FakeAdapter PrimaryCard(const std::string& description = "Card A");

// Client and outer size of a window.
SIZE ClientSize(HWND window);
SIZE OuterSize(HWND window);

// Gives the window another outer size without the window procedure's size check.
void ResizeWithoutChecks(HWND window, int width, int height);

// The fakes and the main window for one test: the Direct3D object with the given
// adapters (one PrimaryCard by default), its device maker, the recording callbacks and
// the scope, which goes first.
struct FakeBed {
  explicit FakeBed(std::vector<FakeAdapter> adapters = {PrimaryCard()})
      : direct3D(std::move(adapters)) {}
  CallLog log;
  FakeDirect3D9 direct3D;
  FakeDeviceMaker maker{&direct3D, &log};
  RecordingCallbacks callbacks{&log};
  WindowDeviceScope scope{&direct3D};
};

// WindowedDeviceSettings of adapter 0 for the main window with that back-buffer size
// (0 x 0: the client size): X8R8G8B8, D24S8, hardware vertex processing.
DeviceSettings WindowedSettings(UINT width, UINT height);
