// What the network tests' driver programs share: failing and reporting a step, the
// texts of a message box, the rows of a list view in another process, and the
// simulator's records; starting a program and finding its windows come from
// tests/support (ProgramWindows.h). Windows programs run under Wine in the test bed's
// pc namespace; one thread drives, as an operator would.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ProgramWindows.h"

// How long a driver waits for a program's reaction (a window, a dialog, a poll, a
// picture): a guard against a hang, not a timing. On a machine kept busy the viewer's
// first selection dialog took 8 s to appear.
constexpr int kReactionMs = 60000;

// Prints "FAIL: ..." and ends the driver with exit code 1, after the hook (which ends
// the program under test) when one is set.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
extern std::function<void()> g_onFail;

// One line on the standard output, flushed.
void Say(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

std::string Narrow(const std::wstring& text);

// The texts of the static controls of a message box, joined; empty for a window
// without any.
std::wstring StaticTexts(HWND window);

// The picture of a window, taken by the test script (netns_screenshot): the window is
// raised, its rectangle written into the geometry file (WxH+X+Y), and the driver waits
// for the script's "<geometry>.done", then removes both files.
void TakePicture(HWND window, const std::wstring& geometry);

// A report-style list view, possibly in another process: LVITEM and the texts are
// passed through memory allocated there.
class RemoteList {
 public:
  RemoteList(HWND list, DWORD pid);
  ~RemoteList();
  int Count() const;
  std::wstring Text(int item, int column);
  void Select(int item);

  RemoteList(const RemoteList&) = delete;
  RemoteList& operator=(const RemoteList&) = delete;

 private:
  HWND m_list;
  HANDLE m_process = nullptr;
  void* m_memory = nullptr;
};

// The lines of a text file without '#' comments and empty lines, CR stripped.
std::vector<std::string> ReadLines(const std::wstring& path);

// One line of the simulator's point record (simulator/PointRecorder.h).
struct Point {
  double timeMs;
  std::string address;
  int file, index, count;
  double pose[6];
  std::string writes;
};
std::vector<Point> ReadRecord(const std::wstring& path);
std::vector<Point> PointsTo(const std::wstring& record, const std::string& address);

// One line of the simulator's read record: a read request one controller answered.
struct Read {
  double timeMs;
  std::string address;
  int file, element, count;
};
std::vector<Read> ReadReads(const std::wstring& path);
