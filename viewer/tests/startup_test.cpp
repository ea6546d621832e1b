// The viewer's start-up under Wine: what InitApp sets up (the panel's four controls at
// their places, its skin and callback, the camera's view, speeds, clip box and turning
// button, the world matrix, the media folder), and every start-up failure with its
// text, icon, owner and exit code; and a normal end, which releases the device. Runs
// from a folder with no media near it (bin/viewer-startup/no-media); the tests that need
// media copy them into a media folder beside the program first.
#include <gtest/gtest.h>

#include <objbase.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "CDXEditBox.h"
#include "CDXFileMesh.h"
#include "ControlEvents.h"
#include "DXCamera.h"
#include "DXDialog.h"
#include "DXState.h"
#include "FrameworkErrors.h"
#include "MessageBoxes.h"
#include "PlatformSeams.h"
#include "RuntimeFunctions.h"
#include "Scene.h"
#include "TestMedia.h"
#include "ViewerApp.h"
#include "ViewerGlobals.h"

namespace {

std::string MediaBeside() { return ProgramFolder() + "\\media\\"; }

// Calls visit(name) for every file that matches pattern in folder.
template <typename Visit>
void ForEachFile(const std::string& folder, const char* pattern, Visit visit) {
  WIN32_FIND_DATAA found = {};
  HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) visit(std::string(found.cFileName));
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The generated media (bin/media) copied into a media folder beside the program: the
// panel's skin alone, or every file. Absent, the folder goes with whatever it holds.
void ProvideMedia(bool present, const char* files = "UI-Resource.bmp") {
  const std::string folder = MediaBeside();
  if (!present) {
    ForEachFile(folder, "*", [&](const std::string& name) { DeleteFileA((folder + name).c_str()); });
    RemoveDirectoryA(folder.c_str());
    return;
  }
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string generated = ProgramFolder() + "\\..\\..\\media\\";
  int copied = 0;
  ForEachFile(generated, files, [&](const std::string& name) {
    EXPECT_TRUE(CopyFileA((generated + name).c_str(), (folder + name).c_str(), FALSE)) << name;
    ++copied;
  });
  ASSERT_GT(copied, 0) << generated << files;
}

HMODULE WINAPI NoModule(LPCWSTR) { return nullptr; }
HMODULE WINAPI NoDirect3D(LPCWSTR, HANDLE, DWORD) {
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// Runs RunViewer on a thread of its own (COM's apartment is per thread), optionally
// after putting COM into the multithreaded apartment there and after a step of the
// test's own on that thread. The viewer's window is that thread's and goes with it.
int RunViewerOnThread(bool multithreadedFirst, void (*first)() = nullptr) {
  int code = 0;
  std::thread thread([&] {
    if (multithreadedFirst) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (first) first();
    code = RunViewer();
    if (multithreadedFirst) CoUninitialize();
  });
  thread.join();
  return code;
}

// The camera driven as the window drives it, with a cursor of our own and no capture.
POINT g_cursor = {400, 300};
BOOL WINAPI FakeCursor(LPPOINT point) {
  *point = g_cursor;
  return TRUE;
}
HWND WINAPI NoCapture(HWND) { return nullptr; }
BOOL WINAPI NoRelease() { return TRUE; }
const HWND kCameraWindow = reinterpret_cast<HWND>(0x1001);
LRESULT ToCamera(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return g_Camera.HandleWindowMessage(kCameraWindow, message, wParam, lParam);
}

// How far the view has turned from looking toward -z, in radians (turning right is
// positive).
float Turned() {
  const D3DXMATRIX& view = *g_Camera.GetViewMatrix();
  return std::atan2(-view._13, -view._33);
}

// The camera as InitApp leaves it: looking from (0, 1, 5) at (0, 1, 1), flying two
// units a second inside the room's box, turned by a right-button drag at 0.01 radians
// per pixel of smoothed movement. Each row starts from that view with nothing held.
void ExpectTheViewersCamera() {
  ScopedSeam<GetCursorPosFn> cursor(g_getCursorPos, &FakeCursor);
  ScopedSeam<SetCaptureFn> capture(g_setCapture, &NoCapture);
  ScopedSeam<ReleaseCaptureFn> release(g_releaseCapture, &NoRelease);
  D3DXMATRIX lookAt;
  const D3DXVECTOR3 eye(0, 1, 5), at(0, 1, 1), up(0, 1, 0);
  D3DXMatrixLookAtLH(&lookAt, &eye, &at, &up);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(g_Camera.GetViewMatrix()->m[i / 4][i % 4], lookAt.m[i / 4][i % 4], 1e-6f) << i;

  const struct {
    const char* name;
    std::vector<UINT> keys;  // held
    UINT button;             // pressed before the cursor moves 10 pixels right
    float seconds;
    D3DXVECTOR3 eye;
    float turned;
  } rows[] = {
      {"W for 0.2 s: two units a second", {'W'}, 0, 0.2f, {0, 1, 4.6f}, 0},
      {"W, A and E: the box's far upper corner", {'W', 'A', 'E'}, 0, 100, {5.5f, 4.5f, -7.5f}, 0},
      {"S, D and Q: the box's near lower corner", {'S', 'D', 'Q'}, 0, 100, {-5.5f, 0.5f, 7.5f}, 0},
      // Smoothing over two frames: the first frame turns by half the movement.
      {"a right-button drag: 5 pixels at 0.01", {}, WM_RBUTTONDOWN, 0.02f, {0, 1, 5}, 0.05f},
      {"a left-button drag turns nothing", {}, WM_LBUTTONDOWN, 0.02f, {0, 1, 5}, 0},
      {"moving without a button turns nothing", {}, 0, 0.02f, {0, 1, 5}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Nothing held, no movement left to smooth, the view of InitApp.
    ToCamera(WM_KILLFOCUS);
    for (int frame = 0; frame < 40; ++frame) g_Camera.Advance(0);
    g_Camera.ResetView();

    for (UINT key : row.keys) ToCamera(WM_KEYDOWN, key);
    if (row.button) ToCamera(row.button, 0, MAKELPARAM(10, 10));
    g_cursor.x += 10;
    g_Camera.Advance(row.seconds);
    const D3DXVECTOR3* now = g_Camera.GetEyePosition();
    EXPECT_NEAR(now->x, row.eye.x, 1e-4f);
    EXPECT_NEAR(now->y, row.eye.y, 1e-4f);
    EXPECT_NEAR(now->z, row.eye.z, 1e-4f);
    EXPECT_NEAR(Turned(), row.turned, 1e-5f);
  }
  ToCamera(WM_KILLFOCUS);
  g_Camera.ResetView();
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ControlDialog.RemoveAllControls();
    g_ExitCode = 0;
    g_MediaPath[0] = 0;
  }
  void TearDown() override {
    g_ControlDialog.RemoveAllControls();
    ProvideMedia(false);
  }
  BoxRecorder m_boxes;
};

TEST_F(Startup, InitAppLaysOutThePanelAndTheCamera) {
  ProvideMedia(true);
  g_ControllerAddress = L"10.1.2.3";
  ASSERT_TRUE(InitApp());
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(std::string(g_MediaPath), MediaBeside());

  const struct {
    int id;
    UINT type;
    int y, height;
    const char* text;
  } controls[] = {
      {IDC_TOGGLE_FULL_SCREEN, DXCONTROL_BUTTON, 10, 22, "Toggle full screen"},
      {IDC_CONNECT, DXCONTROL_BUTTON, 34, 22, "Connect to VXC"},
      {IDC_ADDRESS, DXCONTROL_EDITBOX, 68, 32, "10.1.2.3"},
      {IDC_BROWSE, DXCONTROL_BUTTON, 104, 22, "Browse ..."},
  };
  ASSERT_EQ(g_ControlDialog.m_controls.size(), 4u);
  for (const auto& c : controls) {
    DXControl* control = g_ControlDialog.GetControl(c.id, c.type);
    ASSERT_NE(control, nullptr) << c.text;
    EXPECT_EQ(control->m_x, 34) << c.text;
    EXPECT_EQ(control->m_width, 125) << c.text;
    EXPECT_EQ(control->m_y, c.y) << c.text;
    EXPECT_EQ(control->m_height, c.height) << c.text;
    EXPECT_EQ(control->m_hotkey, 0u) << c.text;
    EXPECT_FALSE(control->m_isDefault) << c.text;
    const std::string text = c.type == DXCONTROL_EDITBOX
                                 ? static_cast<CDXEditBox*>(control)->GetText()
                                 : static_cast<CDXStatic*>(control)->m_text;
    EXPECT_EQ(text, c.text);
  }
  EXPECT_EQ(g_ControlDialog.m_callback, &OnControlEvent);
  EXPECT_EQ(g_ControlDialog.m_userContext, nullptr);
  EXPECT_EQ(g_ControlDialog.m_manager, &g_DialogResourceManager);
  ASSERT_NE(g_ControlDialog.GetTextureNode(0), nullptr);
  EXPECT_EQ(std::string(g_ControlDialog.GetTextureNode(0)->file),
            MediaBeside() + "UI-Resource.bmp");

  ExpectTheViewersCamera();
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_TRUE(g_WorldMatrix == identity);
  CoUninitialize();
  g_ControllerAddress.clear();
}

TEST_F(Startup, EveryFailureEndsWithItsMessage) {
  const struct {
    const char* name;
    bool skin, noModule, comTaken, noDirect3D;
    int exitCode;
    const char* printed;
    const wchar_t* box;
    const wchar_t* caption;
    UINT icon;
    bool ownedByTheWindow;  // else no owner
  } cases[] = {
      {"no module handle", true, true, false, false, -1, "Fatal Error: GetModuleHandle failed\n",
       nullptr, nullptr, 0, false},
      {"no media folder", false, false, false, false, -1, "", L"Unable to find media path",
       L"InitApp", MB_ICONWARNING, false},
      {"COM already in another apartment", true, false, true, false, -1, "",
       L"CoInitialize(nullptr) failed", L"InitApp", MB_ICONWARNING, false},
      {"no Direct3D: the first device cannot be made", true, false, false, true, 3, "",
       L"Could not find any compatible Direct3D devices.", L"Tavro Viewer", MB_ICONERROR, true},
  };
  for (const auto& c : cases) {
    SetUp();
    ProvideMedia(c.skin);
    ClearShownBoxes();
    ForgetRuntimeLookups();
    ScopedSeam<GetModuleHandleFn> module(g_getModuleHandle,
                                         c.noModule ? &NoModule : g_getModuleHandle);
    ScopedSeam<LoadLibraryFn> library(g_loadLibrary, c.noDirect3D ? &NoDirect3D : g_loadLibrary);

    testing::internal::CaptureStdout();
    const int code = RunViewerOnThread(c.comTaken);
    const std::string printed = testing::internal::GetCapturedStdout();
    ForgetRuntimeLookups();

    EXPECT_EQ(code, c.exitCode) << c.name;
    EXPECT_EQ(printed, c.printed) << c.name;
    if (c.box) {
      ASSERT_EQ(ShownBoxes().size(), 1u) << c.name;
      EXPECT_EQ(ShownBoxes()[0].text, c.box) << c.name;
      EXPECT_EQ(ShownBoxes()[0].caption, c.caption) << c.name;
      EXPECT_EQ(ShownBoxes()[0].type, c.icon) << c.name;
      if (c.ownedByTheWindow) {
        EXPECT_EQ(ShownBoxes()[0].ownerClass, L"Direct3DWindowClass") << c.name;
      } else {
        EXPECT_EQ(ShownBoxes()[0].owner, nullptr) << c.name;
      }
    } else {
      EXPECT_TRUE(ShownBoxes().empty()) << c.name;
    }
    EXPECT_EQ(g_DXState, nullptr) << c.name;
    TearDown();
  }
}

// The Direct3D object that the viewer holds at the end of its message loop, taken by a
// timer of the loop's thread, which then closes the window as its close box does. The
// device holds a reference to it too; nothing holds one to the device (its release
// reports references that are left).
IDirect3D9* g_heldDirect3D = nullptr;

void CALLBACK TakeAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (!g_DXState || !g_DXState->m_device || !g_DXState->m_direct3D || !g_DXState->m_hWnd) return;
  g_heldDirect3D = g_DXState->m_direct3D;
  g_heldDirect3D->AddRef();
  SendMessageW(g_DXState->m_hWnd, WM_CLOSE, 0, 0);
}

// The window closed after some frames: the viewer releases the scene's objects, its
// device and the Direct3D object before it returns (under Wine a process that ends with
// its device still drawing can hang or crash in its exit).
TEST_F(Startup, TheNormalEndReleasesTheDeviceAndDirect3D) {
  ProvideMedia(true, "*");
  g_heldDirect3D = nullptr;
  const int code = RunViewerOnThread(false, [] { SetTimer(nullptr, 0, 300, &TakeAndClose); });

  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ShownBoxes().empty()) << ShownBoxes().size() << " boxes";
  EXPECT_EQ(g_Effect, nullptr) << "the scene's objects were left to the end of the process";
  EXPECT_EQ(g_RoomMesh.m_mesh, nullptr);
  EXPECT_EQ(g_Machine, nullptr);
  ASSERT_NE(g_heldDirect3D, nullptr) << "the timer found no device";
  EXPECT_EQ(g_heldDirect3D->Release(), 0u) << "the device or the Direct3D object was left";
  EXPECT_EQ(g_DXState, nullptr);
}

}  // namespace
