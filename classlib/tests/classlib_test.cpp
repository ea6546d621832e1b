// Tests of our class-library layer (ClassLibrary.h) on real windows under Wine:
// message routing through the maps, modal dialogs with Enter and Escape, data
// exchange in both directions, combo boxes from the initialisation data, the
// settings in the registry, names and message boxes, run-time classes and CString.
#include "ClassLibrary.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib_test_ids.h"

namespace {

// ---------------------------------------------------------------------------------
// Helpers

// A plain top-level window whose own procedure records what reaches it, so a test
// sees which messages the layer passed on (Default) and which it kept.
struct RecordingWindow {
  // Shared by the static window procedure and the tests. It does not tell windows apart, so a test
  // clears it before the step it checks.
  static std::vector<UINT>& Seen() {
    static std::vector<UINT> seen;
    return seen;
  }
  static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Seen().push_back(message);
    // DefWindowProcW answers 0 to such a message, so 77 proves that the window's own answer comes
    // back through AfxWndProc unchanged.
    if (message == WM_USER + 50) return 77;
    return DefWindowProcW(hWnd, message, wParam, lParam);
  }
  static HWND Create() {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW cls = {};
      cls.lpfnWndProc = &Proc;
      cls.hInstance = GetModuleHandleW(nullptr);
      cls.lpszClassName = L"TavroRecordingWindow";
      RegisterClassW(&cls);
      registered = true;
    }
    // Cleared before CreateWindowExW, so the creation messages are in the list; a test that wants
    // it empty must clear it again after attaching.
    Seen().clear();
    return CreateWindowExW(0, L"TavroRecordingWindow", L"rec", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
};

bool Saw(UINT message) {
  for (UINT m : RecordingWindow::Seen())
    if (m == message) return true;
  return false;
}

// Records message boxes instead of showing them.
// ---------------------------------------------------------------------------------
// Message routing

class CRoutedBase : public CWnd {
 public:
  std::vector<std::string> calls;

 protected:
  afx_msg void OnBaseOnly() { calls.push_back("base-only"); }
  afx_msg void OnShared() { calls.push_back("base-shared"); }
  DECLARE_MESSAGE_MAP()
};

// Id 40 has an entry here alone, while 41 has one here and in the derived map: one case of
// inheriting a handler and one of hiding it.
BEGIN_MESSAGE_MAP(CRoutedBase, CWnd)
  ON_BN_CLICKED(40, &CRoutedBase::OnBaseOnly)
  ON_BN_CLICKED(41, &CRoutedBase::OnShared)
END_MESSAGE_MAP()

class CRouted : public CRoutedBase {
  DECLARE_DYNAMIC(CRouted)
 public:
  UINT lastId = 0;
  LPARAM lastSysParam = 0;

