// editor_driver: drives the real TavroProfileEditor.exe from outside, as an operator
// would, inside the network test bed (tests/netns/editor_e2e.sh and
// editor_benchmark.sh start it under Wine in the bed's pc namespace, beside the
// simulator in lan). It finds the editor's windows, clicks buttons, names a file in
// the Open dialog, picks a row of the "Select Controller" list and reads the
// simulator's point record.
//
//   editor_driver e2e <editor.exe> <profile.tavro> <record.log> <geometry-file>
//       the end-to-end run; prints one line per step, "e2e: ok" at the end
//   editor_driver bench <editor.exe> <profile.tavro> <record.log> <starts> <seconds>
//       prints the start-up time and the pace of the points streamed for <seconds>
// Paths are Windows paths. Exit code 0 when every step passed. Every wait is bounded;
// on a failure the editor is terminated.
#include <windows.h>
#include <dlgs.h>

#include "DriverSupport.h"
#include "TestTime.h"
#include "WinHandles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const wchar_t kTitle[] = L"Wyn - Tavro Profile Editor";
const wchar_t kSettingsKey[] = L"Software\\Corvane, Inc\\TavroProfileEditor\\Wyn";
const wchar_t kControllerIp[] = L"10.213.1.11";  // the VXC-B controller of the bed
constexpr int kPlatformFileB = 1024;

// Control ids of the editor's main dialog.
enum {
  kConnect = 3,
  kBrowse = 17,
  kAddress = 1046,
  kMotionProfile = 4001,
  kGameController = 4002,
  kModel = 4003,
  kStepTime = 2100,
  kLoad = 15,
};

StartedProgram g_editor;  // the editor while it runs

HWND FindEditorWindow(const std::function<bool(HWND)>& match) {
  return FindProcessWindow(g_editor.pid, match);
}

bool IsMainWindow(HWND window) { return TextOf(window).rfind(kTitle, 0) == 0; }

HWND MainWindow() { return FindEditorWindow(IsMainWindow); }

HWND SelectionWindow() {
  return FindEditorWindow([](HWND w) { return TextOf(w) == L"Select Controller"; });
}

// A message box of the editor: a dialog with a text and no other known caption.
HWND MessageBoxWindow(std::wstring* text) {
  return FindEditorWindow([&](HWND w) {
    if (ClassOf(w) != L"#32770") return false;
    const std::wstring caption = TextOf(w);
    if (caption.rfind(kTitle, 0) == 0 && GetDlgItem(w, kConnect)) return false;  // the main dialog
    if (caption == L"Select Controller") return false;
    const std::wstring all = StaticTexts(w);
    if (all.empty()) return false;
    *text = all;
    return true;
  });
}

// The "Open" file dialog of a Load, owned by the editor.
HWND OpenFileWindow() {
  return FindEditorWindow([](HWND w) { return ClassOf(w) == L"#32770" && TextOf(w) == L"Open"; });
}

void Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) Fail("no control %d", id);
  PostMessageW(button, BM_CLICK, 0, 0);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// ---- settings, files ----

void WriteSettings(const std::wstring& profile, const wchar_t* address, DWORD type) {
  UniqueKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.put(),
                      nullptr) != ERROR_SUCCESS)
    Fail("cannot write the editor's settings");
  RegSetValueExW(key.get(), L"ProfileFile", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(profile.c_str()),
                 DWORD((profile.size() + 1) * sizeof(wchar_t)));
  if (address) {
    RegSetValueExW(key.get(), L"VXCAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(address),
                   DWORD((wcslen(address) + 1) * sizeof(wchar_t)));
    RegSetValueExW(key.get(), L"VXCType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type),
                   sizeof type);
  } else {
    RegDeleteValueW(key.get(), L"VXCAddress");
    RegDeleteValueW(key.get(), L"VXCType");
  }
}

std::wstring SettingString(const wchar_t* name) {
  wchar_t value[512] = L"";
  DWORD size = sizeof value;
  RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, value, &size);
  return value;
}

DWORD SettingInt(const wchar_t* name) {
  DWORD value = 0, size = sizeof value;
  RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
  return value;
}

// The editor's sample export: position, then the six values.
std::vector<std::vector<double>> ReadSamples(const std::wstring& path) {
  std::vector<std::vector<double>> samples;
  for (const std::string& line : ReadLines(path)) {
    std::istringstream s(line);
    unsigned position;
    std::vector<double> v(6);
    s >> position;
    for (double& x : v) s >> x;
    if (s) samples.push_back(v);
  }
  return samples;
}

size_t PointCount(const std::wstring& record, const std::string& address) {
  return PointsTo(record, address).size();
}

