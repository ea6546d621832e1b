// OnControlEvent with a fake link server behind the link creation, the selection
// dialog replaced by a scripted answer, and the viewer's panel as InitApp lays it out:
// Connect before any Browse, Browse to each kind of controller, OK without a row,
// Cancel and a dialog that cannot be shown, reconnecting, a refused connection, the
// address box's own events, and the full-screen toggle on a fake device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDXEditBox.h"
#include "ControlEvents.h"
#include "ControllerTypes.h"
#include "DXDialog.h"
#include "DeviceLifecycle.h"
#include "FakeLink.h"
#include "MessageBoxes.h"
#include "PlatformSeams.h"
#include "VXCLink.h"
#include "ViewerGlobals.h"
#include "WindowDeviceScope.h"

namespace {

// Drives OnControlEvent against the viewer's real globals and panel object, with link creation and
// the selection dialog replaced. A test scripts g_selection or the fake link, presses a control,
// then checks the globals, the recorded factory and link calls and the message boxes shown.
// Because g_Link, the controller type, the address and the panel outlive a test, the fixture
// resets them around each one.
const wchar_t kNoLink[] = L"Unable to create VXC Link.";
const wchar_t kNoConnection[] = L"Unable to establish VXC Link connection.";

// The selection dialog's answer for the next Browse, and the owner it was given.
struct Selection {
  // Cancel is the default, so a Browse that nobody scripted picks no controller.
  INT_PTR result = IDCANCEL;
  ControllerSelection chosen;
  HWND owner = nullptr;
  int runs = 0;
};
Selection g_selection;

// Writes the selection only for IDOK. With another result the scripted address never reaches the
// caller, whose selection stays as it was.
INT_PTR ScriptedSelection(HWND owner, ControllerSelection* selection) {
  g_selection.owner = owner;
  ++g_selection.runs;
  if (g_selection.result == IDOK) *selection = g_selection.chosen;
  return g_selection.result;
}

// The creation seam takes a plain function, which cannot capture the fixture, so SetUp publishes
// the current test's factory here.
FakeLinkFactory* g_factory = nullptr;

// Ignores the class id and context; the requested interface id alone decides what the factory
// hands out.
HRESULT WINAPI CreateFactory(REFCLSID, LPUNKNOWN, DWORD, REFIID iid, LPVOID* object) {
  return g_factory->QueryInterface(iid, object);
}

class ControlEvents : public ::testing::Test {
 protected:
  // Only the address box is added, since its text is read and written. The buttons need no control
  // here because Press passes their id straight to OnControlEvent.
  void SetUp() override {
    g_factory = &m_factory;
    g_selection = Selection();
    g_ControlDialog.RemoveAllControls();
    g_ControlDialog.AddEditBox(IDC_ADDRESS, "", 34, 68, 125, 32, false);
  }
  // The link is deleted here rather than later because TearDown runs before the fixture's members
  // are destroyed, so the fake link is still alive when its holder lets go.
  void TearDown() override {
    delete g_Link;
    g_Link = nullptr;
    g_ControllerType = CONTROLLER_TYPE_UNKNOWN;
    g_ControllerAddress.clear();
    g_ControlDialog.RemoveAllControls();
  }

  CDXEditBox* Box() {
    return static_cast<CDXEditBox*>(g_ControlDialog.GetControl(IDC_ADDRESS, DXCONTROL_EDITBOX));
  }
  void Press(int id, UINT event = DXEVENT_CLICKED) {
    OnControlEvent(
        event, id,
        g_ControlDialog.GetControl(id, id == IDC_ADDRESS ? DXCONTROL_EDITBOX : DXCONTROL_BUTTON),
        nullptr);
  }
  void Browse(INT_PTR result, const wchar_t* address = L"", int32_t linkType = 0) {
    g_selection.result = result;
    g_selection.chosen = {address, linkType};
    Press(IDC_BROWSE);
  }

