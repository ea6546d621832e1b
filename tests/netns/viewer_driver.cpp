// viewer_driver: works the viewer inside the network test bed as an operator would
// (tests/netns/viewer_e2e.sh starts it under Wine in the pc namespace, beside the
// simulator in lan), and checks what the simulator saw.
//
//   viewer_driver program <TavroViewer.exe> <reads.log> <geometry-file>
//       the real program from outside: start-up picture, "Connect to VXC" before any
//       Browse, full screen and back after its message box, Browse (the dialog owned by
//       the viewer, which takes no click meanwhile), the VXC-B controller picked, its
//       reads in the simulator's record, no reads while a dialog is open, Cancel keeping
//       the link, full screen and back after it, Escape and exit code 0
//   viewer_driver live <TavroProfileEditor.exe> <profile.tavro> <record.log> <geometry-file>
//       the viewer's own code in this process (RunViewer on the main thread, a timer
//       copying the model's joints), connected while the profile editor streams a
//       profile to the same controller: the model takes the joints that the
//       simulator's kinematics gives for the streamed poses; the picture with the
//       details; Escape, exit code 0 and the link disconnected
//   viewer_driver beside <x-input-requests> <profile.tavro>
//       the real programs beside each other, as run.sh starts them (the script starts
//       both; the editor opens its last profile), worked with X test input from
//       outside (netns_x_input), which goes where the window system's focus is: a click
//       into the editor, then on the viewer's title bar, Alt+Enter to full screen, F1
//       changing the help lines there, Alt+Enter back; the same after the message box of
//       "Connect to VXC" (closed with Enter) and after a Browse cancelled with Escape;
//       Escape ending the viewer with exit code 0, then the editor
// Paths are Windows paths. The last line, "<mode>: ok", is the verdict, printed once
// every step has passed (then exit code 0); the script judges the run by it, since
// under load the Wine server may kill this process while it leaves. Every wait is
// bounded; on a failure the programs started are ended.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DriverSupport.h"
#include "MachineStewart.h"
#include "TestTime.h"
#include "VXCLink.h"
#include "ViewerApp.h"
#include "ViewerGlobals.h"
#include "WireJoints.h"

void SimulatorWireJoints(const double pose[6], float base[12], float tip[18]);