// ---- the editor's life ----

double StartEditor(const std::wstring& exe) {
  g_editor = StartProgram(exe, IsMainWindow, kReactionMs);
  if (!g_editor.process) Fail("cannot start %s (error %lu)", Narrow(exe).c_str(), g_editor.error);
  if (!g_editor.window) Fail("the editor's window did not appear");
  return g_editor.shownMs;
}

// Escape as the operator presses it in a grid box: the dialog's own loop turns it
// into Cancel. Returns the exit code; the editor must end within the bound.
DWORD EscapeAndWait(HWND main, const std::function<void()>& atClose = nullptr) {
  HWND box = GetDlgItem(main, kStepTime + 1);
  PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageW(box, WM_KEYUP, VK_ESCAPE, 0xC0010001);
  if (!WaitFor([&] { return !IsWindowVisible(main); }, kReactionMs, 2))
    Fail("Escape did not close the editor");
  if (atClose) atClose();
  if (WaitForSingleObject(g_editor.process.get(), kReactionMs) != WAIT_OBJECT_0)
    Fail("the editor did not end");
  DWORD code = 0;
  GetExitCodeProcess(g_editor.process.get(), &code);
  g_editor = StartedProgram();
  return code;
}

void Connect(HWND main) {
  Click(main, kConnect);
  std::wstring box;
  if (!WaitFor(
          [&] {
            return TextOf(GetDlgItem(main, kConnect)) == L"Disconnect" || MessageBoxWindow(&box);
          },
          kReactionMs, 2))
    Fail("connecting took too long");
  if (!box.empty()) Fail("connecting showed \"%s\"", Narrow(box).c_str());
}

std::wstring ExportPath(const std::wstring& profile) { return profile + L".txt"; }

// "Load ..." as the operator does it: the file's path typed into the Open dialog's name
// box (a combo box or an edit box, by the dialog's style), then Open.
void LoadThroughTheOpenDialog(HWND main, const std::wstring& path) {
  Click(main, kLoad);
  HWND open = nullptr;
  if (!WaitFor([&] { return (open = OpenFileWindow()) != nullptr; }, kReactionMs, 2))
    Fail("no Open dialog");
  HWND name = GetDlgItem(open, cmb13);
  if (!name) name = GetDlgItem(open, edt1);
  if (!name) Fail("the Open dialog has no file name box");
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Click(open, IDOK);
  if (!WaitFor([] { return OpenFileWindow() == nullptr; }, kReactionMs, 2))
    Fail("the Open dialog stayed");
}

// ---- end to end ----

void CheckStream(const std::vector<Point>& points,
                 const std::vector<std::vector<double>>& samples) {
  const int n = int(samples.size());
  if (n == 0) Fail("the sample export is empty");
  if (int(points.size()) < n + 5) Fail("only %zu points for %d samples", points.size(), n);
  if (points[0].index != 0) Fail("the first point has index %d", points[0].index);
  bool wrapped = false;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    if (p.file != kPlatformFileB) Fail("point %zu went to file %d", i, p.file);
    if (p.count != n) Fail("point %zu has count %d, the trajectory %d", i, p.count, n);
    if (p.writes != "138,139,0,6") Fail("point %zu was written as %s", i, p.writes.c_str());
    if (p.index < 0 || p.index >= n) Fail("point %zu has index %d", i, p.index);
    if (i > 0 && p.index != (points[i - 1].index + 1) % n)
      Fail("point %zu has index %d after %d", i, p.index, points[i - 1].index);
    if (i > 0 && p.index == 0) wrapped = true;
    for (int a = 0; a < 6; ++a)
      if (std::fabs(p.pose[a] - samples[p.index][a]) > 0.0006)
        Fail("point %zu (sample %d) axis %d is %g, the export says %g", i, p.index, a, p.pose[a],
             samples[p.index][a]);
  }
  if (!wrapped) Fail("the trajectory did not loop");
}

