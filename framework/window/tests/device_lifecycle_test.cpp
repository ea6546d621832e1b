// The device lifecycle against the fake Direct3D object and devices, with a real main
// window: the callbacks' order and flags for creation, reset, release and change of
// settings, the failures and what they leave, the leak report, the vertex-processing
// choice (also without caps), the window's placement on the adapter's monitor
// (centred, kept, left maximised), the outer application still marked after an inner
// one, and the start-up device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceLifecycle.h"
#include "FrameworkErrors.h"
#include "LifecycleFakes.h"
#include "MessageBoxes.h"
#include "RuntimeFunctions.h"
#include "WindowDeviceScope.h"

namespace {

using Log = std::vector<std::string>;

// The box texts are compared whole with what ShownBoxTexts returns, so a change of one word where
// the boxes are made has to be repeated here.
const wchar_t kCreateCallbackText[] = L"An error occurred in the device create callback function.";
const wchar_t kResetCallbackText[] = L"An error occurred in the device reset callback function.";
const wchar_t kMediaText[] = L"Could not find required media.";
const wchar_t kCreateText[] = L"Failed creating the Direct3D device.";
const wchar_t kLeakText[] =
    L"The Direct3D device has a non-zero reference count, meaning some objects were not "
    L"released.";

// One row of the table. The steps run in the order startWithDevice, steer, action; then the
// result, the whole log, the four state flags and the boxes are compared. Whatever steer itself
// makes the fakes log counts as part of the row unless steer clears the log again.
struct LifecycleCase {
  const char* name;
  bool startWithDevice;                 // a 1000 x 700 device first, log cleared after
  std::function<void(FakeBed&)> steer;  // before the action
  std::function<HRESULT(FakeBed&)> action;
  HRESULT result;
  // The complete log in its exact order: an extra call fails the row just as a missing one does.
  Log log;
  struct {
    // Expected after the action: the created and reset marks, and whether the device and settings
    // pointers are set.
    bool created, reset, device, settings;
  } after;
  std::vector<std::wstring> boxes;
};

// Takes a bed it doesn't use so that it fits the signature of LifecycleCase::action; it also makes
// the first device for rows that start with one.
HRESULT Apply1000x700(FakeBed&) { return ApplyDeviceSettings(WindowedSettings(1000, 700), false); }

TEST(DeviceLifecycle, CallbacksAndFlagsFollowTheTable) {
  // The full log of a successful creation. The failure rows take its entries by index: a failing
  // OnCreateDevice leaves entries 0 and 1, then "device1.Release()", and no OnDestroyDevice, since
  // that device was not accepted.
  const Log created1 = {"CreateDevice(0, 64, 1000, 700, 1)", "OnCreateDevice(device1, 1000, 700)",
                        "OnResetDevice(device1, 1000, 700)"};
  // The rows show two patterns of failure. A failed creation shows one box and leaves neither
  // device nor settings, except for a lost device, which gives S_OK, no box and keeps the
  // settings. A failed reset shows no box and keeps device and settings, with just the reset mark
  // cleared, so that it can be tried again.
  const LifecycleCase cases[] = {
      {"creation", false, nullptr, Apply1000x700, S_OK, created1, {true, true, true, true}, {}},
      {"creation, OnCreateDevice fails: released without callback",
       false,
       [](FakeBed& bed) { bed.callbacks.createResult = E_FAIL; },
       Apply1000x700,
       DX_E_CREATE_CALLBACK,
       {created1[0], created1[1], "device1.Release()"},
       {false, false, false, false},
       {kCreateCallbackText}},
      {"creation, OnCreateDevice misses media: the code passes",
       false,
       [](FakeBed& bed) { bed.callbacks.createResult = DX_E_MEDIA_MISSING; },
       Apply1000x700,
       DX_E_MEDIA_MISSING,
       {created1[0], created1[1], "device1.Release()"},
       {false, false, false, false},
       {kMediaText}},
      {"creation, OnResetDevice fails: only OnDestroyDevice follows",
       false,
       [](FakeBed& bed) { bed.callbacks.resetResult = E_FAIL; },
       Apply1000x700,
       DX_E_RESET_CALLBACK,
       {created1[0], created1[1], created1[2], "OnDestroyDevice()", "device1.Release()"},
       {false, false, false, false},
       {kResetCallbackText}},
      {"creation, CreateDevice fails: neither device nor settings remain",
       false,
       [](FakeBed& bed) { bed.maker.results = {E_FAIL}; },
       Apply1000x700,
       DX_E_DEVICE_CREATE,
       {"CreateDevice(0, 64, 1000, 700, 1) -> failed"},
       {false, false, false, false},
       {kCreateText}},
      {"creation, the device is lost: no device, settings kept",
       false,
       [](FakeBed& bed) { bed.maker.results = {D3DERR_DEVICELOST}; },
       Apply1000x700,
       S_OK,
       {"CreateDevice(0, 64, 1000, 700, 1) -> failed"},
       {false, false, false, true},
       {}},
      {"reset",
       true,
       nullptr,
       [](FakeBed&) { return ResetEnvironment(); },
       S_OK,
       {"OnLostDevice()", "device1.Reset(1000, 700, 1)", "OnResetDevice(device1, 1000, 700)"},
       {true, true, true, true},
       {}},
      {"reset, OnResetDevice fails: OnLostDevice follows",
       true,
       [](FakeBed& bed) { bed.callbacks.resetResult = E_FAIL; },
       [](FakeBed&) { return ResetEnvironment(); },
       DX_E_RESET_CALLBACK,
       {"OnLostDevice()", "device1.Reset(1000, 700, 1)", "OnResetDevice(device1, 1000, 700)",
        "OnLostDevice()"},
       {true, false, true, true},
       {}},
      {"reset, the device is still lost",
       true,
       [](FakeBed& bed) { bed.maker.Last()->resetResult = D3DERR_DEVICELOST; },
       [](FakeBed&) { return ResetEnvironment(); },
       D3DERR_DEVICELOST,
       {"OnLostDevice()", "device1.Reset(1000, 700, 1)"},
       {true, false, true, true},
       {}},
      {"reset fails otherwise",
       true,
       [](FakeBed& bed) { bed.maker.Last()->resetResult = D3DERR_DRIVERINTERNALERROR; },
       [](FakeBed&) { return ResetEnvironment(); },
       DX_E_DEVICE_RESET,
       {"OnLostDevice()", "device1.Reset(1000, 700, 1)"},
       {true, false, true, true},
       {}},
      {"a second reset after a failed reset callback calls OnLostDevice no more",
       true,
       [](FakeBed& bed) {
         // The first reset fails in its callback, which has already brought the closing
         // OnLostDevice. The callback is then made to succeed and the log cleared, so that the row
         // sees the second reset alone, without a further OnLostDevice.
         bed.callbacks.resetResult = E_FAIL;
         ResetEnvironment();
         bed.callbacks.resetResult = S_OK;
         bed.log.Clear();
       },
       [](FakeBed&) { return ResetEnvironment(); },
       S_OK,
       {"device1.Reset(1000, 700, 1)", "OnResetDevice(device1, 1000, 700)"},
       {true, true, true, true},
       {}},
      {"reset without a device (its creation reported it lost): refused, no callback",
       true,
       [](FakeBed& bed) {
         // Set after the bed's first device was made, so the loss meets the next creation.
         // Applying the same 1000 x 700 again releases device1 and gets no successor, which leaves
         // settings without a device.
         bed.maker.results = {D3DERR_DEVICELOST};
         // A failed ASSERT in a lambda leaves just the lambda: the failure is recorded, but the
         // row still goes on to its action.
         ASSERT_EQ(S_OK, Apply1000x700(bed));
         bed.log.Clear();
       },
       [](FakeBed&) { return ResetEnvironment(); },
       D3DERR_INVALIDCALL,
       {},
       {false, false, false, true},
       {}},
      {"release",
       true,
       nullptr,
       [](FakeBed&) {
         // The S_OK is fixed to fit the action's signature, so this row rests on its log and
         // flags, not on its result.
         CleanupEnvironment(true);
         return S_OK;
       },
       S_OK,
       {"OnLostDevice()", "OnDestroyDevice()", "device1.Release()"},
       {false, false, false, false},
       {}},
      {"change of settings: release, then creation",
       true,
       nullptr,
       [](FakeBed&) { return ApplyDeviceSettings(WindowedSettings(1024, 720), false); },
       S_OK,
       {"OnLostDevice()", "OnDestroyDevice()", "device1.Release()",
        "CreateDevice(0, 64, 1024, 720, 1)", "OnCreateDevice(device2, 1024, 720)",
        "OnResetDevice(device2, 1024, 720)"},
       {true, true, true, true},
       {}},
      {"change of settings with a reference kept: reported, the new device still made",
       true,
       [](FakeBed& bed) { bed.maker.Last()->AddRef(); },
       [](FakeBed&) { return ApplyDeviceSettings(WindowedSettings(1024, 720), false); },
       S_OK,
       {"OnLostDevice()", "OnDestroyDevice()", "device1.Release()",
        "CreateDevice(0, 64, 1024, 720, 1)", "OnCreateDevice(device2, 1024, 720)",
        "OnResetDevice(device2, 1024, 720)"},
       {true, true, true, true},
       {kLeakText}},
  };
  // Each row gets a bed of its own, so its devices are numbered from device1 and no state or
  // steering passes from one row to the next.
  for (const LifecycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBed bed;
    if (c.startWithDevice) {
      ASSERT_EQ(S_OK, Apply1000x700(bed));
      // Drops the calls of the first creation, so that a row lists just what its action causes.
      bed.log.Clear();
    }
    // An empty std::function, as the rows with nullptr have, throws when called, hence the test
    // before the call.
    if (c.steer) c.steer(bed);
    EXPECT_EQ(c.result, c.action(bed));
    EXPECT_EQ(c.log, bed.log.Calls()) << bed.log.Text();
    const DXState& state = bed.scope.State();
    EXPECT_EQ(c.after.created, state.m_deviceCreated != 0);
    EXPECT_EQ(c.after.reset, state.m_deviceReset != 0);
    EXPECT_EQ(c.after.device, state.m_device != nullptr);
    EXPECT_EQ(c.after.settings, state.m_deviceSettings != nullptr);
    EXPECT_EQ(c.boxes, ShownBoxTexts());
    // Without a device the stored description has to be zeroed as well. After "release", for
    // example, a width of 1000 left behind would describe a back buffer that is gone.
    if (!c.after.device) {
      EXPECT_EQ(0u, state.m_backBufferDesc.Width);
      EXPECT_EQ(0u, state.m_backBufferDesc.Height);
    }
  }
}

TEST(DeviceLifecycle, TheCallbacksGetTheBackBufferDescription) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  // A reference into the state, not a copy: the checks below read the description as it stands
  // then.
  const D3DSURFACE_DESC& desc = bed.scope.State().m_backBufferDesc;
  EXPECT_EQ(1000u, desc.Width);
  EXPECT_EQ(700u, desc.Height);
  EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
  EXPECT_EQ(D3DUSAGE_RENDERTARGET, desc.Usage);
  // The callback was handed the same size as the state holds, not an empty description filled in
  // later.
  EXPECT_EQ(1000u, bed.callbacks.lastDesc.Width);
  // Each surface of the fake device is back at no references, so what was taken to read the
  // description was given back. A surface still held would stand in the way of a real device's
  // Reset.
  for (const auto& surface : bed.maker.Last()->surfaces) EXPECT_EQ(0, surface->Refs());
}