 protected:
  afx_msg void OnClick17() { calls.push_back("click17"); }
  afx_msg void OnCommand18() { calls.push_back("command18"); }
  afx_msg void OnShared() { calls.push_back("derived-shared"); }
  afx_msg void OnInsert(UINT id) {
    calls.push_back("insert");
    lastId = id;
  }
  afx_msg void OnDelete(UINT id) {
    calls.push_back("delete");
    lastId = id;
  }
  afx_msg void OnDblClk(NMHDR* header, LRESULT* result) {
    calls.push_back("dblclk");
    lastId = static_cast<UINT>(header->idFrom);
    *result = 5;
  }
  afx_msg LRESULT OnDeviceMessage(WPARAM wParam, LPARAM lParam) {
    calls.push_back("message");
    return 1;
  }
  afx_msg void OnSysCommand(UINT id, LPARAM lParam) {
    calls.push_back("syscommand");
    lastId = id;
    lastSysParam = lParam;
    // SC_KEYMENU stops here, so the window's own procedure does not see it; other commands go on
    // to the inherited handler, which the test expects to reach that procedure.
    if (id != SC_KEYMENU) CRoutedBase::OnSysCommand(id, lParam);  // the default
  }
  void PostNcDestroy() override { calls.push_back("post-nc-destroy"); }
  DECLARE_MESSAGE_MAP()
};

// CWnd is named as the base although CRoutedBase lies between: that class declares no run-time
// information, so the class chain steps from CRouted straight to CWnd. The message map below must
// still name CRoutedBase, or the entry for id 40 would be lost.
IMPLEMENT_DYNAMIC(CRouted, CWnd)

BEGIN_MESSAGE_MAP(CRouted, CRoutedBase)
  ON_WM_SYSCOMMAND()
  ON_BN_CLICKED(17, &CRouted::OnClick17)
  ON_COMMAND(18, &CRouted::OnCommand18)
  ON_BN_CLICKED(41, &CRouted::OnShared)
  ON_COMMAND_RANGE(3401, 3415, &CRouted::OnInsert)
  ON_CONTROL_RANGE(BN_CLICKED, 3501, 3515, &CRouted::OnDelete)
  ON_NOTIFY(NM_DBLCLK, 1000, &CRouted::OnDblClk)
  ON_MESSAGE(WM_USER + 3, &CRouted::OnDeviceMessage)
END_MESSAGE_MAP()

struct RouteCase {
  const char* name;
  UINT message;
  // For WM_COMMAND the low word is the id and the high word the notification code. BN_CLICKED is
  // 0, the same code a menu command carries.
  WPARAM wParam;
  UINT notifyCode;      // WM_NOTIFY: code of the header (lParam)
  UINT notifyFrom;      // WM_NOTIFY: idFrom
  const char* handler;  // "" when the message must reach the window's own procedure
  UINT id;              // the id the handler saw
  LRESULT result;       // returned by SendMessage (when handled)
};

TEST(MessageMap, RoutesEachMessageToItsEntryOrToTheWindowsProcedure) {
  // EntryMatches compares both id and code. Id 17 with BN_DOUBLECLICKED fails on the code; 3400
  // and 3416 fail on 3401 <= id <= 3415; 3405 lies inside that range, but EN_CHANGE is not 0. Id
  // 41 stops at the derived map because the search returns at its first match, and id 40 falls
  // through to the base map.
  const RouteCase cases[] = {
      {"click of a single button", WM_COMMAND, MAKEWPARAM(17, BN_CLICKED), 0, 0, "click17", 0, 0},
      {"command from a menu or Enter", WM_COMMAND, MAKEWPARAM(18, 0), 0, 0, "command18", 0, 0},
      {"other notification of a clicked id", WM_COMMAND, MAKEWPARAM(17, BN_DOUBLECLICKED), 0, 0, "",
       0, 0},
      {"command range, first id", WM_COMMAND, MAKEWPARAM(3401, 0), 0, 0, "insert", 3401, 0},
      {"command range, last id", WM_COMMAND, MAKEWPARAM(3415, 0), 0, 0, "insert", 3415, 0},
      {"just below the range", WM_COMMAND, MAKEWPARAM(3400, 0), 0, 0, "", 0, 0},
      {"just above the range", WM_COMMAND, MAKEWPARAM(3416, 0), 0, 0, "", 0, 0},
      {"edit change in a command range", WM_COMMAND, MAKEWPARAM(3405, EN_CHANGE), 0, 0, "", 0, 0},
      {"control range, middle id", WM_COMMAND, MAKEWPARAM(3508, BN_CLICKED), 0, 0, "delete", 3508,
       0},
      {"control range, last id", WM_COMMAND, MAKEWPARAM(3515, BN_CLICKED), 0, 0, "delete", 3515, 0},
      {"entry only in the base map", WM_COMMAND, MAKEWPARAM(40, BN_CLICKED), 0, 0, "base-only", 0,
       0},
      {"derived entry hides the base one", WM_COMMAND, MAKEWPARAM(41, BN_CLICKED), 0, 0,
       "derived-shared", 0, 0},
      {"double-click notification", WM_NOTIFY, 0, NM_DBLCLK, 1000, "dblclk", 1000, 5},
      {"other notification of that control", WM_NOTIFY, 0, NM_CLICK, 1000, "", 0, 0},
      {"double-click from another control", WM_NOTIFY, 0, NM_DBLCLK, 1001, "", 0, 0},
      {"registered message", WM_USER + 3, 0, 0, 0, "message", 0, 1},
      {"unregistered message", WM_USER + 50, 0, 0, 0, "", 0, 77},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hWnd = RecordingWindow::Create();
    CRouted wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hWnd));
    // Drops the creation messages, so Saw reports just what the next SendMessageW brought.
    RecordingWindow::Seen().clear();

    NMHDR header = {hWnd, c.notifyFrom, c.notifyCode};
    LPARAM lParam = c.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(&header) : 0;
    LRESULT result = SendMessageW(hWnd, c.message, c.wParam, lParam);

