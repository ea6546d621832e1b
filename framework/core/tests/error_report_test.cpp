// ShowErrorMessage through the message-box and system-metrics seams, the state
// accessors without a device, and GetDirect3D with Direct3D present and missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DXState.h"
#include "FrameworkErrors.h"
#include "MessageBoxes.h"
#include "PlatformSeams.h"
#include "RuntimeFunctions.h"

namespace {

// Tests error reporting and the state accessors against a local DXState that each fixture installs
// in g_DXState and takes out again. Fakes placed in the platform seams replace the system metrics,
// library loader and entry lookup, and file-level variables steer them. The error tests read back
// the recorded message boxes and g_ExitCode; the Direct3D tests count loads to tell a cached
// result from a new attempt.
int g_remoteSession = 0;

int WINAPI FakeMetrics(int index) { return index == SM_REMOTESESSION ? g_remoteSession : 0; }

// A zero-filled state record with boxes on, as the viewer's start-up makes it.
class ErrorReport : public testing::Test {
 protected:
  // The steering variable and the exit code are process-wide, so values left by an earlier test
  // must be cleared here.
  void SetUp() override {
    g_remoteSession = 0;
    g_ExitCode = 0;
    m_state.m_showMessageBoxes = 1;
    g_DXState = &m_state;
  }
  // The record is a member of the fixture, so the global pointer must not outlive it.
  void TearDown() override { g_DXState = nullptr; }

  DXState m_state = {};
  BoxRecorder m_boxes;
  ScopedSeam<GetSystemMetricsFn> m_metrics{g_getSystemMetrics, &FakeMetrics};
};

// The exit codes are written out here rather than read from the table, so a changed table entry
// fails the test. The remote rows expect the same exit codes as their local ones, 3 and 4.
TEST_F(ErrorReport, ATableCodeSetsItsExitCodeAndShowsItsTextOnce) {
  const struct {
    const char* name;
    int32_t code;
    int remote;
    int exitCode;
  } cases[] = {
      {"Direct3D init", DX_E_DIRECT3D_INIT, 0, 2},
      {"no device", DX_E_NO_DEVICE, 0, 3},
      {"no device in a remote session", DX_E_NO_DEVICE, 1, 3},
      {"media missing", DX_E_MEDIA_MISSING, 0, 4},
      {"media missing in a remote session", DX_E_MEDIA_MISSING, 1, 4},
      {"device leak", DX_E_DEVICE_LEAK, 0, 5},
      {"device create", DX_E_DEVICE_CREATE, 0, 6},
      {"device reset", DX_E_DEVICE_RESET, 0, 7},
      {"create callback", DX_E_CREATE_CALLBACK, 0, 8},
      {"reset callback", DX_E_RESET_CALLBACK, 0, 9},
  };
  // Only the value matters: it is compared with the owner that the box was given.
  m_state.m_hWnd = reinterpret_cast<HWND>(0x4242);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, boxes from earlier rows would add up and the count of one would fail from the
    // second row on.
    ClearShownBoxes();
    g_remoteSession = c.remote;
    ShowErrorMessage(c.code);
    EXPECT_EQ(c.exitCode, g_ExitCode);
    const std::vector<ShownBox> boxes = ShownBoxes();
    ASSERT_EQ(1u, boxes.size());
    // Takes the expected text from the production function, so this checks that the session flag
    // is passed on; the next test spells out both no-device texts.
    EXPECT_EQ(FrameworkErrorText(c.code, c.remote != 0), boxes[0].text);
    EXPECT_EQ(L"Tavro Viewer", boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes[0].type);  // one OK button
    EXPECT_EQ(m_state.m_hWnd, boxes[0].owner);
  }
}

TEST_F(ErrorReport, TheRemoteSessionTextAndABoxWithoutOwner) {
  g_remoteSession = 1;
  ShowErrorMessage(DX_E_NO_DEVICE);
  g_remoteSession = 0;
  ShowErrorMessage(DX_E_NO_DEVICE);
  const std::vector<ShownBox> boxes = ShownBoxes();
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ(L"Direct3D does not work over a remote session.", boxes[0].text);
  EXPECT_EQ(L"Could not find any compatible Direct3D devices.", boxes[1].text);
  // The fixture's zero-filled record has no window, and the null handle is passed on as the owner.
  EXPECT_EQ(nullptr, boxes[1].owner);
}

TEST_F(ErrorReport, OtherCodesSetExitCodeOneAndShowNothing) {
  const HRESULT others[] = {E_FAIL, E_OUTOFMEMORY, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)};
  for (HRESULT code : others) {
    SCOPED_TRACE(code);
    // Cleared for each code, so that the 1 must come from this call and not from the previous one.
    g_ExitCode = 0;
    ShowErrorMessage(code);
    EXPECT_EQ(1, g_ExitCode);
  }
  EXPECT_TRUE(ShownBoxes().empty());
}

// Each report overwrites the exit code, even one outside the table: 4, then 6, then 1, then 2.
TEST_F(ErrorReport, TheLastOfTwoReportsHoldsTheExitCode) {
  ShowErrorMessage(DX_E_MEDIA_MISSING);
  ShowErrorMessage(DX_E_DEVICE_CREATE);
  EXPECT_EQ(6, g_ExitCode);
  ShowErrorMessage(E_FAIL);
  EXPECT_EQ(1, g_ExitCode);
  ShowErrorMessage(DX_E_DIRECT3D_INIT);
  EXPECT_EQ(2, g_ExitCode);
  // Four reports but three boxes, because E_FAIL is not in the table.
  EXPECT_EQ(3u, ShownBoxes().size());
}