// Three applications make two changes. Device1 and device2 are each released with the callback's
// reference still on them, which gives a box each; device3 is still in use at the end and so not
// reported. Hence three devices but two boxes.
TEST(DeviceLifecycle, ACallbackKeepingAReferenceIsReportedOnEveryChange) {
  FakeBed bed;
  bed.callbacks.keepReference = true;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1024, 720), false));
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  EXPECT_EQ(3u, bed.maker.devices.size()) << "every new device is still made";
  EXPECT_EQ((std::vector<std::wstring>{kLeakText, kLeakText}), ShownBoxTexts());
  // The leak shows in the exit code although each application returned S_OK: the report doesn't
  // stop the change of settings.
  EXPECT_EQ(5, g_ExitCode);
  EXPECT_TRUE(bed.scope.State().m_device != nullptr);
}

// With boxes switched off the exit code is the one trace of the leak, and it must be set all the
// same. Here the release comes from CleanupEnvironment rather than from a change of settings.
TEST(DeviceLifecycle, TheLeakIsCountedWithoutABoxWhenBoxesAreOff) {
  FakeBed bed;
  bed.scope.State().m_showMessageBoxes = 0;
  bed.callbacks.keepReference = true;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  CleanupEnvironment(true);
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(5, g_ExitCode);
}