    if (*c.handler) {
      ASSERT_EQ(wnd.calls.size(), 1u);
      EXPECT_EQ(wnd.calls[0], c.handler);
      if (c.id) {
        EXPECT_EQ(wnd.lastId, c.id);
      }
      EXPECT_EQ(result, c.result);
      EXPECT_FALSE(Saw(c.message)) << "a handled message must not reach the window procedure";
    } else {
      // The streamed calls[0] is evaluated on failure alone, when the list has an element.
      EXPECT_TRUE(wnd.calls.empty()) << wnd.calls[0];
      EXPECT_TRUE(Saw(c.message)) << "an unhandled message goes to the window procedure";
      EXPECT_EQ(result, c.result);
    }
    // Destroyed while wnd still exists: WM_NCDESTROY detaches the object, so its destructor then
    // finds no window to destroy.
    DestroyWindow(hWnd);
  }
}

TEST(MessageMap, BaseHandlerPassesTheCurrentMessageOnWithItsArguments) {
  HWND hWnd = RecordingWindow::Create();
  CRouted wnd;
  ASSERT_TRUE(wnd.SubclassWindow(hWnd));

  // SC_KEYMENU is kept by the handler; SC_MINIMIZE goes to the default handling.
  SendMessageW(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0x41);
  EXPECT_FALSE(Saw(WM_SYSCOMMAND));
  EXPECT_EQ(wnd.lastSysParam, 0x41);
  SendMessageW(hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(Saw(WM_SYSCOMMAND));
  EXPECT_TRUE(IsIconic(hWnd));
  DestroyWindow(hWnd);
}

TEST(MessageMap, DestroyedWindowLeavesItsObject) {
  HWND hWnd = RecordingWindow::Create();
  CRouted wnd;
  ASSERT_TRUE(wnd.SubclassWindow(hWnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), &wnd);
  EXPECT_EQ(CWnd::FromHandle(hWnd), &wnd);
  // The temporary object is refused because FromHandlePermanent already finds wnd. It stays
  // without a window, so its destructor leaves this one alone.
  EXPECT_FALSE(CRouted().SubclassWindow(hWnd)) << "a window has one object";

  DestroyWindow(hWnd);
  // DestroyWindow returns after WM_NCDESTROY has passed through AfxWndProc, which puts the old
  // procedure back, removes the map entry and then calls PostNcDestroy.
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
  ASSERT_FALSE(wnd.calls.empty());
  EXPECT_EQ(wnd.calls.back(), "post-nc-destroy");
}

// FromHandle makes a wrapper on the first call and hands out the same pointer afterwards. The
// temporary map owns it, so callers must not delete it, and it does not count as the window's
// object: FromHandlePermanent still finds none.
TEST(MessageMap, UnownedWindowsGetOneTemporaryWrapperEach) {
  HWND hWnd = RecordingWindow::Create();
  CWnd* first = CWnd::FromHandle(hWnd);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_hWnd, hWnd);
  EXPECT_EQ(CWnd::FromHandle(hWnd), first);
  EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  DestroyWindow(hWnd);
}

// ---------------------------------------------------------------------------------
// Run-time classes

