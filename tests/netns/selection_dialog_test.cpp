// Tests of the "Select Controller" dialog (ControllerSelDlg) under Wine, only inside
// the network test bed: the dialog's discovery task broadcasts. The simulator in the
// bed's lan namespace plays the controllers that selection_dialog_test.sh starts (as
// kControllers lists them); its control socket (TAVRO_SIM_CONTROL) tells which
// requests arrived. Each test drives a real modal dialog from a thread timer: steps
// run in order while DoModal's loop runs, and a deadline cancels a stuck dialog.
// With TAVRO_SCREENSHOT set, one test saves the dialog's picture there (a BMP file).
#include <winsock2.h>
#include <ws2tcpip.h>

#include "ControllerSelDlg.h"
#include "MessageBoxes.h"
#include "PlatformSeams.h"
#include "SelectionDialogIds.h"
#include "SimControl.h"
#include "TestBedGuard.h"
#include "TestTime.h"
#include "resource.h"  // the editor's, as selection_dialog_test.rc

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Runs the real selection dialog and checks what it lists and what it leaves in m_address and
// m_linkType once it closes. A DialogDriver holds a list of steps and starts the modal loop; a
// timer on the same thread then calls the steps, which read the list control by window messages
// and post clicks and keys to it. Tests put WaitForAllControllers first, because later steps look
// rows up by name. The fixture resets the simulator before each test body, and the discovery test
// counts requests through the simulator's log.
const SelectionDialogIds g_SelectionDialogIds = {IDD_CONTROLLER_SEL, IDR_SEARCH_ANIMATION};

namespace {

// As selection_dialog_test.sh starts them.
struct Controller {
  const wchar_t* part;
  const wchar_t* name;
  const wchar_t* address;
  const wchar_t* mac;
  int32_t linkType;
};
// The names are unique, while the part VXC-B-2000 stands twice, so tests look rows up by name.
// linkType is no column of the list; the confirming test checks it through m_linkType instead.
const Controller kControllers[] = {
    {L"VXC-B-2000", L"Bay 1", L"10.213.1.11", L"02-00-5E-10-00-01", 4},
    {L"VXC-A-1000", L"Bay 2", L"10.213.1.12", L"02-00-5E-10-00-02", 3},
    {L"VXC-B-2000", L"Spare", L"10.213.1.13", L"02-00-5E-10-00-03", 4},
    {L"VXC-B-2400", L"Motion Lab", L"10.213.1.14", L"02-00-5E-10-00-04", 4},
};
// Must equal the number of rows in kControllers: WaitForAllControllers lets the next step run at
// this count, so a smaller value would start the steps on a partly filled list.
constexpr int kControllerCount = 4;

// Requests the simulator received since the last "clear" (tokens after "ok").
int SimRequestCount() {
  // The reply is split at white space and its first token dropped: a reply of "ok a b" counts 2, a
  // bare "ok" counts 0.
  std::istringstream in(SimControl("log"));
  std::string token;
  in >> token;
  int count = 0;
  while (in >> token) ++count;
  return count;
}

// ---------------------------------------------------------------------------------
// Driving a modal dialog

using Step = std::function<bool(ControllerSelDlg&)>;  // true: done, on to the next

// Steps run on the thread that is inside DoModal, so they may touch the dialog and the test's
// locals without a lock. Only one driver can run at a time, since the timer callback finds it
// through s_current.
class DialogDriver {
 public:
  explicit DialogDriver(std::vector<Step> steps, DWORD timeoutMs = 15000)
      : m_steps(std::move(steps)), m_timeoutMs(timeoutMs) {}

  INT_PTR Run(ControllerSelDlg& dialog) {
    m_dialog = &dialog;
    m_start = GetTickCount();
    s_current = this;
    // A timer without a window is served by whichever message loop runs on this thread, here the
    // dialog's own. It must be set before DoModal, which returns only when the dialog has closed.
    // The callback gets no pointer of ours, hence s_current.
    UINT_PTR timer = SetTimer(nullptr, 0, 40, &DialogDriver::OnTimer);
    INT_PTR result = dialog.DoModal();
    KillTimer(nullptr, timer);
    s_current = nullptr;
    return result;
  }