TEST(DeviceLifecycle, TheCurrentRecordItselfCanBeApplied) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  const DeviceSettings* current = bed.scope.State().m_deviceSettings;
  // The argument is the very record that the application replaces. Its values have to be taken
  // before the old device and its settings are let go, or the new device would be made from a
  // record already gone. The pointer isn't used after this call; the checks read a fresh copy from
  // GetDeviceSettings.
  ASSERT_EQ(S_OK, ApplyDeviceSettings(*current, false));
  ASSERT_EQ(2u, bed.maker.devices.size());
  EXPECT_EQ("CreateDevice(0, 64, 1000, 700, 1)", bed.log.Matching("CreateDevice").back());
  const DeviceSettings now = GetDeviceSettings();
  EXPECT_EQ(1000u, now.presentParams.BackBufferWidth);
  EXPECT_EQ(700u, now.presentParams.BackBufferHeight);
  EXPECT_EQ(g_DXState->m_hWnd, now.presentParams.hDeviceWindow);
}

TEST(DeviceLifecycle, WithoutDirect3DNothingChangesAndNothingIsShown) {
  struct NoLibrary {
    // A static member of a local struct converts to the plain function pointer with the WINAPI
    // convention that the seam takes. It fails as the system's loader does for a missing library:
    // null, with the last error set.
    static HMODULE WINAPI Load(LPCWSTR, HANDLE, DWORD) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
  };
  // A lookup kept from an earlier test would bypass the failing loader. The call at the end of the
  // test does the reverse and drops the failed lookup, so that later tests search again.
  ForgetRuntimeLookups();
  ScopedSeam<LoadLibraryFn> noLibrary(g_loadLibrary, &NoLibrary::Load);
  WindowDeviceScope scope(nullptr);
  EXPECT_EQ(DX_E_DIRECT3D_INIT, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  EXPECT_EQ(nullptr, scope.State().m_deviceSettings);
  EXPECT_FALSE(IsWindowVisible(scope.Window())) << "the window stays hidden";
  EXPECT_TRUE(ShownBoxes().empty());
  // The early return has to take back the mark as well; left set, it would make the window seem to
  // be in the middle of an application.
  EXPECT_FALSE(g_ApplyingSettings);
  ForgetRuntimeLookups();
}

// Creation that reports the device lost still counts as applied: the window is shown and the
// settings stay. Cleanup then finds no device to release and leaves those settings, whereas the
// table's "release" row, which has a device, ends without them.
TEST(DeviceLifecycle, CleanupWithoutADeviceLeavesTheSettings) {
  FakeBed bed;
  bed.maker.results = {D3DERR_DEVICELOST};
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  ASSERT_EQ(nullptr, bed.scope.State().m_device);
  EXPECT_EQ(1, bed.scope.State().m_deviceLost);
  EXPECT_TRUE(IsWindowVisible(bed.scope.Window()));
  CleanupEnvironment(true);
  EXPECT_NE(nullptr, bed.scope.State().m_deviceSettings);
}

TEST(DeviceLifecycle, ShutdownTwiceDoesNothingTheSecondTime) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  // Taken while the device is in place, because the test is about the difference: Shutdown gives
  // back exactly one reference to the Direct3D object, and a second Shutdown gives back none.
  const LONG refs = bed.direct3D.RefCount();
  Shutdown();
  EXPECT_EQ(nullptr, bed.scope.State().m_hWnd);
  EXPECT_EQ(nullptr, bed.scope.State().m_device);
  EXPECT_EQ(nullptr, bed.scope.State().m_deviceSettings);
  EXPECT_EQ(nullptr, bed.scope.State().m_direct3D);
  EXPECT_EQ(refs - 1, bed.direct3D.RefCount());
  EXPECT_TRUE(bed.scope.TakeQuit()) << "the message loop ends";
  const size_t logged = bed.log.Calls().size();
  Shutdown();
  EXPECT_EQ(logged, bed.log.Calls().size());
  EXPECT_EQ(refs - 1, bed.direct3D.RefCount());
  // The first quit was taken above, so one found here could come just from the second Shutdown.
  EXPECT_FALSE(bed.scope.TakeQuit());
}