TEST(RuntimeClass, IsKindOfFollowsTheBaseChain) {
  CRouted routed;
  CListCtrl list;
  CDialogEx dialog(IDD_TEST);
  struct Case {
    const char* name;
    const CObject* object;
    const CRuntimeClass* cls;
    bool expected;
  } cases[] = {
      {"own class", &routed, RUNTIME_CLASS(CRouted), true},
      {"skips a class without run-time information", &routed, RUNTIME_CLASS(CWnd), true},
      {"root", &routed, RUNTIME_CLASS(CObject), true},
      {"list is a window", &list, RUNTIME_CLASS(CWnd), true},
      {"list is no dialog", &list, RUNTIME_CLASS(CDialog), false},
      {"extended dialog is a dialog", &dialog, RUNTIME_CLASS(CDialog), true},
      {"window is no list", &routed, RUNTIME_CLASS(CListCtrl), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->IsKindOf(c.cls) != FALSE, c.expected) << c.name;
  EXPECT_STREQ(routed.GetRuntimeClass()->m_lpszClassName, "CRouted");
}

// ---------------------------------------------------------------------------------
// Modal dialogs: Enter, Escape, the close box, data exchange and the initialisation
// data. The dialog runs a script once it is initialised; a timer ends it with -2 if
// the script fails to end it, so no test can hang.

class CListWithMap : public CListCtrl {
 public:
  int received = 0;

 protected:
  afx_msg LRESULT OnPing(WPARAM, LPARAM) {
    ++received;
    return 9;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListWithMap, CListCtrl)
  ON_MESSAGE(WM_USER + 7, &CListWithMap::OnPing)
END_MESSAGE_MAP()

constexpr UINT_PTR kWatchdogTimer = 99;
constexpr UINT WM_RUN_SCRIPT = WM_APP + 1;

// DoModal blocks until the dialog ends, so the tests act from inside it: OnInitDialog notes the
// owner and the combo contents, starts the watchdog and posts WM_RUN_SCRIPT, whose handler calls
// script once the modal loop takes the message. A script has to end the dialog itself, directly or
// through posted input. Counters and members stay readable after DoModal, because the object
// outlives its window.
class CScriptedDialog : public CDialogEx {
 public:
  explicit CScriptedDialog(CWnd* parent = nullptr) : CDialogEx(IDD_TEST, parent) {}

  std::function<void(CScriptedDialog&)> script;  // posted after the initialisation
  CString m_text;
  CListWithMap m_list;
  int okCount = 0, cancelCount = 0, rangeClicks = 0;
  UINT lastRangeId = 0;
  HWND ownerAtInit = nullptr;
  // Copied during initialisation, since the combo boxes are gone by the time DoModal returns.
  // Index 0 is IDC_TEST_COMBO and 1 is IDC_TEST_COMBO2.
  std::vector<CString> comboItems[2];
  int comboSelection[2] = {};

 protected:
  // Runs in both directions, as pDX tells: DDX_Text copies between box and member, while
  // DDX_Control attaches m_list on the first exchange and returns at once on later ones.
  void DoDataExchange(CDataExchange* pDX) override {
    CDialogEx::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEST_EDIT, m_text);
    DDX_Control(pDX, IDC_TEST_LIST, m_list);
  }
  BOOL OnInitDialog() override {
    // Has to come first: the base fills the combo boxes from the template's data and runs
    // UpdateData(FALSE), which the readings below and the scripts rely on.
    CDialogEx::OnInitDialog();
    ownerAtInit = ::GetWindow(m_hWnd, GW_OWNER);
    for (int box = 0; box < 2; ++box) {
      auto* combo =
          static_cast<CComboBox*>(GetDlgItem(box == 0 ? IDC_TEST_COMBO : IDC_TEST_COMBO2));
      for (int i = 0; i < combo->GetCount(); ++i) {
        CString item;
        combo->GetLBText(i, item);
        comboItems[box].push_back(item);
      }
      comboSelection[box] = combo->GetCurSel();
    }
    SetTimer(m_hWnd, kWatchdogTimer, 5000, nullptr);
    // Posted rather than called, so the script runs from the modal loop with initialisation
    // complete.
    PostMessage(WM_RUN_SCRIPT);
    return TRUE;
  }
  // CDialog's map entry names &CDialog::OnOK, and a call through that member pointer is virtual,
  // so it lands here without an entry in this class's map. The base then saves the controls and
  // ends the dialog.
  void OnOK() override {
    ++okCount;
    CDialogEx::OnOK();
  }
  void OnCancel() override {
    ++cancelCount;
    CDialogEx::OnCancel();
  }
  afx_msg void OnRange(UINT id) {
    ++rangeClicks;
    lastRangeId = id;
  }
  afx_msg LRESULT OnRunScript(WPARAM, LPARAM) {
    if (script) script(*this);
    return 0;
  }
  afx_msg LRESULT OnTimerMessage(WPARAM id, LPARAM) {
    // -2 differs from the results the tests expect and from the -1 of a missing template, so a
    // stuck script shows up as a failed comparison.
    if (id == kWatchdogTimer) EndDialog(-2);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScriptedDialog, CDialogEx)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_TEST_RANGE_FIRST, IDC_TEST_RANGE_LAST, &CScriptedDialog::OnRange)
  ON_MESSAGE(WM_RUN_SCRIPT, &CScriptedDialog::OnRunScript)
  ON_MESSAGE(WM_TIMER, &CScriptedDialog::OnTimerMessage)
END_MESSAGE_MAP()

// A key as the user types it: the control gets the focus as by tabbing (so a push
// button becomes the default one), and the key is posted to it, so that the
// dialog's modal loop translates it.
void PressKey(HWND dialog, int controlId, WPARAM key) {
  HWND control = GetDlgItem(dialog, controlId);
  // With lParam TRUE, wParam is the handle of the control to focus. WM_NEXTDLGCTL also updates the
  // default button, which a bare SetFocus would not, and Enter depends on it.
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  PostMessageW(control, WM_KEYDOWN, key, 1);
  PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

TEST(ModalDialog, EnterEscapeAndTheCloseBoxEndItAsUsual) {
  struct Case {
    const char* name;
    std::function<void(CScriptedDialog&)> act;
    INT_PTR result;
    int ok, cancel, rangeClicks;
    const wchar_t* member;  // m_text afterwards
  } cases[] = {
      {"Enter in the edit box is OK and saves the controls",
       [](CScriptedDialog& d) {
         // The text differs from the starting value, so m_text shows whether UpdateData(TRUE) ran:
         // OnOK runs it, OnCancel does not.
         d.SetDlgItemText(IDC_TEST_EDIT, L"typed");
         PressKey(d.m_hWnd, IDC_TEST_EDIT, VK_RETURN);
       },
       IDOK, 1, 0, 0, L"typed"},
      {"Escape is Cancel and saves nothing",
       [](CScriptedDialog& d) {
         d.SetDlgItemText(IDC_TEST_EDIT, L"typed");
         PressKey(d.m_hWnd, IDC_TEST_EDIT, VK_ESCAPE);
       },
       IDCANCEL, 0, 1, 0, L"start"},
      {"the close box is Cancel",
       [](CScriptedDialog& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL, 0, 1, 0,
       L"start"},
      {"Enter on a focused push button clicks that button",
       [](CScriptedDialog& d) {
         PressKey(d.m_hWnd, 1011, VK_RETURN);
         // Queued behind the key messages, so the click is counted before this ends the dialog;
         // the button's own handler does not close it.
         d.PostMessage(WM_COMMAND, IDCANCEL);
       },
       IDCANCEL, 0, 1, 1, L"start"},
      {"EndDialog with a value of its own", [](CScriptedDialog& d) { d.EndDialog(42); }, 42, 0, 0,
       0, L"start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptedDialog dialog;
    dialog.m_text = L"start";
    CString shownAtStart;
    dialog.script = [&](CScriptedDialog& d) {
      // Read before act, which may overwrite the box. The captured references stay valid because
      // DoModal returns within this loop pass.
      d.GetDlgItemText(IDC_TEST_EDIT, shownAtStart);
      c.act(d);
    };
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(shownAtStart, L"start") << "UpdateData(FALSE) fills the box at the start";
    EXPECT_EQ(dialog.okCount, c.ok);
    EXPECT_EQ(dialog.cancelCount, c.cancel);
    EXPECT_EQ(dialog.rangeClicks, c.rangeClicks);
    if (c.rangeClicks) {
      EXPECT_EQ(dialog.lastRangeId, 1011u);
    }
    EXPECT_EQ(dialog.m_text, c.member);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
  }
}

// OnInitDialog has run the first exchange, so m_list is bound when the script starts.
// UpdateData(TRUE) then copies box to member and UpdateData(FALSE) member to box; neither binds
// the list again, because DDX_Control returns when the control already has a handle. The final
// message goes through AfxWndProc to OnPing, whose 9 comes back.
TEST(ModalDialog, DataExchangeRunsBothWaysAndBindsControlsOnce) {
  CScriptedDialog dialog;
  CString afterSave, boxAfterLoad;
  LRESULT ping = 0;
  HWND listAfterFirst = nullptr, listAfterSecond = nullptr;
  dialog.script = [&](CScriptedDialog& d) {
    listAfterFirst = d.m_list.m_hWnd;
    d.SetDlgItemText(IDC_TEST_EDIT, L"from the box");
    d.UpdateData(TRUE);
    afterSave = d.m_text;
    d.m_text = L"from the member";
    d.UpdateData(FALSE);
    d.GetDlgItemText(IDC_TEST_EDIT, boxAfterLoad);
    listAfterSecond = d.m_list.m_hWnd;
    ping = ::SendMessageW(d.m_list.m_hWnd, WM_USER + 7, 0, 0);
    d.EndDialog(IDCANCEL);
  };
  ASSERT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(afterSave, L"from the box");
  EXPECT_EQ(boxAfterLoad, L"from the member");
  EXPECT_NE(listAfterFirst, nullptr);
  EXPECT_EQ(listAfterSecond, listAfterFirst);
  EXPECT_EQ(ping, 9) << "the bound control's messages go through its own map";
  EXPECT_EQ(dialog.m_list.received, 1);
  EXPECT_EQ(dialog.m_list.m_hWnd, nullptr) << "released when the dialog's window went";
}

TEST(ModalDialog, CombosAreFilledFromTheTemplatesInitialisationData) {
  CScriptedDialog dialog;
  dialog.script = [](CScriptedDialog& d) { d.EndDialog(IDOK); };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  std::vector<CString> first = {L"Sin", L"Linear", L"Cubic"};  // the 0x401 record is skipped
  EXPECT_EQ(dialog.comboItems[0], first);
  EXPECT_EQ(dialog.comboItems[1], std::vector<CString>{L"Cos"});
  EXPECT_EQ(dialog.comboSelection[0], CB_ERR) << "no item is selected";
  EXPECT_EQ(dialog.comboSelection[1], CB_ERR);
}

// Records are applied as they are read, so a fault keeps the items added before it: a length that
// runs past the data, or data that ends without the closing 0, gives FALSE with 1 item. A missing
// resource is no fault and gives TRUE with 0 items. In the well-formed data, what is meant for the
// second combo box finds no such control here and changes nothing.
TEST(ModalDialog, MalformedInitialisationDataStopsAtTheFault) {
  struct Case {
    const char* name;
    UINT dataId;
    BOOL result;
    int items;
  } cases[] = {
      {"well formed", IDD_TEST, TRUE, 3},
      {"record longer than the data", IDD_BAD_INIT_TRUNCATED, FALSE, 1},
      {"no closing 0", IDD_BAD_INIT_UNTERMINATED, FALSE, 1},
      {"no data at all", 4711, TRUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = RecordingWindow::Create();
    // AfxExecuteDlgInit looks controls up by id, so an ordinary window with one child will do as
    // the dialog. For a child window the menu argument carries its id.
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 50, 80,
                                 parent, reinterpret_cast<HMENU>(IDC_TEST_COMBO), nullptr, nullptr);
    EXPECT_EQ(AfxExecuteDlgInit(parent, GetModuleHandleW(nullptr), c.dataId), c.result);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), c.items);
    DestroyWindow(parent);
  }
}

// DoModal registers the class before it creates the dialog; without that the template's control
// could not be created. The class name is read inside the script, while the control still exists.
TEST(ModalDialog, StyledButtonClassExistsForTemplates) {
  CScriptedDialog dialog;
  HWND styled = nullptr;
  wchar_t cls[64] = {};
  dialog.script = [&](CScriptedDialog& d) {
    styled = GetDlgItem(d.m_hWnd, IDC_TEST_STYLED);
    if (styled) GetClassNameW(styled, cls, 64);
    d.EndDialog(IDOK);
  };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_NE(styled, nullptr);
  EXPECT_STREQ(cls, L"MFCButton");
}

TEST(ModalDialog, MissingTemplateGivesMinusOne) {
  CDialog dialog(4711);
  EXPECT_EQ(dialog.DoModal(), -1);
}

// ---------------------------------------------------------------------------------
// The application object: names, owner choice, message boxes, settings, entry.

class CTestApp : public CWinApp {
 public:
  int initCalls = 0, exitCalls = 0;
  // FALSE keeps AfxWinMain out of Run, whose message loop would wait for a WM_QUIT that no test
  // posts.
  BOOL initResult = FALSE;
  BOOL InitInstance() override {
    ++initCalls;
    return initResult;
  }
  int ExitInstance() override {
    ++exitCalls;
    return 7;
  }
};

TEST(Application, NameComesFromTheProgramFile) {
  // Needs g_app to be null here, so a test that runs earlier must have destroyed its application
  // object.
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_STREQ(AfxGetAppName(), L"classlib_test") << "without an application object";
  {
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, L"classlib_test");
    EXPECT_STREQ(app.m_pszExeName, L"classlib_test");
    EXPECT_STREQ(AfxGetAppName(), L"classlib_test");
  }
  {
    CWinApp named(L"Named");
    EXPECT_STREQ(AfxGetAppName(), L"Named");
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(Application, EntryEndsWithExitInstanceWhenInitInstanceRefuses) {
  CTestApp app;
  EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW), 7);
  EXPECT_EQ(app.initCalls, 1);
  EXPECT_EQ(app.exitCalls, 1);
  EXPECT_EQ(app.m_hInstance, GetModuleHandleW(nullptr));
  // AfxWinInit stored this handle in globals that outlast app. Later tests see no change, since
  // the fallback without it is the same GetModuleHandleW(nullptr).
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
}

// GetSafeOwner_ gets no parent here and turns to the application's main window. With no
// application object, or a main window without a handle, the dialog has no owner. In the last row
// mainWindow is top-level and has no pop-up, so GetLastActivePopup returns it unchanged.
TEST(Application, DialogWithoutParentIsOwnedByTheMainWindow) {
  HWND mainWindow = RecordingWindow::Create();
  CWnd main;
  main.SubclassWindow(mainWindow);
  struct Case {
    const char* name;
    bool haveApp;
    CWnd* mainWnd;
    HWND expected;
  } cases[] = {
      {"no application object", false, nullptr, nullptr},
      {"main window not created yet", true, nullptr, nullptr},
      {"main window", true, &main, mainWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestApp* app = c.haveApp ? new CTestApp : nullptr;
    // Not attached to a window, so m_pMainWnd is non-null while its m_hWnd is null, the state
    // before the main window is created.
    CWnd unborn;
    if (app) app->m_pMainWnd = c.mainWnd ? c.mainWnd : &unborn;
    CScriptedDialog dialog;
    dialog.script = [](CScriptedDialog& d) { d.EndDialog(IDOK); };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ownerAtInit, c.expected);
    delete app;
  }
  DestroyWindow(mainWindow);
}

TEST(Application, MessageBoxesCarryTheApplicationName) {
  BoxRecorder recorder;
  CTestApp app;
  HWND hWnd = RecordingWindow::Create();
  CWnd wnd;
  wnd.SubclassWindow(hWnd);
  app.m_pMainWnd = &wnd;

  wnd.MessageBox(L"no caption");
  wnd.MessageBox(L"own caption", L"Wyn - Tavro Profile Editor", MB_ICONWARNING | MB_OK);
  AfxMessageBox(L"afx ok");
  AfxMessageBox(L"afx yes no", MB_YESNO);
  AfxMessageBox(L"afx own icon", MB_ICONERROR);

  const std::vector<ShownBox> boxes = ShownBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  // wnd.MessageBox passes the type on as given, so the first box stays a plain MB_OK.
  // AfxMessageBox adds an icon to suit the buttons when the type has none: MB_YESNO gets the
  // question mark, while MB_ICONERROR is left alone.
  struct Expected {
    const wchar_t* text;
    const wchar_t* caption;
    UINT type;
  } expected[] = {
      {L"no caption", L"classlib_test", MB_OK},
      {L"own caption", L"Wyn - Tavro Profile Editor", MB_ICONWARNING | MB_OK},
      {L"afx ok", L"classlib_test", MB_OK | MB_ICONEXCLAMATION},
      {L"afx yes no", L"classlib_test", MB_YESNO | MB_ICONQUESTION},
      {L"afx own icon", L"classlib_test", MB_ICONERROR},
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "box " << i);
    EXPECT_EQ(boxes[i].text, expected[i].text);
    EXPECT_EQ(boxes[i].caption, expected[i].caption);
    EXPECT_EQ(boxes[i].type, expected[i].type);
    EXPECT_EQ(boxes[i].owner, hWnd);
  }
  DestroyWindow(hWnd);
}