namespace {

const wchar_t kViewerTitle[] = L"Tavro Viewer";
const wchar_t kEditorTitle[] = L"Wyn - Tavro Profile Editor";
const wchar_t kEditorKey[] = L"Software\\Corvane, Inc\\TavroProfileEditor\\Wyn";
const wchar_t kControllerIp[] = L"10.213.1.11";  // the bed's VXC-B controller
constexpr int kPlatformFileB = 1024;

// The panel's buttons, by their centre from the client area's top right (the panel is
// 170 wide at the right edge; its controls at x 34 to 159).
constexpr int kButtonFromRight = 170 - 34 - 62;
constexpr int kToggleY = 21, kConnectY = 45, kBrowseY = 115;

StartedProgram g_program;  // the viewer or the editor, whichever runs

void EndProgram() {
  if (g_program.process) TerminateProcess(g_program.process.get(), 99);
}

// Waits for the program's end; its exit code. Fails naming what did not end.
DWORD AwaitEnd(const char* what) {
  if (WaitForSingleObject(g_program.process.get(), kReactionMs) != WAIT_OBJECT_0)
    Fail("the %s did not end", what);
  DWORD code = 0;
  GetExitCodeProcess(g_program.process.get(), &code);
  g_program = StartedProgram();
  return code;
}

bool IsViewerWindow(HWND window) {
  return ClassOf(window) == L"Direct3DWindowClass" && TextOf(window) == kViewerTitle;
}

HWND ViewerWindow(DWORD pid) { return FindProcessWindow(pid, IsViewerWindow); }

HWND SelectionWindow(DWORD pid) {
  return FindProcessWindow(pid, [](HWND w) { return TextOf(w) == L"Select Controller"; });
}

// A message box of the viewer: a dialog with the viewer's caption and a text.
HWND ViewerMessageBox(DWORD pid, std::wstring* text) {
  return FindProcessWindow(pid, [&](HWND w) {
    if (ClassOf(w) != L"#32770" || TextOf(w) != kViewerTitle) return false;
    *text = StaticTexts(w);
    return !text->empty();
  });
}

POINT ButtonPoint(HWND viewer, int y) {
  RECT client;
  GetClientRect(viewer, &client);
  return {client.right - kButtonFromRight, y};
}

// A click as window messages (the panel's controls take the button's up inside it).
void PostClick(HWND viewer, int y) {
  const POINT p = ButtonPoint(viewer, y);
  const LPARAM at = MAKELPARAM(p.x, p.y);
  PostMessageW(viewer, WM_MOUSEMOVE, 0, at);
  PostMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(viewer, WM_LBUTTONUP, 0, at);
}

// A click of the mouse itself at the button, as the system delivers it: a disabled
// window takes none.
void MouseClick(HWND viewer, int y) {
  POINT p = ButtonPoint(viewer, y);
  ClientToScreen(viewer, &p);
  if (WindowFromPoint(p) != viewer) Fail("the button at %ld, %ld is covered", p.x, p.y);
  SetCursorPos(p.x, p.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

void PostKey(HWND window, UINT key) {
  PostMessageW(window, WM_KEYDOWN, key, 0x00010001);
  PostMessageW(window, WM_KEYUP, key, 0xC0010001);
}

// Picks the bed's VXC-B controller in the open "Select Controller" dialog, or presses
// Cancel.
void Select(DWORD pid, HWND selection, bool pick) {
  RemoteList rows(GetDlgItem(selection, 1000), pid);
  if (!WaitFor([&] { return rows.Count() >= 2; }, kReactionMs, 5))
    Fail("%d controllers listed", rows.Count());
  if (pick) {
    int row = -1;
    for (int i = 0; i < rows.Count(); ++i)
      if (rows.Text(i, 2) == kControllerIp) row = i;
    if (row < 0) Fail("the VXC-B controller is not listed");
    rows.Select(row);
  }
  PostMessageW(GetDlgItem(selection, pick ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
  if (!WaitFor([&] { return SelectionWindow(pid) == nullptr; }, kReactionMs, 5))
    Fail("the selection dialog stayed");
}

// What a wait that ran out saw of the viewer: a disabled viewer has a modal window being
// made (the click arrived), an enabled one that answers at once took no click.
std::string ViewerState(HWND viewer) {
  DWORD_PTR ignored;
  const double asked = NowMs();
  const bool answered = SendMessageTimeoutW(viewer, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
  char text[96];
  std::snprintf(text, sizeof text, "the viewer is %s and %s",
                IsWindowEnabled(viewer) ? "enabled" : "disabled",
                answered ? (NowMs() - asked < 1000 ? "answers at once" : "answers slowly")
                         : "does not answer within 10 s");
  return text;
}

HWND OpenSelection(DWORD pid, HWND viewer) {
  PostClick(viewer, kBrowseY);
  HWND selection = nullptr;
  if (!WaitFor([&] { return (selection = SelectionWindow(pid)) != nullptr; }, kReactionMs, 5))
    Fail("no selection dialog (%s)", ViewerState(viewer).c_str());
  return selection;
}

std::string Describe(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  char text[96];
  std::snprintf(text, sizeof text, "%ldx%ld at %ld,%ld%s", r.right - r.left, r.bottom - r.top,
                r.left, r.top, IsIconic(window) ? ", minimised" : "");
  return text;
}

// The window's rectangle is `expected` and stays so once the viewer has handled what its
// change of device left in its queue (a late loss of activation minimises a full-screen
// window).
bool SettlesAt(HWND window, const RECT& expected) {
  const auto at = [&] {
    RECT r;
    GetWindowRect(window, &r);
    return !IsIconic(window) && EqualRect(&r, &expected);
  };
  if (!WaitFor(at, kReactionMs, 20)) return false;
  DWORD_PTR ignored;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &ignored);
  Sleep(500);
  return at();
}

// "Toggle full screen" twice: the window covers the display, then comes back where and as
// large as it was.
void FullScreenRoundTrip(HWND viewer, const char* after) {
  RECT windowed;
  GetWindowRect(viewer, &windowed);
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  PostClick(viewer, kToggleY);
  if (!SettlesAt(viewer, screen))
    Fail("full screen %s: the window is %s, not the display's %ldx%ld", after,
         Describe(viewer).c_str(), screen.right, screen.bottom);
  PostClick(viewer, kToggleY);
  if (!SettlesAt(viewer, windowed))
    Fail("back from full screen %s: the window is %s, not %ldx%ld at %ld,%ld", after,
         Describe(viewer).c_str(), windowed.right - windowed.left,
         windowed.bottom - windowed.top, windowed.left, windowed.top);
  Say("full screen %s: %ldx%ld, then back to %ldx%ld at %ld,%ld", after, screen.right,
      screen.bottom, windowed.right - windowed.left, windowed.bottom - windowed.top,
      windowed.left, windowed.top);
}

std::vector<Read> ReadsOf(const std::wstring& reads) {
  std::vector<Read> mine;
  for (const Read& r : ReadReads(reads))
    if (r.address == Narrow(kControllerIp)) mine.push_back(r);
  return mine;
}

// Each frame's poll: base joints, tip joints, the three angles, in this order, from
// the VXC-B file.
void CheckPolls(const std::vector<Read>& reads) {
  const int elements[] = {34, 47, 3}, counts[] = {12, 18, 3};
  for (size_t i = 0; i < reads.size(); ++i) {
    const Read& r = reads[i];
    if (r.file != kPlatformFileB || r.element != elements[i % 3] || r.count != counts[i % 3])
      Fail("read %zu is file %d element %d count %d", i, r.file, r.element, r.count);
  }
}

// ---- the real program ----

int Program(const std::wstring& exe, const std::wstring& reads, const std::wstring& geometry) {
  g_onFail = EndProgram;
  g_program = StartProgram(exe, IsViewerWindow, kReactionMs, 5);
  if (!g_program.process) Fail("cannot start %s (error %lu)", Narrow(exe).c_str(), g_program.error);
  const DWORD pid = g_program.pid;
  HWND viewer = g_program.window;
  if (!viewer) Fail("the viewer's window did not appear");
  RECT client;
  GetClientRect(viewer, &client);
  Say("window shown after %.0f ms, client %ldx%ld", g_program.shownMs, client.right, client.bottom);

  Sleep(1000);
  TakePicture(viewer, geometry);
  Say("picture: not connected, the help lines and the panel");

  // Connect before any Browse: no controller type, no link.
  PostClick(viewer, kConnectY);
  std::wstring text;
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = ViewerMessageBox(pid, &text)) != nullptr; }, kReactionMs, 5))
    Fail("no message box after Connect");
  if (text != L"Unable to create VXC Link.") Fail("Connect said \"%s\"", Narrow(text).c_str());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  if (!WaitFor([&] { return ViewerMessageBox(pid, &text) == nullptr; }, kReactionMs, 5))
    Fail("the message box stayed");
  if (!ReadsOf(reads).empty()) Fail("reads before any link");
  Say("Connect before Browse: \"Unable to create VXC Link.\", no reads");
  FullScreenRoundTrip(viewer, "after the message box");

  // Browse: the dialog is the viewer's, which is disabled and takes no click.
  HWND selection = OpenSelection(pid, viewer);
  if (GetWindow(selection, GW_OWNER) != viewer) Fail("the selection dialog's owner");
  if (IsWindowEnabled(viewer)) Fail("the viewer is enabled under the selection dialog");
  MouseClick(viewer, kConnectY);
  Sleep(500);
  if (ViewerMessageBox(pid, &text)) Fail("a panel action ran under the selection dialog");
  Say("Browse: the dialog is owned by the viewer, which takes no click meanwhile");
  Select(pid, selection, true);
  if (ViewerMessageBox(pid, &text)) Fail("connecting said \"%s\"", Narrow(text).c_str());

  // Connected at once: every frame polls the controller.
  if (!WaitFor([&] { return ReadsOf(reads).size() >= 300; }, kReactionMs, 20))
    Fail("%zu reads arrived", ReadsOf(reads).size());
  CheckPolls(ReadsOf(reads));
  Say("picked the VXC-B controller: %zu reads, each frame 34/12, 47/18 and 3/3 of file 1024",
      ReadsOf(reads).size());

  // No frame, so no poll, while a dialog is open; Cancel keeps the link.
  selection = OpenSelection(pid, viewer);
  Sleep(300);
  const size_t open = ReadsOf(reads).size();
  Sleep(600);
  if (ReadsOf(reads).size() != open) Fail("reads while the selection dialog is open");
  Select(pid, selection, false);
  if (!WaitFor([&] { return ReadsOf(reads).size() >= open + 30; }, kReactionMs, 20))
    Fail("the polls did not resume after Cancel");
  CheckPolls(ReadsOf(reads));
  Say("no reads while the dialog was open; Cancel kept the link");
  FullScreenRoundTrip(viewer, "after a cancelled Browse");

  // Escape ends the program; the link is dropped with it.
  PostKey(viewer, VK_ESCAPE);
  const DWORD code = AwaitEnd("viewer");
  if (code != 0) Fail("the viewer ended with %lu", code);
  const size_t atExit = ReadsOf(reads).size();
  Sleep(300);
  if (ReadsOf(reads).size() != atExit) Fail("reads after the end");
  CheckPolls(ReadsOf(reads));
  Say("Escape: exit code 0, no reads after");
  Say("program: ok");
  return 0;
}

// ---- both programs, worked from outside ----

std::wstring g_xInput;  // the request file that netns_x_input serves

// One request of X test input ("key alt+Return", "click <x> <y>", "move <x> <y>"), done
// from outside on the display; waits for its answer.
void XInput(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void XInput(const char* format, ...) {
  char request[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(request, sizeof request, format, args);
  va_end(args);
  const std::wstring fresh = g_xInput + L".new", done = g_xInput + L".done";
  DeleteFileW(done.c_str());
  FILE* f = _wfopen(fresh.c_str(), L"w");
  if (!f) Fail("cannot write the X input request");
  std::fprintf(f, "%s\n", request);
  std::fclose(f);
  if (!MoveFileExW(fresh.c_str(), g_xInput.c_str(), MOVEFILE_REPLACE_EXISTING))
    Fail("cannot hand over the X input request");
  if (!WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, kReactionMs,
               10))
    Fail("no answer to the X input \"%s\"", request);
  const std::vector<std::string> answer = ReadLines(done);
  DeleteFileW(done.c_str());
  if (answer.empty() || answer[0] != "0")
    Fail("the X input \"%s\" failed (%s)", request, answer.empty() ? "?" : answer[0].c_str());
}

void XClick(POINT p) { XInput("click %ld %ld", p.x, p.y); }
void PointAt(POINT p) { XInput("move %ld %ld", p.x, p.y); }

HWND TopWindow(const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found;
  } search = {&match, nullptr};
  EnumWindows(
      [](HWND w, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (!IsWindowVisible(w) || !(*s->match)(w)) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A point of the screen where `window` itself (or a child of it) takes the mouse, the
// first of `candidates` that is; the hit-test code, when given, must be that one.
POINT VisiblePoint(HWND window, const std::vector<POINT>& candidates, const char* what,
                   LRESULT hit = -1) {
  for (const POINT& p : candidates) {
    if (GetAncestor(WindowFromPoint(p), GA_ROOT) != window) continue;
    DWORD_PTR code = 0;
    if (hit != -1 && (!SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y),
                                           SMTO_BLOCK, 5000, &code) ||
                      LRESULT(code) != hit))
      continue;
    return p;
  }
  Fail("no point of %s is uncovered", what);
}

POINT EditorPoint(HWND editor) {
  RECT r;
  GetWindowRect(editor, &r);
  std::vector<POINT> candidates;
  for (LONG y = r.top + 300; y > r.top + 40; y -= 20) candidates.push_back({r.left + 150, y});
  return VisiblePoint(editor, candidates, "the editor");
}

POINT TitleBarPoint(HWND viewer) {
  RECT r;
  GetWindowRect(viewer, &r);
  const LONG y = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  std::vector<POINT> candidates;
  for (LONG x = r.right - 120; x > r.left + 20; x -= 10) candidates.push_back({x, y});
  return VisiblePoint(viewer, candidates, "the viewer's title bar", HTCAPTION);
}

// A point of the 3D view, off the panel (the right 170 pixels) and uncovered.
POINT ViewPoint(HWND viewer) {
  RECT client;
  GetClientRect(viewer, &client);
  std::vector<POINT> candidates;
  for (LONG y = client.bottom - 40; y > 40; y -= 40)
    for (LONG x = 40; x < client.right - 200; x += 60) {
      POINT p = {x, y};
      ClientToScreen(viewer, &p);
      candidates.push_back(p);
    }
  return VisiblePoint(viewer, candidates, "the viewer's 3D view", HTCLIENT);
}

POINT PanelButton(HWND viewer, int y) {
  POINT p = ButtonPoint(viewer, y);
  ClientToScreen(viewer, &p);
  return p;
}

void AwaitForeground(HWND window, const char* what) {
  if (!WaitFor([&] { return GetForegroundWindow() == window; }, kReactionMs, 10))
    Fail("%s is not the active window after the click", what);
}

// The screen's pixels (BGRA), the Direct3D view among them.
std::vector<DWORD> ScreenPixels() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  std::vector<DWORD> pixels(size_t(w) * h);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) Fail("cannot capture the screen");
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  std::copy_n(static_cast<const DWORD*>(bits), pixels.size(), pixels.begin());
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

size_t PixelsDiffering(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

size_t PixelsBlack(const std::vector<DWORD>& pixels) {
  return size_t(std::count_if(pixels.begin(), pixels.end(),
                              [](DWORD p) { return (p & 0xFFFFFF) == 0; }));
}

// The screen once the scene is drawn (most of the screen is not black: after a change
// of device it is until the first frame) and two pictures 300 ms apart are the same.
std::vector<DWORD> SteadyPixels(const char* when) {
  std::vector<DWORD> last = ScreenPixels(), now;
  const bool steady = WaitFor(
      [&] {
        Sleep(300);
        now = ScreenPixels();
        const bool same = PixelsDiffering(last, now) == 0 && PixelsBlack(now) < now.size() / 2;
        last = now;
        return same;
      },
      kReactionMs, 1);
  if (!steady) Fail("the picture %s does not settle", when);
  return now;
}

// F1 hides the help lines and F1 shows them again: the picture changes and comes back.
// Not connected, nothing else on the screen moves.
size_t ToggleHelpByKeys(const char* when) {
  const std::vector<DWORD> shown = SteadyPixels(when);
  size_t changed = 0;
  XInput("key F1");
  if (!WaitFor([&] { return (changed = PixelsDiffering(shown, ScreenPixels())) >= 500; }, kReactionMs,
               100))
    Fail("F1 %s: the picture did not change (%zu pixels)", when, changed);
  XInput("key F1");
  size_t left = 0;
  if (!WaitFor([&] { return (left = PixelsDiffering(shown, ScreenPixels())) == 0; }, kReactionMs, 100))
    Fail("F1 again %s: %zu pixels still differ from the picture with the help lines (F1 changed "
         "%zu)",
         when, left, changed);
  return changed;
}

// Alt+Enter to full screen, F1 there, Alt+Enter back, all by keys pressed on the display.
void RoundTripByKeys(HWND viewer, const char* after) {
  RECT windowed;
  GetWindowRect(viewer, &windowed);
  const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  XInput("key alt+Return");
  if (!SettlesAt(viewer, screen))
    Fail("Alt+Enter %s: the window is %s, not the display's %ldx%ld", after,
         Describe(viewer).c_str(), screen.right, screen.bottom);
  const size_t help = ToggleHelpByKeys(after);
  XInput("key alt+Return");
  if (!SettlesAt(viewer, windowed))
    Fail("Alt+Enter back %s: the window is %s, not %ldx%ld at %ld,%ld", after,
         Describe(viewer).c_str(), windowed.right - windowed.left,
         windowed.bottom - windowed.top, windowed.left, windowed.top);
  Say("Alt+Enter %s: %ldx%ld, F1 hid and showed the help lines (%zu pixels), Alt+Enter back to "
      "%ldx%ld at %ld,%ld",
      after, screen.right, screen.bottom, help, windowed.right - windowed.left,
      windowed.bottom - windowed.top, windowed.left, windowed.top);
}

int Beside(const std::wstring& requests, const std::wstring& profile) {
  g_xInput = requests;
  HWND viewer = nullptr, editor = nullptr;
  if (!WaitFor(
          [&] {
            viewer = TopWindow(IsViewerWindow);
            editor = TopWindow([](HWND w) { return TextOf(w).rfind(kEditorTitle, 0) == 0; });
            return viewer && editor;
          },
          60000, 20))
    Fail("the programs' windows did not appear (viewer %p, editor %p)", (void*)viewer,
         (void*)editor);
  const std::wstring title = TextOf(editor);
  if (title.size() < profile.size() || title.compare(title.size() - profile.size(), profile.size(),
                                                     profile) != 0)
    Fail("the editor did not open its last profile: \"%s\"", Narrow(title).c_str());
  DWORD viewerPid = 0, editorPid = 0;
  GetWindowThreadProcessId(viewer, &viewerPid);
  GetWindowThreadProcessId(editor, &editorPid);
  const UniqueHandle viewerProcess(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, viewerPid));
  const UniqueHandle editorProcess(
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, editorPid));
  if (!viewerProcess || !editorProcess) Fail("cannot open the programs' processes");
  Sleep(1000);
  Say("both programs shown; the editor opened %s", Narrow(profile).c_str());