TEST(DeviceLifecycle, ACallbackThatShutsTheProgramDownEndsTheCreation) {
  FakeBed bed;
  // Shutdown runs inside OnCreateDevice, so when the callback returns, the device being created
  // and its settings are gone. The creation has to notice this and end with E_FAIL; going on to
  // OnResetDevice would hand out a device already released.
  bed.callbacks.duringCreate = [] { Shutdown(); };
  EXPECT_EQ(E_FAIL, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  EXPECT_EQ(nullptr, bed.scope.State().m_device);
  EXPECT_EQ(nullptr, bed.scope.State().m_deviceSettings);
  EXPECT_EQ(0, bed.callbacks.resets);
}

// What the adapter reports and the creation flag that has to follow from it.
struct VertexCase {
  const char* name;
  DWORD devCaps;
  DWORD vertexShaderVersion;
  DWORD expectedFlags;
  // Defaults to success, so just the row whose caps cannot be read has to give it.
  HRESULT capsResult = D3D_OK;
};

TEST(DeviceLifecycle, SoftwareVertexProcessingWithoutHardwareTransformOrShaders11) {
  // Hardware processing takes both the transform bit and vertex shaders of at least 1.1; the
  // second and third rows each lack one of them. The last row's caps would allow hardware, so its
  // software result comes from the failed reading alone.
  const VertexCase cases[] = {
      {"hardware T&L, shaders 1.1", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1),
       D3DCREATE_HARDWARE_VERTEXPROCESSING},
      {"no hardware T&L", 0, D3DVS_VERSION(3, 0), D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {"shaders 1.0", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 0),
       D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {"the caps cannot be read", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(3, 0),
       D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
  };
  for (const VertexCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The adapter is completed before the bed is made, since the bed gets a copy of it: a later
    // change to this variable would not reach the fake.
    FakeAdapter adapter = PrimaryCard();
    adapter.caps.DevCaps = c.devCaps;
    adapter.caps.VertexShaderVersion = c.vertexShaderVersion;
    adapter.capsResult = c.capsResult;
    FakeBed bed({adapter});
    ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
    // The flag appears in the log as a decimal number: 64 for hardware and 32 for software
    // processing, so the software rows expect "CreateDevice(0, 32, 1000, 700, 1)".
    EXPECT_EQ("CreateDevice(0, " + std::to_string(c.expectedFlags) + ", 1000, 700, 1)",
              bed.log.Calls().front());
    EXPECT_EQ(c.expectedFlags, GetDeviceSettings().behaviorFlags);
  }
}

TEST(DeviceLifecycle, TheStartupDeviceEndsAtTheWindowsClientSizeAndShowsTheWindow) {
  FakeBed bed;
  ASSERT_EQ(S_OK, CreateStartupDevice());
  HWND window = bed.scope.Window();
  // Measured after both applications, when the window has its final size. The 900 x 600 minimum is
  // the outer size, so the client area and with it the back buffer are smaller by the frame.
  const SIZE client = ClientSize(window);
  const SIZE outer = OuterSize(window);
  // 640 x 480 cannot be had: the window keeps its minimum of 900 x 600, and the
  // second application gives the device the client size.
  EXPECT_EQ(900, outer.cx);
  EXPECT_EQ(600, outer.cy);
  const Log creations = bed.log.Matching("CreateDevice");
  ASSERT_EQ(2u, creations.size()) << bed.log.Text();
  EXPECT_EQ("CreateDevice(0, 64, 640, 480, 1)", creations[0]);
  // A size of 0 x 0 in a windowed creation leaves the choice to Direct3D, which takes the client
  // area. The settings read below must hold the size actually taken, not the zeros.
  EXPECT_EQ("CreateDevice(0, 64, 0, 0, 1)", creations[1]);
  const DeviceSettings settings = GetDeviceSettings();
  EXPECT_EQ(static_cast<UINT>(client.cx), settings.presentParams.BackBufferWidth);
  EXPECT_EQ(static_cast<UINT>(client.cy), settings.presentParams.BackBufferHeight);
  EXPECT_EQ(static_cast<UINT>(client.cx), bed.scope.State().m_backBufferDesc.Width);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_FALSE(g_ApplyingSettings);
  EXPECT_EQ(g_AdapterMonitor, PrimaryMonitor());
  // One entry for each of the two applications, the outer and the one it starts within itself.
  EXPECT_EQ(std::vector<EXECUTION_STATE>(2, ES_CONTINUOUS), bed.scope.executionStates);
  // The inner application's return leaves the outer one marked for its own last steps.
  EXPECT_EQ(std::vector<bool>(2, true), bed.scope.applyingAtExecutionState);
  ASSERT_EQ(2u, bed.maker.devices.size());
  // The 640 x 480 device was released completely before or while its successor took over; nothing
  // of the first application still holds it.
  EXPECT_EQ(0, bed.maker.devices.front()->Refs());
}

// The same failure, a machine without an adapter, is explained by a different text when the
// session is remote.
struct StartupCase {
  const char* name;
  int remoteSession;
  std::wstring box;
};

TEST(DeviceLifecycle, TheStartupDeviceWithoutAnyAdapterIsReported) {
  const StartupCase cases[] = {
      {"local", 0, L"Could not find any compatible Direct3D devices."},
      {"remote session", 1, L"Direct3D does not work over a remote session."},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Static because a member function of a local struct cannot use the automatic variables around
    // it. It is assigned on its own line since a static's initialiser would run for the first row
    // alone.
    static int remote;
    remote = c.remoteSession;
    struct Metrics {
      static int WINAPI Get(int index) {
        // Just the remote-session question is answered by the test; other metrics still come from
        // the system, as the real window needs them.
        return index == SM_REMOTESESSION ? remote : GetSystemMetrics(index);
      }
    };
    ScopedSeam<GetSystemMetricsFn> metrics(g_getSystemMetrics, &Metrics::Get);
    // An explicitly empty list: a bed made without an argument has an adapter.
    FakeBed bed(std::vector<FakeAdapter>{});
    EXPECT_EQ(DX_E_NO_DEVICE, CreateStartupDevice());
    EXPECT_EQ(std::vector<std::wstring>{c.box}, ShownBoxTexts());
    // A different exit code from the 5 that the leak tests expect.
    EXPECT_EQ(3, g_ExitCode);
    EXPECT_FALSE(IsWindowVisible(bed.scope.Window()));
  }
}

// Where the window goes when a windowed device is applied clamped to the adapter's
// monitor.
enum class Placed { kCentred, kKept, kMaximised };

// The order of use matters: place runs first, and asked is called afterwards, because ClientSize
// has to measure the window once it is maximised.
struct ResizeCase {
  const char* name;
  bool onAdapterMonitor;  // else most of the window lies on another monitor
  std::function<void(HWND)> place;
  std::function<SIZE(HWND)> asked;  // the back buffer of the application
  Placed placed;
};

SIZE Asked1000x700(HWND) { return {1000, 700}; }
SIZE Asked1040x720(HWND) { return {1040, 720}; }

// A window with a client area of 1000 x 700 at (x, y).
void Place1000x700(HWND window, int x, int y) {
  // AdjustWindowRect widens the client rectangle outwards, so left and top turn negative by the
  // frame's thickness; the differences below give the full outer size.
  RECT frame = {0, 0, 1000, 700};
  AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
  ResizeWithoutChecks(window, frame.right - frame.left, frame.bottom - frame.top);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}
// Inside the work area {100, 50, 1180, 1000} used below: from x = 150 the 1000 pixels of client
// area end at 1150, which leaves 30 for the frame. At (0, 0), by contrast, the window starts left
// of and above that area.
void PlaceInside(HWND window) { Place1000x700(window, 150, 100); }

TEST(DeviceLifecycle, ClampedToTheMonitorTheWindowIsCentredKeptOrLeftMaximised) {
  const ResizeCase cases[] = {
      {"outside the work area at the chosen size: centred in it", true,
       [](HWND window) { Place1000x700(window, 0, 0); }, Asked1000x700, Placed::kCentred},
      {"inside it at the chosen size: kept in place", true, PlaceInside, Asked1000x700,
       Placed::kKept},
      {"inside it at another size: sized and centred", true, PlaceInside, Asked1040x720,
       Placed::kCentred},
      {"maximised on the adapter's monitor: left maximised", true,
       [](HWND window) { ShowWindow(window, SW_MAXIMIZE); }, ClientSize, Placed::kMaximised},
      {"maximised on another monitor: restored and centred on the adapter's", false,
       [](HWND window) { ShowWindow(window, SW_MAXIMIZE); }, ClientSize, Placed::kCentred},
  };
  // Invented handles that mean something just to the fakes; the adapter and the monitor list have
  // to use the same value to be matched.
  const HMONITOR adapterMonitor = reinterpret_cast<HMONITOR>(0x1001);
  const HMONITOR otherMonitor = reinterpret_cast<HMONITOR>(0x1002);
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The adapter's monitor holds the screen, or lies far to its right.
    const RECT area = c.onAdapterMonitor ? RECT{0, 0, 1280, 1024} : RECT{4000, 0, 7000, 2000};
    // Smaller than the monitor on each side in the first arrangement, so that centring in the work
    // area and centring on the whole monitor give different places.
    const RECT work = c.onAdapterMonitor ? RECT{100, 50, 1180, 1000} : area;
    std::vector<FakeMonitor> list = {{adapterMonitor, area, work}};
    if (!c.onAdapterMonitor) list.push_back({otherMonitor, {0, 0, 4000, 2000}, {0, 0, 4000, 2000}});
    FakeAdapter adapter = PrimaryCard();
    adapter.monitor = adapterMonitor;
    FakeBed bed({adapter});
    FakeMonitors monitors(list);
    HWND window = bed.scope.Window();
    c.place(window);
    const SIZE asked = c.asked(window);
    // Taken just before the application, for the maximised row, whose rectangle must not change at
    // all.
    RECT before = {};
    GetWindowRect(window, &before);
    ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(asked.cx, asked.cy), true));

    RECT bounds = {};
    GetWindowRect(window, &bounds);
    const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // The outer size that the asked client area needs, worked out independently of the code under
    // test.
    RECT frame = {0, 0, asked.cx, asked.cy};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
    switch (c.placed) {
      case Placed::kCentred:
        EXPECT_FALSE(IsZoomed(window));
        EXPECT_EQ(frame.right - frame.left, width);
        // The offset of the work area counts: a window 1010 wide would start at 100 + (1080 -
        // 1010) / 2 = 135, and on the far monitor at 4000 + (3000 - 1010) / 2 = 4995.
        EXPECT_EQ(work.left + (work.right - work.left - width) / 2, bounds.left);
        EXPECT_EQ(work.top + (work.bottom - work.top - height) / 2, bounds.top);
        break;
      case Placed::kKept:
        // The corner given by PlaceInside.
        EXPECT_EQ(150, bounds.left);
        EXPECT_EQ(100, bounds.top);
        break;
      case Placed::kMaximised:
        EXPECT_TRUE(IsZoomed(window));
        EXPECT_TRUE(EqualRect(&before, &bounds));
        break;
    }
    const SIZE client = ClientSize(window);
    EXPECT_EQ(asked.cx, client.cx);
    EXPECT_EQ(asked.cy, client.cy);
    // The window got the client size asked for, so no second creation with 0 x 0 may follow.
    EXPECT_EQ(1u, bed.maker.devices.size()) << bed.log.Text();
  }
}