TEST_F(ErrorReport, WithBoxesOffTheExitCodeIsStillSet) {
  m_state.m_showMessageBoxes = 0;
  ShowErrorMessage(DX_E_RESET_CALLBACK);
  EXPECT_EQ(9, g_ExitCode);
  EXPECT_TRUE(ShownBoxes().empty());
}

class StateAccessors : public testing::Test {
 protected:
  void SetUp() override { g_DXState = &m_state; }
  void TearDown() override { g_DXState = nullptr; }
  DXState m_state = {};
};

// The two accessors differ without settings: IsWindowedMode says true, while the zero-filled copy
// has Windowed at 0. Code that needs the mode must therefore ask IsWindowedMode and not read the
// copy.
TEST_F(StateAccessors, WithoutADeviceWindowedAndAllZeroSettings) {
  EXPECT_TRUE(IsWindowedMode());
  const DeviceSettings settings = GetDeviceSettings();
  const DeviceSettings zero = {};
  EXPECT_EQ(0, memcmp(&zero, &settings, sizeof settings));
  // An all-zero record reads as not windowed.
  EXPECT_NE(1, settings.presentParams.Windowed);
}

// The value 2 shows that the accessor compares with 1 and does not take any non-zero value as
// windowed.
TEST_F(StateAccessors, WindowedOnlyWhenTheFieldIsOne) {
  const struct {
    const char* name;
    BOOL windowed;
    bool expected;
  } cases[] = {{"full screen", 0, false}, {"windowed", 1, true}, {"other non-zero", 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceSettings current = {};
    current.presentParams.Windowed = c.windowed;
    m_state.m_deviceSettings = &current;
    EXPECT_EQ(c.expected, IsWindowedMode());
  }
  // The settings were local to the loop body, so the pointer is cleared rather than left dangling.
  m_state.m_deviceSettings = nullptr;
}

TEST_F(StateAccessors, GetDeviceSettingsGivesACopy) {
  DeviceSettings current = {};
  current.adapterOrdinal = 1;
  current.adapterFormat = D3DFMT_X8R8G8B8;
  current.presentParams.BackBufferWidth = 640;
  m_state.m_deviceSettings = &current;
  DeviceSettings copy = GetDeviceSettings();
  EXPECT_EQ(0, memcmp(&current, &copy, sizeof copy));
  // Changing the copy to 800 must leave the record's own settings at 640.
  copy.presentParams.BackBufferWidth = 800;
  EXPECT_EQ(640u, current.presentParams.BackBufferWidth);
  m_state.m_deviceSettings = nullptr;
}

// GetDirect3D, with the library loader steered through its seam.
int g_loads = 0;
bool g_d3d9Missing = false;
// Counts only requests for d3d9.dll, including those made to fail. The others go to the real
// loader, so the success path needs Direct3D 9 on the machine.
HMODULE WINAPI CountingLoader(LPCWSTR name, HANDLE reserved, DWORD flags) {
  if (lstrcmpiW(name, L"d3d9.dll") == 0) {
    ++g_loads;
    if (g_d3d9Missing) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  }
  return LoadLibraryExW(name, reserved, flags);
}
// Hides a single name and passes other lookups through, which imitates a library that loads but
// lacks its entry point.
FARPROC WINAPI NoDirect3DCreate9(HMODULE module, LPCSTR name) {
  return lstrcmpA(name, "Direct3DCreate9") == 0 ? nullptr : GetProcAddress(module, name);
}

class Direct3DObject : public StateAccessors {
 protected:
  void SetUp() override {
    StateAccessors::SetUp();
    // A library handle kept from an earlier test would make LoadDirect3D9 return before it reaches
    // the loader, and the load counts would be wrong.
    ForgetRuntimeLookups();
    g_loads = 0;
    g_d3d9Missing = false;
  }
  void TearDown() override {
    // The record does not release its Direct3D object by itself, so the test gives back the
    // reference that GetDirect3D stored.
    if (m_state.m_direct3D) m_state.m_direct3D->Release();
    ForgetRuntimeLookups();
    StateAccessors::TearDown();
  }
  ScopedSeam<LoadLibraryFn> m_loader{g_loadLibrary, &CountingLoader};
};

TEST_F(Direct3DObject, MissingLibraryGivesNullAndIsRetriedOnEveryCall) {
  g_d3d9Missing = true;
  EXPECT_EQ(nullptr, GetDirect3D());
  EXPECT_EQ(nullptr, GetDirect3D());
  EXPECT_EQ(2, g_loads);
  EXPECT_EQ(nullptr, m_state.m_direct3D);

  // Once the library is there, the next call gets the object, and keeps it.
  g_d3d9Missing = false;
  IDirect3D9* direct3D = GetDirect3D();
  ASSERT_NE(nullptr, direct3D);
  EXPECT_EQ(direct3D, m_state.m_direct3D);
  EXPECT_EQ(direct3D, GetDirect3D());
  // Two failed loads and one successful one make 3; the last GetDirect3D returns the stored object
  // without reaching the loader.
  EXPECT_EQ(3, g_loads);
}

TEST_F(Direct3DObject, MissingEntryPointLoadsTheLibraryButGivesNull) {
  ScopedSeam<GetProcAddressFn> lookup(g_getProcAddress, &NoDirect3DCreate9);
  EXPECT_TRUE(LoadDirect3D9());
  EXPECT_EQ(nullptr, Direct3DCreate9Entry());
  EXPECT_EQ(nullptr, GetDirect3D());
  EXPECT_EQ(nullptr, GetDirect3D());
  // Three calls reach LoadDirect3D9, one directly and two through GetDirect3D, but the last two
  // stop at the handle already kept.
  EXPECT_EQ(1, g_loads);  // the library stays loaded; only the object is tried again
}

}  // namespace