  bool timedOut = false;
  size_t stepsDone = 0;

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* self = s_current;
    // Ticks that come while the dialog has no window are ignored; they neither run a step nor
    // check the deadline.
    if (!self || !self->m_dialog->m_hWnd) return;
    // The unsigned subtraction stays right when GetTickCount wraps to 0. The -2 is neither IDOK
    // nor IDCANCEL, so a timed-out run can't pass for a normal close, and timedOut keeps EndDialog
    // from being called on each later tick.
    if (GetTickCount() - self->m_start > self->m_timeoutMs) {
      if (!self->timedOut) self->m_dialog->EndDialog(-2);
      self->timedOut = true;
      return;
    }
    // Steps that are done follow each other within one tick; the first that returns false is tried
    // again on the next, about 40 ms later. stepsDone therefore is also the index of the step that
    // is waiting, which the failure messages print.
    while (self->stepsDone < self->m_steps.size() && self->m_dialog->m_hWnd &&
           self->m_steps[self->stepsDone](*self->m_dialog))
      ++self->stepsDone;
  }

  static DialogDriver* s_current;
  std::vector<Step> m_steps;
  DWORD m_timeoutMs;
  DWORD m_start = 0;
  ControllerSelDlg* m_dialog = nullptr;
};
DialogDriver* DialogDriver::s_current = nullptr;

HWND ListOf(ControllerSelDlg& d) { return GetDlgItem(d.m_hWnd, 1000); }

int RowCount(ControllerSelDlg& d) {
  return static_cast<int>(SendMessageW(ListOf(d), LVM_GETITEMCOUNT, 0, 0));
}