  // Order matters: m_factory takes the address of m_link, and members are destroyed in reverse, so
  // both seams go before the fakes they lead to.
  FakeLink m_link;
  FakeLinkFactory m_factory{&m_link};
  BoxRecorder m_boxes;
  ScopedSeam<CoCreateInstanceFn> m_coCreate{g_coCreateInstance, &CreateFactory};
  ScopedSeam<SelectControllerFn> m_select{g_selectController, &ScriptedSelection};
};

// With the type still unknown, Connect gives up before it asks the factory for anything, yet it
// has already stored the box's text.
TEST_F(ControlEvents, ConnectBeforeAnyBrowseCreatesNoLink) {
  Box()->SetText("10.213.1.11");
  Press(IDC_CONNECT);
  EXPECT_EQ(g_Link, nullptr);
  EXPECT_TRUE(m_factory.Calls().empty());
  ASSERT_EQ(ShownBoxes().size(), 1u);
  EXPECT_EQ(ShownBoxes()[0].text, kNoLink);
  EXPECT_EQ(ShownBoxes()[0].caption, L"Tavro Viewer");
  EXPECT_EQ(ShownBoxes()[0].type, UINT(MB_ICONWARNING));
  EXPECT_EQ(g_ControllerAddress, L"10.213.1.11") << "the address is taken all the same";
}

// The cases run in sequence and share g_Link: each Browse finds the link the previous case left.
// The last case therefore also shows that the old link is dropped even when no new one can be
// made.
TEST_F(ControlEvents, BrowseSetsTheTypeFillsTheBoxAndConnects) {
  DXState state = {};
  // An arbitrary value that is only compared with the owner received, never used as a window.
  state.m_hWnd = reinterpret_cast<HWND>(0x1234);
  g_DXState = &state;
  const struct {
    const char* name;
    int32_t typeBefore;
    const wchar_t* address;
    int32_t linkType;
    int32_t typeAfter;
    LONG linkTypeUsed;  // -1: no link made
    const char* box;
  } cases[] = {
      {"a VXC-B controller", CONTROLLER_TYPE_UNKNOWN, L"10.213.1.11", LINK_TYPE_VXC_B,
       CONTROLLER_TYPE_VXC_B, LINK_TYPE_VXC_B, "10.213.1.11"},
      {"a VXC-A controller", CONTROLLER_TYPE_VXC_B, L"10.213.1.12", LINK_TYPE_VXC_A,
       CONTROLLER_TYPE_VXC_A, LINK_TYPE_VXC_A, "10.213.1.12"},
      {"OK without a row keeps the type and connects to no address", CONTROLLER_TYPE_VXC_B, L"", 0,
       CONTROLLER_TYPE_VXC_B, LINK_TYPE_VXC_B, ""},
      {"an unknown link type keeps the type", CONTROLLER_TYPE_VXC_A, L"10.0.0.9", 7,
       CONTROLLER_TYPE_VXC_A, LINK_TYPE_VXC_A, "10.0.0.9"},
      {"an unknown link type before any known one: no link", CONTROLLER_TYPE_UNKNOWN, L"10.0.0.9",
       7, CONTROLLER_TYPE_UNKNOWN, -1, "10.0.0.9"},
  };
  for (const auto& c : cases) {
    // Clearing both recorders lets the counts below apply to this case alone; the link itself is
    // deliberately not reset.
    ClearShownBoxes();
    m_factory.Clear();
    g_ControllerType = c.typeBefore;
    Browse(IDOK, c.address, c.linkType);
    EXPECT_EQ(g_selection.owner, state.m_hWnd) << c.name << ": the dialog is owned by the window";
    EXPECT_EQ(g_ControllerType, c.typeAfter) << c.name;
    EXPECT_STREQ(Box()->GetText(), c.box) << c.name;
    EXPECT_EQ(g_ControllerAddress, c.address) << c.name;
    if (c.linkTypeUsed < 0) {
      EXPECT_EQ(g_Link, nullptr) << c.name;
      EXPECT_EQ(ShownBoxTexts(), std::vector<std::wstring>{kNoLink}) << c.name;
      continue;
    }
    ASSERT_EQ(m_factory.Calls().size(), 1u) << c.name;
    EXPECT_EQ(m_factory.Calls()[0].linkType, c.linkTypeUsed) << c.name;
    EXPECT_EQ(m_factory.Calls()[0].address, c.address) << c.name;
    ASSERT_NE(g_Link, nullptr) << c.name;
    EXPECT_TRUE(g_Link->IsConnected()) << c.name;
    EXPECT_TRUE(ShownBoxes().empty()) << c.name;
  }
  // The state is a local of this test, so the global must not keep pointing at it.
  g_DXState = nullptr;
}

TEST_F(ControlEvents, CancelOrNoDialogChangesNothing) {
  g_ControllerType = CONTROLLER_TYPE_VXC_B;
  Box()->SetText("10.213.1.11");
  Press(IDC_CONNECT);
  ASSERT_NE(g_Link, nullptr);
  CVXCLink* link = g_Link;
  // Forgets the calls of the first Connect, so a Disconnect counted below can only come from
  // Browse.
  m_link.ClearCalls();
  m_factory.Clear();
  // -1 is what the Win32 dialog functions return when a dialog cannot be created.
  for (INT_PTR result : {INT_PTR(IDCANCEL), INT_PTR(-1)}) {
    Browse(result, L"10.213.1.12", LINK_TYPE_VXC_A);
    EXPECT_EQ(g_Link, link) << result;
    EXPECT_TRUE(g_Link->IsConnected()) << result;
    EXPECT_EQ(m_link.CallsOf("Disconnect"), 0) << result;
    EXPECT_EQ(g_ControllerType, CONTROLLER_TYPE_VXC_B) << result;
    EXPECT_STREQ(Box()->GetText(), "10.213.1.11") << result;
    EXPECT_TRUE(m_factory.Calls().empty()) << result;
  }
  // Shows that the dialog was asked both times, so the unchanged state is not the result of a
  // Browse that did nothing.
  EXPECT_EQ(g_selection.runs, 2);
  EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(ControlEvents, ConnectingAgainDropsTheLinkFirst) {
  g_ControllerType = CONTROLLER_TYPE_VXC_B;
  Box()->SetText("10.213.1.11");
  Press(IDC_CONNECT);
  ASSERT_NE(g_Link, nullptr);
  // Taken as a baseline with one link in place, so the later comparison does not depend on how
  // many references the fake starts with.
  const LONG oneHolder = m_link.RefCount();
  m_link.ClearCalls();

  Box()->SetText("10.213.1.13");  // an address typed after the Browse
  Press(IDC_CONNECT);
  const std::vector<LinkCall> calls = m_link.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].method, "Disconnect");
  EXPECT_EQ(calls[1].method, "Connect");
  EXPECT_EQ(m_link.RefCount(), oneHolder) << "one holder at a time";
  EXPECT_EQ(m_factory.Calls().back().address, L"10.213.1.13");
  EXPECT_EQ(m_factory.Calls().back().linkType, LINK_TYPE_VXC_B);
}

