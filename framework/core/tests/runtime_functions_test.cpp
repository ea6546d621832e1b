// The functions looked up at run time: the multi-monitor functions with and without
// USER32's entries, XInputEnable with and without its library, and the system folder
// that Direct3D 9 and XInput are loaded from (USER32's for InitFramework: the window's
// tests). The lookups are steered through the seams; each
// test starts as a fresh process would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "PlatformSeams.h"
#include "RuntimeFunctions.h"

namespace {

// Names looked up through the seam, and those that it reports missing.
std::vector<std::string> g_lookups;
// Compared exactly, including case. A test fills it after SetUp has emptied it.
std::vector<std::string> g_missing;
// Notes the name before deciding, so failed lookups are counted as well. The name is read as a
// string, so a lookup by ordinal would not work here.
FARPROC WINAPI SteeredLookup(HMODULE module, LPCSTR name) {
  g_lookups.push_back(name);
  for (const std::string& missing : g_missing) {
    if (missing == name) return nullptr;
  }
  return GetProcAddress(module, name);
}

// Reports every module as not loaded, whatever its name.
HMODULE WINAPI NoModule(LPCWSTR) { return nullptr; }

// A 1600 x 900 screen; any other metric is 0.
int WINAPI FakeScreen(int index) {
  return index == SM_CXSCREEN ? 1600 : index == SM_CYSCREEN ? 900 : 0;
}

// Each comparison adds 0 or 1, so the result is how often that exact name was looked up since
// SetUp.
int Count(const char* name) {
  int n = 0;
  for (const std::string& lookup : g_lookups) n += lookup == name;
  return n;
}

// Forgets the kept lookups before and after each test: one found or missed through a seam would
// otherwise carry over into the next test. The seam is a member, so it is in place before SetUp
// runs and lasts until after TearDown.
class RuntimeLookups : public testing::Test {
 protected:
  void SetUp() override {
    ForgetRuntimeLookups();
    g_lookups.clear();
    g_missing.clear();
  }
  void TearDown() override { ForgetRuntimeLookups(); }

  ScopedSeam<GetProcAddressFn> m_lookup{g_getProcAddress, &SteeredLookup};
};

// The 0xAB fill makes any field that is written, or left alone, visible; cbSize is set because the
// call checks it.
MONITORINFO Untouched() {
  MONITORINFO info;
  memset(&info, 0xAB, sizeof info);
  info.cbSize = sizeof info;
  return info;
}

using RuntimeMonitors = RuntimeLookups;

TEST_F(RuntimeMonitors, WithoutMonitorFromWindowEveryWindowIsThePrimaryScreen) {
  g_missing = {"MonitorFromWindow"};
  const HWND desktop = GetDesktopWindow();
  // No window, a real one and a made-up handle: the answer must not depend on the window, nor on
  // the flag that asks for null.
  const HWND windows[] = {nullptr, desktop, reinterpret_cast<HWND>(0x7777)};
  for (HWND window : windows) {
    EXPECT_EQ(PSEUDO_PRIMARY_MONITOR, MonitorFromWindowDynamic(window, MONITOR_DEFAULTTONULL));
  }
  // Looked up once, kept although nothing was found.
  EXPECT_EQ(1, Count("MonitorFromWindow"));
}

TEST_F(RuntimeMonitors, WithoutGetMonitorInfoOnlyThePseudoMonitorIsKnown) {
  g_missing = {"GetMonitorInfoW"};
  ScopedSeam<GetSystemMetricsFn> screen(g_getSystemMetrics, &FakeScreen);
  RECT work;
  // The work area is the real system's, while the screen size comes from the fake metrics, so the
  // two rectangles need not fit each other.
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));

  MONITORINFO info = Untouched();
  ASSERT_TRUE(GetMonitorInfoDynamic(PSEUDO_PRIMARY_MONITOR, &info));
  EXPECT_EQ(0, info.rcMonitor.left);
  EXPECT_EQ(0, info.rcMonitor.top);
  EXPECT_EQ(1600, info.rcMonitor.right);
  EXPECT_EQ(900, info.rcMonitor.bottom);
  EXPECT_TRUE(EqualRect(&work, &info.rcWork));
  EXPECT_EQ(static_cast<DWORD>(MONITORINFOF_PRIMARY), info.dwFlags);

  // FALSE with the info untouched for any other handle or a short record.
  const MONITORINFO before = Untouched();
  // MONITORINFO is 40 bytes (4 + 16 + 16 + 4), so size 39 is the largest that is still too short.
  const struct {
    const char* name;
    HMONITOR monitor;
    DWORD size;
  } refused[] = {
      {"another handle", reinterpret_cast<HMONITOR>(0x12340043), sizeof(MONITORINFO)},
      {"null handle", nullptr, sizeof(MONITORINFO)},
      {"the real primary", MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY),
       sizeof(MONITORINFO)},
      {"size 39", PSEUDO_PRIMARY_MONITOR, sizeof(MONITORINFO) - 1},
      {"size 0", PSEUDO_PRIMARY_MONITOR, 0},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    info = before;
    info.cbSize = r.size;
    EXPECT_FALSE(GetMonitorInfoDynamic(r.monitor, &info));
    MONITORINFO expected = before;
    expected.cbSize = r.size;
    // Compares the whole record, so even a single field written before the refusal would show.
    EXPECT_EQ(0, memcmp(&expected, &info, sizeof info));
  }
  EXPECT_FALSE(GetMonitorInfoDynamic(PSEUDO_PRIMARY_MONITOR, nullptr));
  // Seven calls so far, refused ones included, but a single lookup: the missing entry is
  // remembered.
  EXPECT_EQ(1, Count("GetMonitorInfoW"));
}