// The start-up size, 640 x 480, is below the window's minimum tracking size of 900 x 600
// (its own WM_GETMINMAXINFO), so that the window grows to the right and downwards from
// where it was centred; it is centred afresh at the size it took.
TEST(DeviceLifecycle, AWindowThatGrewToItsMinimumSizeIsCentredAtTheSizeItTook) {
  // Markers for corners that depend on the frame's thickness and so can't be written as numbers in
  // the table; they lie far outside the real coordinates used here.
  constexpr long kCentred = -10000;      // centred at the size the window took
  constexpr long kFrameCorner = -20000;  // the corner of the frame anchored at the origin
  // The literal corners follow from the 900 x 600 minimum: in a work area of 1598 x 975, (1598 -
  // 900) / 2 = 349 and (975 - 600) / 2 = 187, rounded down. At 798 x 575 the same sum would be
  // negative, and the corner is held at 0.
  struct StartCase {
    const char* name;
    RECT work;
    SIZE client;  // asked for
    POINT corner;
  } const cases[] = {
      {"a 1600 x 1000 screen's desktop", {0, 0, 1598, 975}, {640, 480}, {349, 187}},
      {"a 1280 x 1024 desktop", {0, 0, 1280, 1024}, {640, 480}, {190, 212}},
      {"a 1024 x 768 desktop", {0, 0, 1022, 743}, {640, 480}, {61, 71}},
      {"an 800 x 600 desktop, smaller than the window: at its top left",
       {0, 0, 798, 575},
       {640, 480},
       {0, 0}},
      {"grown in width only", {0, 0, 1280, 1024}, {640, 700}, {190, kCentred}},
      {"grown in height only", {0, 0, 1280, 1024}, {1000, 480}, {kCentred, 212}},
      {"a work area around the origin that holds the frame where it is: kept there",
       {-100, -100, 1180, 924},
       {640, 480},
       {kFrameCorner, kFrameCorner}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdapter adapter = PrimaryCard();
    adapter.monitor = reinterpret_cast<HMONITOR>(0x1001);
    FakeBed bed({adapter});
    // The monitor is 2 wider and 25 higher than its work area, which turns 1598 x 975 into the
    // 1600 x 1000 screen of the first row.
    FakeMonitors monitors({{adapter.monitor,
                            {c.work.left, c.work.top, c.work.right + 2, c.work.bottom + 25},
                            c.work}});
    HWND window = bed.scope.Window();
    ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(c.client.cx, c.client.cy), true));
    RECT frame = {0, 0, c.client.cx, c.client.cy};
    AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
    const SIZE outer = OuterSize(window);
    // Each direction grows on its own: 640 is raised to an outer width of 900, while a client
    // width of 1000 already exceeds it and keeps its frame's width. The L suffix gives std::max
    // two arguments of the same type.
    EXPECT_EQ(std::max(frame.right - frame.left, 900L), outer.cx);
    EXPECT_EQ(std::max(frame.bottom - frame.top, 600L), outer.cy);
    RECT bounds = {};
    GetWindowRect(window, &bounds);
    const auto expected = [](long corner, long centred, long frameCorner) {
      return corner == kCentred ? centred : corner == kFrameCorner ? frameCorner : corner;
    };
    // The centred formula leaves out the work area's left and top, which are 0 in the rows that
    // use it. In the last row the frame's corner is negative but still inside an area that begins
    // at -100, so the window isn't moved.
    EXPECT_EQ(expected(c.corner.x, (c.work.right - outer.cx) / 2, frame.left), bounds.left);
    EXPECT_EQ(expected(c.corner.y, (c.work.bottom - outer.cy) / 2, frame.top), bounds.top);
    const SIZE client = ClientSize(window);
    EXPECT_EQ(static_cast<UINT>(client.cx), GetDeviceSettings().presentParams.BackBufferWidth);
    EXPECT_EQ(static_cast<UINT>(client.cy), GetDeviceSettings().presentParams.BackBufferHeight);
  }
}