  // The editor active, then the viewer by its title bar; the pointer over the 3D view.
  XClick(EditorPoint(editor));
  AwaitForeground(editor, "the editor");
  XClick(TitleBarPoint(viewer));
  AwaitForeground(viewer, "the viewer");
  PointAt(ViewPoint(viewer));
  Say("clicked into the editor, then on the viewer's title bar");
  RoundTripByKeys(viewer, "beside the editor");

  // "Connect to VXC" before any Browse; Enter closes its message box.
  XClick(PanelButton(viewer, kConnectY));
  std::wstring text;
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = ViewerMessageBox(viewerPid, &text)) != nullptr; }, kReactionMs, 5))
    Fail("no message box after Connect");
  if (text != L"Unable to create VXC Link.") Fail("Connect said \"%s\"", Narrow(text).c_str());
  XInput("key Return");
  if (!WaitFor([&] { return ViewerMessageBox(viewerPid, &text) == nullptr; }, kReactionMs, 5))
    Fail("Enter did not close the message box");
  PointAt(ViewPoint(viewer));
  RoundTripByKeys(viewer, "after the message box");

  // Browse, cancelled with Escape.
  XClick(PanelButton(viewer, kBrowseY));
  if (!WaitFor([&] { return SelectionWindow(viewerPid) != nullptr; }, kReactionMs, 5))
    Fail("no selection dialog (%s)", ViewerState(viewer).c_str());
  XInput("key Escape");
  if (!WaitFor([&] { return SelectionWindow(viewerPid) == nullptr; }, kReactionMs, 5))
    Fail("Escape did not cancel the selection dialog");
  PointAt(ViewPoint(viewer));
  RoundTripByKeys(viewer, "after a cancelled Browse");

  // Escape ends the viewer, then the editor.
  XInput("key Escape");
  DWORD code = 99;
  if (WaitForSingleObject(viewerProcess.get(), kReactionMs) != WAIT_OBJECT_0)
    Fail("Escape did not end the viewer");
  GetExitCodeProcess(viewerProcess.get(), &code);
  if (code != 0) Fail("the viewer ended with %lu", code);
  Say("Escape: the viewer ended with exit code 0");
  XClick(EditorPoint(editor));
  AwaitForeground(editor, "the editor");
  XInput("key Escape");
  if (WaitForSingleObject(editorProcess.get(), kReactionMs) != WAIT_OBJECT_0)
    Fail("Escape did not end the editor");
  GetExitCodeProcess(editorProcess.get(), &code);
  if (code != 0) Fail("the editor ended with %lu", code);
  Say("Escape: the editor ended with exit code 0");
  Say("beside: ok");
  return 0;
}

