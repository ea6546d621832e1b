// Shared set-up of the control-panel tests under Wine: the seams that the panel's
// controls call (mouse capture, Shift and Ctrl, caret blink time, the clock) under the
// test's control, the events the panel reports, and a fixture with the viewer's panel
// on a recording fake device. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "CDXEditBox.h"
#include "DXControl.h"
#include "DXDialog.h"
#include "DXDialogResourceManager.h"
#include "DXState.h"
#include "RecordingD3D.h"

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const RECT& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

struct PanelEvent {
  UINT event;
  int id;
  DXControl* control;
  void* context;
};

// What the platform seams answer and what they saw, reset for every test.
struct PanelPlatform {
  bool shiftHeld = false;
  bool ctrlHeld = false;
  UINT blinkMs = 500;
  double clockSeconds = 100.0;
  int captures = 0;
  int releases = 0;
  HWND captureWindow = nullptr;
  std::vector<PanelEvent> events;
};
extern PanelPlatform g_panel;

// The callback that records into g_panel.events.
void RecordPanelEvent(UINT event, int id, DXControl* control, void* context);

// The main window handle that the framework state holds during a test.
extern const HWND kPanelWindow;

// Puts the seams in place and clears the shared focus for the life of the object.
class PanelSeams {
 public:
  PanelSeams();
  ~PanelSeams();

 private:
  DXState m_state = {};
  DXState* m_savedState;
  ScopedSeam<SetCaptureFn> m_capture;
  ScopedSeam<ReleaseCaptureFn> m_release;
  ScopedSeam<GetKeyStateFn> m_keys;
  ScopedSeam<GetCaretBlinkTimeFn> m_blink;
  ScopedSeam<QueryPerformanceCounterFn> m_clock;
};

// The viewer's panel (three buttons and the address box at x 34, 125 wide) with the
// skin "skin.bmp" on a manager whose D3DX objects are fakes; the device is created
// only by CreateDevice.
class PanelTest : public testing::Test {
 protected:
  PanelTest();

  // Create and reset on the fake device; the log is cleared afterwards.
  void CreateDevice();

  CDXButton* Button(int id) {
    return static_cast<CDXButton*>(dialog.GetControl(id, DXCONTROL_BUTTON));
  }
  CDXEditBox* EditBox() {
    return static_cast<CDXEditBox*>(dialog.GetControl(3, DXCONTROL_EDITBOX));
  }

  // One message to the panel; mouse positions in client coordinates.
  bool Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return dialog.MsgProc(kPanelWindow, message, wParam, lParam);
  }
  bool Mouse(UINT message, int x, int y, WPARAM buttons = 0) {
    return Send(message, buttons, MAKELPARAM(x, y));
  }
  // A character as a Unicode window receives it.
  bool Char(wchar_t c) { return Send(WM_CHAR, c, 1); }
  void Type(const char* text) {
    for (; *text; ++text) Char(static_cast<unsigned char>(*text));
  }
  bool Key(UINT key, UINT message = WM_KEYDOWN) { return Send(message, key, 1); }
  // Counts the recorded events of one kind.
  int Events(UINT event) const;

  PanelSeams seams;
  CallLog log;
  FakeDevice device{&log};
  FakeD3DX d3dx{&log};
  DXDialogResourceManager manager;
  DXDialog dialog;
};
