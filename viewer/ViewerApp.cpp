// RunViewer and InitApp (ViewerApp.h).
#include "ViewerApp.h"

#include <objbase.h>

#include <cstdio>
#include <new>

#include "ClassLibrary.h"
#include "ControlEvents.h"
#include "DXCamera.h"
#include "DXDialog.h"
#include "DXState.h"
#include "DeviceLifecycle.h"
#include "FrameworkErrors.h"
#include "MainWindow.h"
#include "MediaFolder.h"
#include "PlatformSeams.h"
#include "Scene.h"
#include "VXCLink.h"
#include "ViewerGlobals.h"

namespace {

bool Fail(const wchar_t* text) {
  g_messageBox(nullptr, text, L"InitApp", MB_ICONWARNING);
  return false;
}

// The panel in the top right corner: its skin, its default look, the callback and
// the four controls, each at x 34 and 125 wide.
void SetUpControlPanel() {
  char skin[MAX_PATH] = {};
  std::snprintf(skin, sizeof skin, "%s%s", g_MediaPath, "UI-Resource.bmp");
  char address[256] = {};
  WideCharToMultiByte(CP_ACP, 0, g_ControllerAddress.c_str(), -1, address, 255, nullptr, nullptr);

  g_ControlDialog.m_manager = &g_DialogResourceManager;
  g_DialogResourceManager.RegisterDialog(&g_ControlDialog);
  g_ControlDialog.SetTexture(0, skin);
  g_ControlDialog.InitDefaultElements();
  g_ControlDialog.SetCallback(&OnControlEvent, nullptr);
  AddPanelControls(&g_ControlDialog, address);
}

// Inside the room, turned with the right mouse button, looking at the platform.
void SetUpCamera() {
  const D3DXVECTOR3 boxMin(-5.5f, 0.5f, -7.5f), boxMax(5.5f, 4.5f, 7.5f);
  g_Camera.SetClipBox(&boxMin, &boxMax);
  g_Camera.SetRotationButtons(CAM_BUTTON_RIGHT, false);
  g_Camera.SetSpeeds(0.01f, 2.0f);
  const D3DXVECTOR3 eye(0, 1, 5), lookAt(0, 1, 1);
  g_Camera.SetView(&eye, &lookAt);
}

void RunMessageLoop() {
  MSG msg = {};
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (msg.message != WM_QUIT) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      ProcessFrame();
    }
  }
}

}  // namespace

void AddPanelControls(DXDialog* dialog, const char* address) {
  dialog->AddButton(IDC_TOGGLE_FULL_SCREEN, "Toggle full screen", 34, 10, 125, 22, 0, false);
  dialog->AddButton(IDC_CONNECT, "Connect to VXC", 34, 34, 125, 22, 0, false);
  dialog->AddEditBox(IDC_ADDRESS, address, 34, 68, 125, 32, false);
  dialog->AddButton(IDC_BROWSE, "Browse ...", 34, 104, 125, 22, 0, false);
}

bool InitApp() {
  HMODULE module = g_getModuleHandle(nullptr);
  if (!module) {
    std::printf("Fatal Error: GetModuleHandle failed\n");
    return false;
  }
  if (!AfxWinInit(module, nullptr, GetCommandLineW(), 0)) {
    std::printf("Fatal Error: MFC initialization failed\n");
    return false;
  }
  if (FAILED(FindMediaFolder(g_MediaPath, "UI-Resource.bmp")))
    return Fail(L"Unable to find media path");
  if (FAILED(CoInitialize(nullptr))) return Fail(L"CoInitialize(nullptr) failed");

  SetUpControlPanel();
  SetUpCamera();
  D3DXMatrixScaling(&g_WorldMatrix, 1, 1, 1);
  return true;
}

int RunViewer() {
  g_DXState = new (std::nothrow) DXState();
  if (!g_DXState) {
    g_messageBox(nullptr, L"Out of memory creating DXState - shutting down.", kViewerCaption,
                 MB_ICONWARNING);
    return -1;
  }
  g_DXState->m_showMessageBoxes = 1;
  g_DXState->m_autoChangeAdapter = 1;
  g_DXState->m_active = 1;
  if (!InitApp()) {
    delete g_DXState;
    g_DXState = nullptr;
    return -1;
  }

  g_DeviceCallbacks = {&OnCreateDevice, &OnResetDevice, &OnLostDevice, &OnDestroyDevice};
  InitFramework();
  CreateMainWindow();
  if (SUCCEEDED(CreateStartupDevice())) RunMessageLoop();
  // The device and the Direct3D object go here, not with the process: under Wine a
  // process that ends with its device still drawing can hang or crash in its exit.
  Shutdown();

  if (g_Link) {
    g_Link->Disconnect();
    delete g_Link;
    g_Link = nullptr;
  }
  CoUninitialize();
  delete g_DXState;
  g_DXState = nullptr;
  return g_ExitCode;
}