// A larger cbSize is accepted, but the device name is not filled in: its first character still
// holds two fill bytes, 0xABAB.
TEST_F(RuntimeMonitors, AnExtendedRecordGetsOnlyTheBasicFields) {
  g_missing = {"GetMonitorInfoW"};
  MONITORINFOEXW ex;
  memset(&ex, 0xAB, sizeof ex);
  ex.cbSize = sizeof ex;
  ASSERT_TRUE(GetMonitorInfoDynamic(PSEUDO_PRIMARY_MONITOR, &ex));
  EXPECT_EQ(static_cast<DWORD>(MONITORINFOF_PRIMARY), ex.dwFlags);
  EXPECT_EQ(0xABABu, static_cast<unsigned>(ex.szDevice[0]));
}

TEST_F(RuntimeMonitors, WithoutUser32BothFallBack) {
  ScopedSeam<GetModuleHandleFn> module(g_getModuleHandle, &NoModule);
  const HWND desktop = GetDesktopWindow();
  EXPECT_EQ(PSEUDO_PRIMARY_MONITOR, MonitorFromWindowDynamic(desktop, MONITOR_DEFAULTTONEAREST));
  MONITORINFO info = Untouched();
  EXPECT_TRUE(GetMonitorInfoDynamic(PSEUDO_PRIMARY_MONITOR, &info));
  // With no module handle there is nothing to search, so the lookup seam must not be reached at
  // all.
  EXPECT_TRUE(g_lookups.empty());
}

TEST_F(RuntimeMonitors, WithTheEntriesTheSystemAnswers) {
  const HWND desktop = GetDesktopWindow();
  const HMONITOR monitor = MonitorFromWindowDynamic(desktop, MONITOR_DEFAULTTOPRIMARY);
  EXPECT_EQ(MonitorFromWindow(desktop, MONITOR_DEFAULTTOPRIMARY), monitor);
  MONITORINFO mine = {}, system = {};
  mine.cbSize = system.cbSize = sizeof(MONITORINFO);
  ASSERT_TRUE(GetMonitorInfoDynamic(monitor, &mine));
  ASSERT_TRUE(GetMonitorInfoW(monitor, &system));
  // Both records start zeroed with the same cbSize, so a byte-for-byte comparison is fair.
  EXPECT_EQ(0, memcmp(&system, &mine, sizeof mine));
  // The pseudo handle means nothing to the system.
  EXPECT_FALSE(GetMonitorInfoDynamic(PSEUDO_PRIMARY_MONITOR, &mine));

  // Each entry is looked up once and independently of the other.
  MonitorFromWindowDynamic(nullptr, MONITOR_DEFAULTTOPRIMARY);
  GetMonitorInfoDynamic(monitor, &mine);
  EXPECT_EQ(1, Count("MonitorFromWindow"));
  EXPECT_EQ(1, Count("GetMonitorInfoW"));
}

// XInput, with a loader that can make xinput1_3.dll missing and an entry that records.
int g_xinputLoads = 0;
// Can be switched in the middle of a test, to let the library turn up later.
bool g_xinputMissing = false;
std::vector<BOOL> g_enables;

// Counts each attempt to load XInput, failed ones too. Other libraries go straight to the system.
HMODULE WINAPI XInputLoader(LPCWSTR name, HANDLE reserved, DWORD flags) {
  if (lstrcmpiW(name, L"xinput1_3.dll") == 0) {
    ++g_xinputLoads;
    if (g_xinputMissing) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  return LoadLibraryExW(name, reserved, flags);
}

void WINAPI RecordEnable(BOOL enable) { g_enables.push_back(enable); }

// The steered lookup, with our recording entry in place of the real XInputEnable.
FARPROC WINAPI RecordingXInputEnable(HMODULE module, LPCSTR name) {
  FARPROC found = SteeredLookup(module, name);
  // Replaces only an entry that was found, so listing XInputEnable in g_missing still hides it.
  if (found && lstrcmpA(name, "XInputEnable") == 0) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&RecordEnable));
  }
  return found;
}