int EndToEnd(const std::wstring& exe, const std::wstring& profile, const std::wstring& record,
             const std::wstring& geometry) {
  WriteSettings(profile, nullptr, 0);
  Say("shown after %.0f ms", StartEditor(exe));
  HWND main = MainWindow();

  // The stored profile is loaded; no controller chosen yet.
  if (TextOf(main) != std::wstring(kTitle) + L" - " + profile)
    Fail("title \"%s\"", Narrow(TextOf(main)).c_str());
  const size_t steps = ReadLines(profile).size();
  auto checkRows = [&](const char* when) {
    for (size_t r = 1; r <= 15; ++r)
      if (bool(IsWindowVisible(GetDlgItem(main, kStepTime + int(r)))) != (r <= steps))
        Fail("row %zu %s", r, when);
  };
  checkRows("at start-up");
  if (TextOf(GetDlgItem(main, kModel)) != L"Unknown") Fail("model before browsing");
  Say("profile of %zu steps loaded", steps);

  // The order of the README's steps on Windows: "Load ..." a profile (a copy of the
  // stored one, in a folder of its own), then browse, pick, connect and run it.
  const size_t name = profile.find_last_of(L'\\') + 1;
  const std::wstring folder = profile.substr(0, name) + L"loaded";
  const std::wstring loaded = folder + L"\\" + profile.substr(name);
  CreateDirectoryW(folder.c_str(), nullptr);
  if (!CopyFileW(profile.c_str(), loaded.c_str(), FALSE)) Fail("cannot copy the profile");
  LoadThroughTheOpenDialog(main, loaded);
  if (!WaitFor([&] { return TextOf(main) == std::wstring(kTitle) + L" - " + loaded; }, kReactionMs, 2))
    Fail("title after the load \"%s\"", Narrow(TextOf(main)).c_str());
  if (SettingString(L"ProfileFile") != loaded) Fail("\"ProfileFile\" after the load");
  checkRows("after the load");
  Say("loaded %s through the Open dialog", Narrow(loaded).c_str());

  // Browse three times, with both controllers listed each time: Cancel takes
  // nothing; OK without a chosen row stores an empty address and the unknown type;
  // then the VXC-B controller is picked.
  enum Choice { kCancel, kNoRow, kPick };
  auto browse = [&](Choice choice) {
    Click(main, kBrowse);
    HWND selection = nullptr;
    if (!WaitFor([&] { return (selection = SelectionWindow()) != nullptr; }, kReactionMs, 2))
      Fail("no selection dialog");
    RemoteList rows(GetDlgItem(selection, 1000), g_editor.pid);
    if (!WaitFor([&] { return rows.Count() >= 2; }, kReactionMs, 2))
      Fail("%d controllers listed", rows.Count());
    if (choice == kPick) {
      int row = -1;
      for (int i = 0; i < rows.Count(); ++i)
        if (rows.Text(i, 2) == kControllerIp) row = i;
      if (row < 0) Fail("the VXC-B controller is not listed");
      rows.Select(row);
    }
    Click(selection, choice == kCancel ? IDCANCEL : IDOK);
    if (!WaitFor([] { return SelectionWindow() == nullptr; }, kReactionMs, 2))
      Fail("the selection dialog stayed");
  };
  browse(kCancel);
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, key.put()) == ERROR_SUCCESS &&
      RegQueryValueExW(key.get(), L"VXCType", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
    Fail("Cancel stored a controller");
  browse(kNoRow);
  if (TextOf(GetDlgItem(main, kAddress)) != L"" || TextOf(GetDlgItem(main, kModel)) != L"Unknown")
    Fail("panel after OK without a row");
  if (SettingString(L"VXCAddress") != L"" || SettingInt(L"VXCType") != 3)
    Fail("settings after OK without a row");
  Say("browse: Cancel takes nothing; OK without a row stores \"\" and type 3");
  browse(kPick);
  if (TextOf(GetDlgItem(main, kAddress)) != kControllerIp) Fail("address box after browsing");
  if (TextOf(GetDlgItem(main, kModel)) != L"VXC-B") Fail("model after browsing");
  if (SettingString(L"VXCAddress") != kControllerIp || SettingInt(L"VXCType") != 2)
    Fail("settings after browsing: \"%s\", %lu", Narrow(SettingString(L"VXCAddress")).c_str(),
         SettingInt(L"VXCType"));
  Say("picked %s (VXC-B), settings written", Narrow(kControllerIp).c_str());

  Connect(main);
  if (!Enabled(main, kMotionProfile) || !Enabled(main, kGameController) || Enabled(main, kBrowse))
    Fail("buttons after connecting");
  Say("connected");

  // The picture: the script takes it from the display, then lets us go on.
  if (!geometry.empty()) TakePicture(main, geometry);

  // Run the profile until it has looped.
  const std::string ip = Narrow(kControllerIp);
  Click(main, kMotionProfile);
  const std::wstring exported = ExportPath(loaded);  // beside the profile that runs
  // The editor writes and closes the export before the run starts, so it is read once
  // the first point has arrived: read earlier, it can still be half written.
  if (!WaitFor([&] { return PointCount(record, ip) > 0; }, kReactionMs, 2))
    Fail("no point streamed");
  const std::vector<std::vector<double>> samples = ReadSamples(exported);
  if (samples.empty()) Fail("no sample export");
  if (!WaitFor([&] { return PointCount(record, ip) >= samples.size() + 20; }, 60000, 2))
    Fail("%zu points streamed", PointCount(record, ip));
  if (Enabled(main, kMotionProfile) || !Enabled(main, kGameController))
    Fail("buttons while streaming");

  // "Game Controller" without a joystick: the message, both buttons enabled again.
  Click(main, kGameController);
  std::wstring text;
  HWND box = nullptr;
  if (!WaitFor([&] { return (box = MessageBoxWindow(&text)) != nullptr; }, kReactionMs, 2))
    Fail("no message box");
  if (text != L"Input device not found.") Fail("message \"%s\"", Narrow(text).c_str());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  if (!WaitFor([&] { return Enabled(main, kMotionProfile) && Enabled(main, kGameController); },
               kReactionMs, 2))
    Fail("buttons after the game-controller message");
  const size_t paused = PointCount(record, ip);
  Sleep(300);
  if (PointCount(record, ip) != paused) Fail("points still arrive after the switch");
  std::vector<Point> points = PointsTo(record, ip);
  CheckStream(points, samples);
  Say("streamed %zu points of %zu samples in order and in a loop on file %d", points.size(),
      samples.size(), kPlatformFileB);
  Say("game controller: \"Input device not found.\", both buttons enabled");

  // Streaming again continues after the last sample; Escape then ends the editor.
  Click(main, kMotionProfile);
  if (!WaitFor([&] { return PointCount(record, ip) >= paused + 10; }, kReactionMs, 2))
    Fail("streaming did not resume");
  size_t atClose = 0;
  const DWORD code = EscapeAndWait(main, [&] {
    Sleep(50);
    atClose = PointCount(record, ip);
  });
  Sleep(500);
  const size_t after = PointCount(record, ip);
  if (code != 0) Fail("the editor ended with %lu", code);
  if (after != atClose) Fail("%zu points arrived after the window closed", after - atClose);
  points = PointsTo(record, ip);
  CheckStream(points, samples);  // the resumed run continued in order
  Say("Escape while streaming: closed, no point after, exit code 0");
  Say("e2e: ok");
  return 0;
}