TEST(DeviceLifecycle, AWindowThatCannotTakeTheSizeGetsADeviceOfItsClientSize) {
  const RECT area = {0, 0, 1280, 1024};
  // The outer window is cut to the 700 of the work area, so its client area is lower than the 800
  // asked for and a second creation has to adapt the device.
  const RECT work = {0, 0, 1280, 700};  // too low for a client area of 900 x 800
  FakeAdapter adapter = PrimaryCard();
  adapter.monitor = reinterpret_cast<HMONITOR>(0x1001);
  FakeBed bed({adapter});
  FakeMonitors monitors({{adapter.monitor, area, work}});
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(900, 800), true));
  const SIZE client = ClientSize(bed.scope.Window());
  EXPECT_EQ(700, OuterSize(bed.scope.Window()).cy);
  const Log creations = bed.log.Matching("CreateDevice");
  ASSERT_EQ(2u, creations.size()) << bed.log.Text();
  EXPECT_EQ("CreateDevice(0, 64, 0, 0, 1)", creations[1]);
  EXPECT_EQ(static_cast<UINT>(client.cy), GetDeviceSettings().presentParams.BackBufferHeight);
}

TEST(DeviceLifecycle, AFailedSecondApplicationLeavesNeitherDeviceNorSettings) {
  FakeBed bed;
  // The results are used up in order, one for each creation. By the time the second fails, the
  // first device has been released, so nothing remains to fall back on; the error reaches the
  // outer caller and is shown once.
  bed.maker.results = {D3D_OK, E_FAIL};  // 640 x 480, then the client size fails
  EXPECT_EQ(DX_E_DEVICE_CREATE, ApplyDeviceSettings(WindowedSettings(640, 480), true));
  EXPECT_EQ(nullptr, bed.scope.State().m_device);
  EXPECT_EQ(nullptr, bed.scope.State().m_deviceSettings);
  EXPECT_EQ(std::vector<std::wstring>{kCreateText}, ShownBoxTexts());
  // A failure in the inner application must clear the mark for the outer one too.
  EXPECT_FALSE(g_ApplyingSettings);
}

}  // namespace
