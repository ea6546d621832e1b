// The control-panel tests' seams, event record and fixture.
#include "panel_support.h"

// Holds the scripted answers and recorded calls that stand in for Windows while a panel test runs.
// PanelSeams resets this shared record and swaps in the functions below, the controls then read
// from it and write to it, and the tests inspect it. PanelTest builds the panel without a device,
// which CreateDevice adds when a test needs one.
PanelPlatform g_panel;
const HWND kPanelWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4242));

void RecordPanelEvent(UINT event, int id, DXControl* control, void* context) {
  g_panel.events.push_back({event, id, control, context});
}

namespace {

HWND WINAPI RecordSetCapture(HWND window) {
  ++g_panel.captures;
  g_panel.captureWindow = window;
  return nullptr;
}

BOOL WINAPI RecordReleaseCapture() {
  ++g_panel.releases;
  return TRUE;
}

SHORT WINAPI ScriptedKeyState(int key) {
  const bool held =
      (key == VK_SHIFT && g_panel.shiftHeld) || (key == VK_CONTROL && g_panel.ctrlHeld);
  // GetKeyState reports a held key in the high bit, which makes the SHORT negative.
  return held ? static_cast<SHORT>(0x8000) : 0;
}

UINT WINAPI ScriptedBlinkTime() { return g_panel.blinkMs; }

BOOL WINAPI ScriptedCounter(LARGE_INTEGER* count) {
  LARGE_INTEGER frequency;
  // Uses the real frequency, so that a caller dividing the count by it gets clockSeconds back: at
  // 10,000,000 ticks a second, 100 seconds become 1,000,000,000 ticks.
  QueryPerformanceFrequency(&frequency);
  count->QuadPart =
      static_cast<LONGLONG>(g_panel.clockSeconds * static_cast<double>(frequency.QuadPart));
  return TRUE;
}

}  // namespace

PanelSeams::PanelSeams()
    : m_savedState(g_DXState),
      m_capture(g_setCapture, &RecordSetCapture),
      m_release(g_releaseCapture, &RecordReleaseCapture),
      m_keys(g_getKeyState, &ScriptedKeyState),
      m_blink(g_getCaretBlinkTime, &ScriptedBlinkTime),
      m_clock(g_queryPerformanceCounter, &ScriptedCounter) {
  g_panel = PanelPlatform{};
  m_state.m_hWnd = kPanelWindow;
  g_DXState = &m_state;
  DXDialog::s_focusControl = nullptr;
}

PanelSeams::~PanelSeams() {
  DXDialog::s_focusControl = nullptr;
  // The destructor body runs before the members are destroyed, so the global stops pointing at
  // m_state while that object still exists.
  g_DXState = m_savedState;
}

PanelTest::PanelTest() {
  dialog.m_manager = &manager;
  manager.RegisterDialog(&dialog);
  dialog.SetTexture(0, "skin.bmp");
  dialog.InitDefaultElements();
  dialog.SetCallback(&RecordPanelEvent, nullptr);
  // Buttons 1, 2 and 4 and the edit box 3 at x 34, 125 wide, as a panel of the viewer's.
  dialog.AddButton(1, "Toggle full screen", 34, 10, 125, 22, 0, false);
  dialog.AddButton(2, "Connect to VXC", 34, 34, 125, 22, 0, false);
  dialog.AddEditBox(3, "", 34, 68, 125, 32, false);
  dialog.AddButton(4, "Browse ...", 34, 104, 125, 22, 0, false);
}

void PanelTest::CreateDevice() {
  EXPECT_EQ(S_OK, manager.OnD3D9CreateDevice(&device));
  EXPECT_EQ(S_OK, manager.OnD3D9ResetDevice());
  // Tests then see just the calls they cause themselves.
  log.Clear();
}

int PanelTest::Events(UINT event) const {
  int count = 0;
  for (const PanelEvent& e : g_panel.events) count += e.event == event;
  return count;
}