// ---- benchmark ----

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t rank = size_t(std::ceil(p * double(values.size())));
  return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

int Benchmark(const std::wstring& exe, const std::wstring& profile, const std::wstring& record,
              int starts, int seconds) {
  // Start-up: from CreateProcess to the main dialog on screen, profile loaded.
  WriteSettings(profile, kControllerIp, 2);
  std::vector<double> shown;
  for (int i = 0; i < starts; ++i) {
    shown.push_back(StartEditor(exe));
    EscapeAndWait(MainWindow());
  }
  std::printf(
      "editor start to dialog shown: first %.0f ms, median %.0f ms, max %.0f ms (%d starts)\n",
      shown[0], Percentile(shown, 0.5), Percentile(shown, 1.0), starts);

  // Streaming pace: the intervals between the points the simulator took.
  StartEditor(exe);
  HWND main = MainWindow();
  Connect(main);
  const std::string ip = Narrow(kControllerIp);
  const size_t before = PointCount(record, ip);
  Click(main, kMotionProfile);
  Sleep(DWORD(seconds) * 1000);
  EscapeAndWait(main);
  const std::vector<Point> points = PointsTo(record, ip);
  if (points.size() < before + 10) Fail("only %zu points streamed", points.size() - before);
  std::vector<double> intervals;
  for (size_t i = before + 1; i < points.size(); ++i)
    intervals.push_back(points[i].timeMs - points[i - 1].timeMs);
  const double median = Percentile(intervals, 0.5), p99 = Percentile(intervals, 0.99);
  std::printf(
      "streaming pace against the simulator's 50 ms: %zu intervals, median %.1f ms (%+.1f), "
      "99th percentile %.1f ms (%+.1f), min %.1f ms, max %.1f ms\n",
      intervals.size(), median, median - 50, p99, p99 - 50, Percentile(intervals, 0.0),
      Percentile(intervals, 1.0));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  g_onFail = [] {
    if (g_editor.process) TerminateProcess(g_editor.process.get(), 99);
  };
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"e2e" && argc == 6) return EndToEnd(argv[2], argv[3], argv[4], argv[5]);
  if (mode == L"bench" && argc == 7)
    return Benchmark(argv[2], argv[3], argv[4], _wtoi(argv[5]), _wtoi(argv[6]));
  std::fprintf(stderr,
               "usage: editor_driver e2e <editor.exe> <profile> <record> <geometry>\n"
               "       editor_driver bench <editor.exe> <profile> <record> <starts> <seconds>\n");
  return 2;
}
