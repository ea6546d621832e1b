// The drivers' shared helpers (DriverSupport.h).
#include "DriverSupport.h"

#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "TestTime.h"

// Failures end the driver on the spot, so the other helpers here carry no error results: they
// return plain values or call Fail. List view rows are reached by writing a request into the other
// process, sending a message and reading the answer back. The record readers parse their file
// afresh on each call, so a caller can poll a file that is still growing.
std::function<void()> g_onFail;

void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::printf("FAIL: ");
  std::vprintf(format, args);
  std::printf("\n");
  va_end(args);
  std::fflush(stdout);
  if (g_onFail) g_onFail();
  std::exit(1);
}

void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  std::printf("\n");
  va_end(args);
  std::fflush(stdout);
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 128 ? char(c) : '?';
  return out;
}

std::wstring StaticTexts(HWND window) {
  std::wstring all;
  // Visits direct children only, in Z order, and joins their texts without a separator.
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == L"Static") all += TextOf(c);
  return all;
}

void TakePicture(HWND window, const std::wstring& geometry) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  Sleep(300);
  RECT r;
  GetWindowRect(window, &r);
  FILE* f = _wfopen(geometry.c_str(), L"w");
  if (!f) Fail("cannot write the geometry file");
  // A window from (100, 50) to (740, 530) is written as 640x480+100+50.
  std::fprintf(f, "%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  std::fclose(f);
  const std::wstring done = geometry + L".done";
  if (!WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
               kReactionMs, 20))
    Fail("no picture was taken");
  DeleteFileW(geometry.c_str());
  // A leftover .done file would end the next wait for the same geometry path at once.
  DeleteFileW(done.c_str());
}

RemoteList::RemoteList(HWND list, DWORD pid) : m_list(list) {
  m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  // One page serves each request: the LVITEMW at its start, the text from byte 512.
  if (m_process) m_memory = VirtualAllocEx(m_process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE);
  if (!m_memory) Fail("cannot reach the list's process");
}

RemoteList::~RemoteList() {
  VirtualFreeEx(m_process, m_memory, 0, MEM_RELEASE);
  CloseHandle(m_process);
}

int RemoteList::Count() const { return int(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)); }

std::wstring RemoteList::Text(int item, int column) {
  LVITEMW lv = {};
  lv.iSubItem = column;
  lv.cchTextMax = 256;
  // This address is valid only in the list's process. The 256 characters take 512 bytes, so the
  // text ends at byte 1024 of the 4096.
  lv.pszText = reinterpret_cast<LPWSTR>(static_cast<BYTE*>(m_memory) + 512);
  WriteProcessMemory(m_process, m_memory, &lv, sizeof lv, nullptr);
  SendMessageW(m_list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(m_memory));
  wchar_t text[256] = L"";
  // Reads 255 characters at most, so the last element of the zeroed buffer stays as terminator.
  ReadProcessMemory(m_process, lv.pszText, text, sizeof text - sizeof(wchar_t), nullptr);
  return text;
}

void RemoteList::Select(int item) {
  LVITEMW lv = {};
  // stateMask limits the change to these two bits; the item's other state bits keep their values.
  lv.stateMask = lv.state = LVIS_SELECTED | LVIS_FOCUSED;
  WriteProcessMemory(m_process, m_memory, &lv, sizeof lv, nullptr);
  SendMessageW(m_list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(m_memory));
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  // A file that cannot be opened gives no lines rather than a failure, so polling may begin before
  // it exists.
  std::ifstream in(Narrow(path));
  for (std::string line; std::getline(in, line);) {
    // Stripped before the empty check, so a line holding only a CR is dropped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

std::vector<Point> ReadRecord(const std::wstring& path) {
  std::vector<Point> points;
  for (const std::string& line : ReadLines(path)) {
    std::istringstream s(line);
    unsigned long long n;
    Point p;
    // The leading number is parsed to step over it and then discarded.
    s >> n >> p.timeMs >> p.address >> p.file >> p.index >> p.count;
    for (double& v : p.pose) s >> v;
    s >> p.writes;
    // A failed extraction makes the later ones fail too, so this one check drops a line with a
    // missing or malformed field.
    if (s) points.push_back(p);
  }
  return points;
}

std::vector<Point> PointsTo(const std::wstring& record, const std::string& address) {
  std::vector<Point> points;
  for (const Point& p : ReadRecord(record))
    if (p.address == address) points.push_back(p);
  return points;
}

std::vector<Read> ReadReads(const std::wstring& path) {
  std::vector<Read> reads;
  for (const std::string& line : ReadLines(path)) {
    std::istringstream s(line);
    Read r;
    // Unlike a point line, a read line starts directly with the time.
    s >> r.timeMs >> r.address >> r.file >> r.element >> r.count;
    if (s) reads.push_back(r);
  }
  return reads;
}