// ---- the viewer's code in this process ----

// What the model held at the last timer tick (UI thread), for the driver thread.
struct Sample {
  ActuatorJoints actuators[kActuatorCount] = {};
  float yaw = 0;
  bool model = false, connected = false;
  int ticks = 0;
};
std::mutex g_sampleLock;
Sample g_sample;
IVXCLink* g_seenLink = nullptr;  // one reference, taken at the first tick with a link

void CALLBACK TakeSample(HWND, UINT, UINT_PTR, DWORD) {
  std::lock_guard<std::mutex> lock(g_sampleLock);
  ++g_sample.ticks;
  g_sample.model = g_Machine != nullptr;
  g_sample.connected = LinkConnected();
  if (g_Machine) {
    std::copy(std::begin(g_Machine->m_actuators), std::end(g_Machine->m_actuators),
              g_sample.actuators);
    g_sample.yaw = g_Machine->m_platformYaw;
  }
  if (g_Link && !g_seenLink) {
    g_seenLink = g_Link->Link();
    g_seenLink->AddRef();
  }
}

Sample LastSample() {
  std::lock_guard<std::mutex> lock(g_sampleLock);
  return g_sample;
}

// The largest difference between the sampled joints and those the pose gives.
double JointDifference(const Sample& s, const double pose[6]) {
  WireJoints wire = {};
  SimulatorWireJoints(pose, wire.base, wire.tip);
  ActuatorJoints expected[kActuatorCount];
  float yaw = 0;
  MapWireJoints(wire, kPlatformHeightOffset, expected, &yaw);
  double worst = 0;
  for (int i = 0; i < kActuatorCount; ++i) {
    const Float3* a[] = {&s.actuators[i].base, &s.actuators[i].tip};
    const Float3* b[] = {&expected[i].base, &expected[i].tip};
    for (int j = 0; j < 2; ++j)
      worst =
          std::max({worst, std::fabs(double(a[j]->x - b[j]->x)),
                    std::fabs(double(a[j]->y - b[j]->y)), std::fabs(double(a[j]->z - b[j]->z))});
  }
  return worst;
}