// Returns 127 characters at most, as the buffer also holds the terminating zero. Columns count
// from 0: part, name, address, MAC.
CString CellText(ControllerSelDlg& d, int row, int column) {
  wchar_t text[128] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  SendMessageW(ListOf(d), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return CString(text);
}

// Gives the first row whose name column matches, or -1 when there is none.
int RowNamed(ControllerSelDlg& d, const wchar_t* name) {
  for (int row = 0; row < RowCount(d); ++row)
    if (CellText(d, row, 1) == name) return row;
  return -1;
}

Step WaitForAllControllers() {
  return [](ControllerSelDlg& d) { return RowCount(d) >= kControllerCount; };
}

Step Pause(DWORD ms) {
  // The count starts at the step's first call, not when the list of steps is built; 0 marks "not
  // started". The value is shared because std::function copies the lambda, and all copies must see
  // the same start.
  auto start = std::make_shared<DWORD>(0);
  return [start, ms](ControllerSelDlg&) {
    if (!*start) *start = GetTickCount();
    return GetTickCount() - *start >= ms;
  };
}

// Wraps an action that needs no waiting: it reports done at once, so the driver runs it a single
// time.
Step Do(std::function<void(ControllerSelDlg&)> action) {
  return [action](ControllerSelDlg& d) {
    action(d);
    return true;
  };
}

void SelectRow(ControllerSelDlg& d, int row) {
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(ListOf(d), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// A double-click of the mouse at a point of the list, as the user makes it.
void DoubleClickAt(ControllerSelDlg& d, POINT p) {
  HWND list = ListOf(d);
  LPARAM at = MAKELPARAM(p.x, p.y);
  // All four messages are queued before the dialog's loop takes the first, so they arrive in the
  // order of a real double-click and after the calling step has returned.
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

POINT CentreOfRow(ControllerSelDlg& d, int row) {
  // LVM_GETITEMRECT reads the wanted part from rect.left before it overwrites the rectangle. The
  // result is in the list's client coordinates, which the mouse messages take as they are: a label
  // from 4 to 100 across and 20 to 38 down gives the point (52, 29).
  RECT rect = {LVIR_LABEL, 0, 0, 0};
  SendMessageW(ListOf(d), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void PressKey(ControllerSelDlg& d, WPARAM key) {
  HWND list = ListOf(d);
  // With TRUE as the last argument the message takes a window handle and moves the focus there.
  // The keys are then posted, not sent, because a dialog's handling of Enter and Escape looks at
  // messages taken from the queue.
  SendMessageW(d.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
  PostMessageW(list, WM_KEYDOWN, key, 1);
  // The top two bits mark a key that was down and is now released; the low 1 is the repeat count.
  PostMessageW(list, WM_KEYUP, key, 0xC0000001);
}

void ClickButton(ControllerSelDlg& d, int id) {
  PostMessageW(GetDlgItem(d.m_hWnd, id), BM_CLICK, 0, 0);
}

// Pixels of a window's screen area (32 bits each).
std::vector<uint32_t> Capture(HWND window, RECT* area) {
  // The pixels come from the screen, not from the window, so anything lying over the window is
  // captured too.
  GetWindowRect(window, area);
  int width = area->right - area->left, height = area->bottom - area->top;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area->left, area->top, SRCCOPY);
  // GDI may still hold the copy in its batch; it must be carried out before the bits are read
  // directly. The bits belong to the bitmap, so they're copied out before DeleteObject.
  GdiFlush();
  std::copy(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + pixels.size(),
            pixels.begin());
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

class SelectionDialog : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A skip or a failed assertion here keeps the test body from running, so outside the bed no
    // dialog is opened and nothing is broadcast.
    if (!InDiscoveryTestBed(&why)) GTEST_SKIP() << why;
    ASSERT_EQ(SimControl("reset"), "ok") << "simulator control at TAVRO_SIM_CONTROL";
  }
  ScopedSeam<MessageBoxFn> m_boxes{g_messageBox, &SilentMessageBox};
};

// ---------------------------------------------------------------------------------

TEST_F(SelectionDialog, ListsEveryControllerBesideThePlayingAnimation) {
  ControllerSelDlg dialog;
  std::set<std::wstring> rows;
  DWORD style = 0, exStyle = 0;
  std::vector<uint32_t> frames[2];
  int changedPixels = 0, foreground = 0;
  DialogDriver driver({
      WaitForAllControllers(),
      Do([&](ControllerSelDlg& d) {
        for (int row = 0; row < RowCount(d); ++row) {
          std::wstring line;
          for (int column = 0; column < 4; ++column) line += CellText(d, row, column).str() + L"|";
          rows.insert(line);
        }
        style = static_cast<DWORD>(GetWindowLongPtrW(ListOf(d), GWL_STYLE));
        exStyle = static_cast<DWORD>(SendMessageW(ListOf(d), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        RECT area;
        frames[0] = Capture(GetDlgItem(d.m_hWnd, 1001), &area);
      }),
      Pause(500),  // three frames on
      Do([&](ControllerSelDlg& d) {
        RECT area;
        frames[1] = Capture(GetDlgItem(d.m_hWnd, 1001), &area);
        d.EndDialog(IDCANCEL);
      }),
  });
  ASSERT_EQ(driver.Run(dialog), IDCANCEL);
  ASSERT_FALSE(driver.timedOut) << "steps done: " << driver.stepsDone;

  std::set<std::wstring> expected;
  for (const Controller& c : kControllers)
    expected.insert(std::wstring(c.part) + L"|" + c.name + L"|" + c.address + L"|" + c.mac + L"|");
  EXPECT_EQ(rows, expected);
  EXPECT_TRUE(style & LVS_SINGLESEL);
  EXPECT_TRUE(exStyle & LVS_EX_FULLROWSELECT);

  // The loop below indexes both pictures with one counter and reads pixel 0 as the background, so
  // equal sizes and a non-empty picture are required first.
  ASSERT_EQ(frames[0].size(), frames[1].size());
  ASSERT_FALSE(frames[0].empty());
  for (size_t i = 0; i < frames[0].size(); ++i) {
    if (frames[0][i] != frames[1][i]) ++changedPixels;
    // The top byte of a 32-bit BI_RGB pixel carries no colour and is masked off.
    if ((frames[0][i] & 0xFFFFFF) != (frames[0][0] & 0xFFFFFF)) ++foreground;
  }
  EXPECT_GT(foreground, 50) << "the clip is shown";
  EXPECT_GT(changedPixels, 20) << "the clip plays";
}

TEST_F(SelectionDialog, OkWithoutASelectedRowReturnsNothingChosen) {
  ControllerSelDlg dialog;
  int selectedAtOk = 0;
  DialogDriver driver({
      WaitForAllControllers(),
      Do([&](ControllerSelDlg& d) {
        // Read before the click, to prove that the dialog selects no row by itself.
        selectedAtOk = static_cast<int>(SendMessageW(ListOf(d), LVM_GETSELECTEDCOUNT, 0, 0));
        ClickButton(d, IDOK);
      }),
  });
  EXPECT_EQ(driver.Run(dialog), IDOK);
  EXPECT_FALSE(driver.timedOut);
  EXPECT_EQ(selectedAtOk, 0);
  EXPECT_EQ(dialog.m_address, L"");
  EXPECT_EQ(dialog.m_linkType, 0);
}

TEST_F(SelectionDialog, ConfirmingARowReturnsItsAddressTextAndLinkType) {
  struct Case {
    const char* name;
    const wchar_t* controller;
    const wchar_t* address;
    int32_t linkType;
    std::function<void(ControllerSelDlg&, int row)> confirm;
  } cases[] = {
      {"double-click on a VXC-A row", L"Bay 2", L"10.213.1.12", 3,
       [](ControllerSelDlg& d, int row) { DoubleClickAt(d, CentreOfRow(d, row)); }},
      {"double-click on a VXC-B row", L"Spare", L"10.213.1.13", 4,
       [](ControllerSelDlg& d, int row) { DoubleClickAt(d, CentreOfRow(d, row)); }},
      {"OK with a selected row", L"Motion Lab", L"10.213.1.14", 4,
       [](ControllerSelDlg& d, int row) {
         SelectRow(d, row);
         ClickButton(d, IDOK);
       }},
      {"Enter with a selected row", L"Bay 1", L"10.213.1.11", 4,
       [](ControllerSelDlg& d, int row) {
         SelectRow(d, row);
         PressKey(d, VK_RETURN);
       }},
  };
  // Each case gets a new dialog, which discovers the controllers afresh. The checks are EXPECTs,
  // so a failing case doesn't stop the ones after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerSelDlg dialog;
    DialogDriver driver({
        WaitForAllControllers(),
        Do([&](ControllerSelDlg& d) { c.confirm(d, RowNamed(d, c.controller)); }),
    });
    EXPECT_EQ(driver.Run(dialog), IDOK);
    EXPECT_FALSE(driver.timedOut) << "steps done: " << driver.stepsDone;
    EXPECT_EQ(dialog.m_address, c.address);
    EXPECT_EQ(dialog.m_linkType, c.linkType);
  }
}

TEST_F(SelectionDialog, DoubleClickOnTheEmptyAreaDoesNothing) {
  ControllerSelDlg dialog;
  bool stillOpen = false;
  DialogDriver driver({
      WaitForAllControllers(),
      Do([&](ControllerSelDlg& d) {
        RECT client;
        GetClientRect(ListOf(d), &client);
        DoubleClickAt(d, {client.right / 2, client.bottom - 6});  // below the last row
      }),
      Pause(400),
      Do([&](ControllerSelDlg& d) {
        // The driver runs no step without a window, so stillOpen stays false if the double-click
        // closed the dialog during the pause.
        stillOpen = d.m_hWnd != nullptr;
        ClickButton(d, IDCANCEL);
      }),
  });
  EXPECT_EQ(driver.Run(dialog), IDCANCEL);
  EXPECT_FALSE(driver.timedOut);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(dialog.m_address, L"");
  EXPECT_EQ(dialog.m_linkType, 0);
}

TEST_F(SelectionDialog, CancellingAfterSelectingTakesNothing) {
  struct Case {
    const char* name;
    std::function<void(ControllerSelDlg&)> cancel;
  } cases[] = {
      {"Cancel button", [](ControllerSelDlg& d) { ClickButton(d, IDCANCEL); }},
      {"Escape", [](ControllerSelDlg& d) { PressKey(d, VK_ESCAPE); }},
      {"close box", [](ControllerSelDlg& d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerSelDlg dialog;
    DialogDriver driver({
        WaitForAllControllers(),
        Do([&](ControllerSelDlg& d) {
          // A row is selected first, so that an address or link type wrongly taken on cancelling
          // would show.
          SelectRow(d, RowNamed(d, L"Bay 2"));
          c.cancel(d);
        }),
    });
    EXPECT_EQ(driver.Run(dialog), IDCANCEL);
    EXPECT_FALSE(driver.timedOut);
    EXPECT_EQ(dialog.m_address, L"");
    EXPECT_EQ(dialog.m_linkType, 0);
  }
}

TEST_F(SelectionDialog, DiscoveryRunsFromInitialisationUntilTheObjectIsDestroyed) {
  // On the heap, so the test decides when the object dies: requests are counted before DoModal,
  // during it and after the delete.
  auto* dialog = new ControllerSelDlg;
  SimControl("clear");
  Sleep(700);
  EXPECT_EQ(SimRequestCount(), 0) << "the constructed dialog does not search yet";

  int duringDialog = 0;
  DialogDriver driver({
      WaitForAllControllers(),
      Do([&](ControllerSelDlg& d) {
        duringDialog = SimRequestCount();
        ClickButton(d, IDCANCEL);
      }),
  });
  EXPECT_EQ(driver.Run(*dialog), IDCANCEL);
  EXPECT_GT(duringDialog, 0);

  delete dialog;  // stops the task and waits for its thread
  // Cleared only after the delete, so requests sent while the dialog lived don't count.
  SimControl("clear");
  Sleep(700);
  EXPECT_EQ(SimRequestCount(), 0) << "no request after the dialog object is gone";
}

// The picture is taken from outside (the X display, by selection_dialog_test.sh): the
// test writes the dialog's screen rectangle to TAVRO_SCREENSHOT and holds the dialog
// open until the script creates TAVRO_SCREENSHOT with ".done" appended (or 20 s pass).
TEST_F(SelectionDialog, Screenshot) {
  const char* path = std::getenv("TAVRO_SCREENSHOT");
  if (!path) GTEST_SKIP() << "TAVRO_SCREENSHOT names no file";
  std::string done = std::string(path) + ".done";
  ControllerSelDlg dialog;
  bool announced = false;
  DWORD announcedAt = 0;
  DialogDriver driver(
      {
          WaitForAllControllers(),
          Do([&](ControllerSelDlg& d) {
            SendMessageW(d.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ListOf(d)), TRUE);
            SelectRow(d, RowNamed(d, L"Bay 2"));
          }),
          Pause(500),
          Do([&](ControllerSelDlg& d) {
            RECT area;
            GetWindowRect(d.m_hWnd, &area);
            FILE* out = std::fopen(path, "w");
            if (!out) return;
            // Width, height, left and top: a 400 by 300 dialog at 100, 50 gives "400x300+100+50".
            std::fprintf(out, "%ldx%ld+%ld+%ld\n", area.right - area.left, area.bottom - area.top,
                         area.left, area.top);
            // Buffered text may fail to be written only at closing, so the result of fclose
            // decides. If the file can't be opened, announced stays false and the test fails.
            announced = std::fclose(out) == 0;
            announcedAt = GetTickCount();
          }),
          [&](ControllerSelDlg&) {
            // Asked again on each tick instead of blocking, so the dialog goes on painting while
            // the picture is taken.
            return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES ||
                   GetTickCount() - announcedAt > 20000;
          },
          Do([&](ControllerSelDlg& d) { ClickButton(d, IDCANCEL); }),
      },
      40000);
  EXPECT_EQ(driver.Run(dialog), IDCANCEL);
  EXPECT_FALSE(driver.timedOut);
  EXPECT_TRUE(announced) << path;
  // Tells a picture taken from a hold that merely ran out.
  EXPECT_NE(GetFileAttributesA(done.c_str()), INVALID_FILE_ATTRIBUTES) << "no picture was taken";
}

}  // namespace