// The settings of a test live under a key of their own, removed afterwards.
class Settings : public testing::Test {
 protected:
  static constexpr const wchar_t* kKey = L"Tavro Layer Test";
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tavro Layer Test"); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tavro Layer Test"); }

  // Reads through the registry API directly, so a mistake shared by CWinApp's read and write
  // functions would still show. For a REG_DWORD the returned text has no meaning, and the caller
  // looks at type alone.
  static std::wstring RawString(const wchar_t* section, const wchar_t* entry, DWORD* type) {
    std::wstring path = std::wstring(L"Software\\Tavro Layer Test\\classlib_test\\") + section;
    wchar_t buffer[256] = {};
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), entry, RRF_RT_ANY, type, buffer, &bytes) !=
        ERROR_SUCCESS)
      return L"<absent>";
    return buffer;
  }
};

TEST_F(Settings, ProfileFunctionsUseSoftwareKeyApplicationSection) {
  CWinApp app;
  app.SetRegistryKey(kKey);
  EXPECT_STREQ(app.m_pszProfileName, L"classlib_test");

  EXPECT_EQ(app.GetProfileString(L"Wyn", L"ProfileFile"), L"") << "absent, no default";
  EXPECT_EQ(app.GetProfileString(L"Wyn", L"ProfileFile", L"dflt"), L"dflt");
  EXPECT_EQ(app.GetProfileInt(L"Wyn", L"VXCType", 0), 0u);

  ASSERT_TRUE(app.WriteProfileString(L"Wyn", L"VXCAddress", L"192.168.1.20"));
  ASSERT_TRUE(app.WriteProfileInt(L"Wyn", L"VXCType", 2));
  // -5 is stored as the DWORD 0xFFFFFFFB and comes back as that UINT, so the cast in the check
  // below restores the sign.
  ASSERT_TRUE(app.WriteProfileInt(L"Wyn", L"Negative", -5));
  ASSERT_TRUE(app.WriteProfileString(L"Wyn", L"Empty", L""));

  EXPECT_EQ(app.GetProfileString(L"Wyn", L"VXCAddress"), L"192.168.1.20");
  EXPECT_EQ(app.GetProfileInt(L"Wyn", L"VXCType", 0), 2u);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt(L"Wyn", L"Negative", 0)), -5);
  EXPECT_EQ(app.GetProfileString(L"Wyn", L"Empty", L"dflt"), L"") << "stored empty beats default";
  // The stored text takes (12 + 1) * 2 = 26 bytes, more than the 4 that GetProfileInt offers, so
  // the query itself fails and the default 3 remains.
  EXPECT_EQ(app.GetProfileInt(L"Wyn", L"VXCAddress", 3), 3u) << "a string is no integer";
  EXPECT_EQ(app.GetProfileString(L"Wyn", L"VXCType", L"dflt"), L"dflt") << "nor the reverse";
  EXPECT_EQ(app.GetProfileString(L"Other", L"VXCAddress", L"dflt"), L"dflt") << "per section";

  DWORD type = 0;
  EXPECT_EQ(RawString(L"Wyn", L"VXCAddress", &type), L"192.168.1.20");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  RawString(L"Wyn", L"VXCType", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));

  ASSERT_TRUE(app.WriteProfileString(L"Wyn", L"VXCAddress", nullptr));
  EXPECT_EQ(app.GetProfileString(L"Wyn", L"VXCAddress", L"gone"), L"gone");
}