// The model's yaw from a pose's yaw: the sign inverted, in radians.
double YawDifference(const Sample& s, const double pose[6]) {
  return std::fabs(s.yaw - -float(pose[3]) * 0.017453292f);
}

void WriteEditorSettings(const std::wstring& profile) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kEditorKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    Fail("cannot write the editor's settings");
  const DWORD type = 2;  // VXC-B
  RegSetValueExW(key, L"ProfileFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(profile.c_str()),
                 DWORD((profile.size() + 1) * sizeof(wchar_t)));
  RegSetValueExW(key, L"VXCAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(kControllerIp),
                 DWORD(sizeof kControllerIp));
  RegSetValueExW(key, L"VXCType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
  RegCloseKey(key);
}

// The editor, set to the bed's VXC-B controller, connected and streaming the profile.
HWND StartStreaming(const std::wstring& editor, const std::wstring& profile) {
  WriteEditorSettings(profile);
  g_program = StartProgram(
      editor, [](HWND w) { return TextOf(w).rfind(kEditorTitle, 0) == 0; }, kReactionMs, 5);
  if (!g_program.process) Fail("cannot start the editor (error %lu)", g_program.error);
  HWND main = g_program.window;
  if (!main) Fail("the editor's window did not appear");
  PostMessageW(GetDlgItem(main, 3), BM_CLICK, 0, 0);  // Connect
  if (!WaitFor([&] { return TextOf(GetDlgItem(main, 3)) == L"Disconnect"; }, kReactionMs, 5))
    Fail("the editor did not connect");
  PostMessageW(GetDlgItem(main, 4001), BM_CLICK, 0, 0);  // Motion Profile
  return main;
}