// Creating the link succeeds and only its connection fails, so g_Link can be non-null without a
// connection. Code that needs a live controller must ask LinkConnected, not just test the pointer.
TEST_F(ControlEvents, ARefusedConnectionKeepsTheHolder) {
  g_ControllerType = CONTROLLER_TYPE_VXC_A;
  m_link.SetConnectResult(E_FAIL);
  Press(IDC_CONNECT);
  ASSERT_NE(g_Link, nullptr);
  EXPECT_FALSE(g_Link->IsConnected());
  EXPECT_EQ(ShownBoxTexts(), std::vector<std::wstring>{kNoConnection});
  EXPECT_EQ(ShownBoxes()[0].caption, L"Tavro Viewer");
}

TEST_F(ControlEvents, TheAddressBoxsEventsDoNothing) {
  // A known type and a filled box would let a Connect succeed, so the missing link shows that none
  // was attempted.
  g_ControllerType = CONTROLLER_TYPE_VXC_B;
  Box()->SetText("10.213.1.11");
  for (UINT event : {UINT(DXEVENT_EDIT_ENTER), UINT(DXEVENT_EDIT_CHANGE)})
    Press(IDC_ADDRESS, event);
  OnControlEvent(DXEVENT_CLICKED, 99, nullptr, nullptr);
  EXPECT_EQ(g_Link, nullptr);
  EXPECT_TRUE(m_factory.Calls().empty());
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(g_selection.runs, 0);
}

// Runs without the panel fixture: the handler gets a null control and acts on the id alone.
// Starting windowed, the first press leaves that mode and the second returns to it.
TEST(ControlEventsFullScreen, TheToggleSwitchesTheDevice) {
  FakeBed bed;
  ASSERT_EQ(CreateStartupDevice(), S_OK);
  ASSERT_TRUE(IsWindowedMode());
  OnControlEvent(DXEVENT_CLICKED, IDC_TOGGLE_FULL_SCREEN, nullptr, nullptr);
  EXPECT_FALSE(IsWindowedMode());
  OnControlEvent(DXEVENT_CLICKED, IDC_TOGGLE_FULL_SCREEN, nullptr, nullptr);
  EXPECT_TRUE(IsWindowedMode());
}

}  // namespace