TEST_F(Settings, WithoutRegistryKeyNothingIsStored) {
  CWinApp app;
  // m_pszRegistryKey is still null, so OpenSectionKey gives an empty handle before it calls the
  // registry: the write fails and the reads return their defaults.
  EXPECT_FALSE(app.WriteProfileString(L"Wyn", L"VXCAddress", L"10.0.0.1"));
  EXPECT_EQ(app.GetProfileString(L"Wyn", L"VXCAddress", L"dflt"), L"dflt");
  EXPECT_EQ(app.GetProfileInt(L"Wyn", L"VXCType", 4), 4u);
}

// ---------------------------------------------------------------------------------
// CString

TEST(String, FormatTakesWideTextAndTheRunTimeLibrarysNumbers) {
  struct Case {
    const char* name;
    CString actual;
    const wchar_t* expected;
  };
  CString a, b, c, d;
  a.Format(L"%s|%d", L"wide", -3);
  b.Format(L"%0.1f", 2.0f + 1.0f + 0.5f);
  c.Format(L"%d.%d.%d.%d", 192, 168, 1, 20);
  d.Format(L"%02X-%02X", 0x0A, 0xFF);
  d.AppendFormat(L"+%s", L"x");
  Case cases[] = {
      {"wide %s", a, L"wide|-3"},
      {"one decimal", b, L"3.5"},
      {"address", c, L"192.168.1.20"},
      {"hex and append", d, L"0A-FF+x"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.actual, k.expected) << k.name;
}

TEST(String, ComparesConvertsAndLoads) {
  CString sin(L"Sin");
  EXPECT_EQ(sin.CompareNoCase(L"sIN"), 0);
  EXPECT_NE(sin.Compare(L"sin"), 0);
  EXPECT_LT(CString(L"Cos").CompareNoCase(L"cubic"), 0);
  EXPECT_TRUE(sin == L"Sin");
  EXPECT_TRUE(L"Sin" != CString(L"Cos"));
  EXPECT_EQ(CString(L"a") + L"b" + CString(L"c") + L'd', L"abcd");

  CStringA narrow(CString(L"C:\\profiles\\run.tavro"));
  EXPECT_STREQ(narrow, "C:\\profiles\\run.tavro");
  EXPECT_EQ(CString(narrow), L"C:\\profiles\\run.tavro");
  EXPECT_EQ(CString("8-bit"), L"8-bit");

  CString text;
  EXPECT_TRUE(text.LoadString(IDS_TEST_TEXT));
  EXPECT_EQ(text, L"&About Wyn...");
  // text still holds the string loaded before, so the emptiness check shows that a failed load
  // clears it.
  EXPECT_FALSE(text.LoadString(4711));
  EXPECT_TRUE(text.IsEmpty());

  CString buffer;
  // Room for ten characters is asked for and three are used. ReleaseBuffer takes the length from
  // the terminator, which must have been written by then, and so gives 3 rather than 10.
  wcscpy(buffer.GetBuffer(10), L"abc");
  buffer.ReleaseBuffer();
  EXPECT_EQ(buffer.GetLength(), 3);
  EXPECT_EQ(buffer, L"abc");
}

}  // namespace