void StopEditor(HWND main) {
  PostKey(GetDlgItem(main, 2101), VK_ESCAPE);  // in a grid box, as the operator presses it
  AwaitEnd("editor");
}

void DriveLive(const std::wstring& editor, const std::wstring& profile, const std::wstring& record,
               const std::wstring& geometry) {
  const DWORD pid = GetCurrentProcessId();
  HWND viewer = nullptr;
  if (!WaitFor([&] { return (viewer = ViewerWindow(pid)) != nullptr; }, kReactionMs, 5))
    Fail("the viewer's window did not appear");
  if (!WaitFor([] { return LastSample().model; }, kReactionMs, 5)) Fail("no model");
  if (LastSample().connected) Fail("connected at start");

  Select(pid, OpenSelection(pid, viewer), true);
  if (!WaitFor([] { return LastSample().connected; }, kReactionMs, 5)) Fail("the viewer did not connect");
  Say("the viewer picked and connected the VXC-B controller");

  HWND main = StartStreaming(editor, profile);
  const std::string ip = Narrow(kControllerIp);
  if (!WaitFor([&] { return PointsTo(record, ip).size() >= 40; }, kReactionMs, 20))
    Fail("the editor streamed %zu points", PointsTo(record, ip).size());

  // Every sample is the kinematics of one streamed pose, and the poses move. The frame's
  // three reads are three requests: the controller may take a point between them.
  std::vector<size_t> matched;
  for (int i = 0; i < 20; ++i) {
    Sleep(60);
    const Sample s = LastSample();
    Sleep(40);  // the record holds the point once its joints can be read
    const std::vector<Point> points = PointsTo(record, ip);
    size_t best = points.size();
    double bestDifference = 1e9;
    for (size_t p = 0; p < points.size(); ++p) {
      const double d = JointDifference(s, points[p].pose);
      if (d < bestDifference) bestDifference = d, best = p;
    }
    if (bestDifference > 2e-5)
      Fail("sample %d is %g from every streamed pose's joints", i, bestDifference);
    // The angles are the frame's third read: the point taken then, or the next one.
    const bool yawOfThePose =
        YawDifference(s, points[best].pose) < 1e-6 ||
        (best + 1 < points.size() && YawDifference(s, points[best + 1].pose) < 1e-6);
    if (!yawOfThePose) Fail("sample %d: the yaw %g is not the pose's", i, double(s.yaw));
    matched.push_back(best);
  }
  std::sort(matched.begin(), matched.end());
  const size_t distinct = size_t(std::unique(matched.begin(), matched.end()) - matched.begin());
  if (distinct < 5) Fail("the samples matched only %zu poses", distinct);
  Say("the model took the joints of the streamed poses (20 samples, %zu poses)", distinct);

  PostKey(viewer, VK_F12);
  Sleep(500);
  TakePicture(viewer, geometry);
  Say("picture: a live pose with the details");

  StopEditor(main);
  PostKey(viewer, VK_ESCAPE);
}