// Both this class and its base set the GetProcAddress seam. The base's member is built first, so
// RecordingXInputEnable is the one in force, and it calls SteeredLookup itself to keep the
// counting.
class RuntimeXInput : public RuntimeLookups {
 protected:
  void SetUp() override {
    RuntimeLookups::SetUp();
    g_xinputLoads = 0;
    g_xinputMissing = false;
    g_enables.clear();
  }
  ScopedSeam<LoadLibraryFn> m_loader{g_loadLibrary, &XInputLoader};
  ScopedSeam<GetProcAddressFn> m_entry{g_getProcAddress, &RecordingXInputEnable};
};

// Unlike a missing monitor function, a failed load is not remembered: three calls make three
// attempts, and the fourth succeeds once the library is there.
TEST_F(RuntimeXInput, WithoutTheLibraryNothingHappensAndEachCallTriesAgain) {
  g_xinputMissing = true;
  EnableXInput(true);
  EnableXInput(false);
  EnableXInput(true);
  EXPECT_EQ(3, g_xinputLoads);
  EXPECT_TRUE(g_enables.empty());

  g_xinputMissing = false;
  EnableXInput(false);
  EXPECT_EQ(4, g_xinputLoads);
  EXPECT_EQ(std::vector<BOOL>({FALSE}), g_enables);
}

// The library loads but lacks the entry. Each call then repeats both the load and the lookup,
// hence 2 and 2.
TEST_F(RuntimeXInput, WithoutTheEntryNothingHappensAndEachCallTriesAgain) {
  g_missing = {"XInputEnable"};
  EnableXInput(true);
  EnableXInput(true);
  EXPECT_EQ(2, g_xinputLoads);
  EXPECT_EQ(2, Count("XInputEnable"));
  EXPECT_TRUE(g_enables.empty());
}

// After the first success neither step is repeated, yet each state still reaches the entry, in
// order.
TEST_F(RuntimeXInput, AFoundEntryIsKeptAndCalledWithEachState) {
  EnableXInput(true);
  EnableXInput(false);
  EnableXInput(true);
  EXPECT_EQ(1, g_xinputLoads);
  EXPECT_EQ(1, Count("XInputEnable"));
  EXPECT_EQ(std::vector<BOOL>({TRUE, FALSE, TRUE}), g_enables);
}

// Every library that the framework loads, asked for in the system folder only.
std::vector<std::pair<std::wstring, DWORD>> g_loads;
// Notes the name and flags, then really loads, so the code under test goes on as usual.
HMODULE WINAPI RecordingLoader(LPCWSTR name, HANDLE reserved, DWORD flags) {
  g_loads.push_back({name, flags});
  return LoadLibraryExW(name, reserved, flags);
}

TEST(RuntimeFunctions, LibrariesComeFromTheSystemFolder) {
  const struct {
    const char* name;
    void (*use)();
    const wchar_t* library;
  } cases[] = {
      {"Direct3D 9", [] { EXPECT_TRUE(LoadDirect3D9()); }, L"d3d9.dll"},
      {"XInput", [] { EnableXInput(true); }, L"xinput1_3.dll"},
  };
  ScopedSeam<LoadLibraryFn> loader(g_loadLibrary, &RecordingLoader);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a library kept from an earlier test would not be loaded again, and g_loads
    // would stay empty.
    ForgetRuntimeLookups();
    g_loads.clear();
    c.use();
    // Exactly one load, and a stop here before g_loads[0] is read from an empty list.
    ASSERT_EQ(1u, g_loads.size());
    EXPECT_EQ(0, lstrcmpiW(c.library, g_loads[0].first.c_str()));
    // With this flag alone Windows searches only System32, so a DLL of the same name beside the
    // program is not picked up.
    EXPECT_EQ(static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32), g_loads[0].second);
  }
  ForgetRuntimeLookups();
}

TEST(RuntimeFunctions, TheRealXInputEnableIsFoundAndCalled) {
  // Wine ships xinput1_3.dll with XInputEnable.
  ForgetRuntimeLookups();
  EnableXInput(false);
  // Ends with true, so that XInput is left enabled for the rest of the process.
  EnableXInput(true);
  EXPECT_NE(nullptr, GetModuleHandleW(L"xinput1_3.dll"));
  ForgetRuntimeLookups();
}

}  // namespace