int Live(const std::wstring& editor, const std::wstring& profile, const std::wstring& record,
         const std::wstring& geometry) {
  g_onFail = EndProgram;
  SetTimer(nullptr, 0, 50, &TakeSample);
  std::thread driver(DriveLive, editor, profile, record, geometry);
  const int code = RunViewer();
  driver.join();
  if (code != 0) Fail("RunViewer ended with %d", code);
  if (!g_seenLink) Fail("no link was seen");
  VARIANT_BOOL connected = VARIANT_TRUE;
  g_seenLink->IsConnected(0, &connected);
  g_seenLink->Release();
  if (connected != VARIANT_FALSE) Fail("the link is still connected after the end");
  Say("Escape: exit code 0, the link disconnected");
  Say("live: ok");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"program" && argc == 5) return Program(argv[2], argv[3], argv[4]);
  if (mode == L"live" && argc == 6) return Live(argv[2], argv[3], argv[4], argv[5]);
  if (mode == L"beside" && argc == 4) return Beside(argv[2], argv[3]);
  std::fprintf(
      stderr,
      "usage: viewer_driver program <TavroViewer.exe> <reads.log> <geometry>\n"
      "       viewer_driver live <TavroProfileEditor.exe> <profile> <record> <geometry>\n"
      "       viewer_driver beside <x-input-requests> <profile>\n");
  return 2;
}
