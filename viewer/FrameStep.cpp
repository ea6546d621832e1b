// ProcessFrame (ViewerApp.h): one frame of the message loop, with the recovery of a
// lost device and the controller poll. UI thread.
#include <windows.h>

#include "ControllerTypes.h"
#include "DXCamera.h"
#include "DXState.h"
#include "DeviceLifecycle.h"
#include "DeviceMatching.h"
#include "FrameworkErrors.h"
#include "FullScreen.h"
#include "GlobalTimer.h"
#include "MachineStewart.h"
#include "Scene.h"
#include "VXCLink.h"
#include "ViewerApp.h"
#include "ViewerGlobals.h"
#include "WireJoints.h"

namespace {

// The joint registers last read from the connected controller; the neutral pose
// before the first read of a connection, so a failed read never hands the model
// values that were not read.
WireJoints g_keptJoints = kNeutralWireJoints;

// After a change of the desktop format in windowed mode: settings matched to the new
// format, applied; the step ends whatever happens.
void FollowDesktopFormat(D3DFORMAT desktopFormat) {
  DeviceSettings settings = GetDeviceSettings();
  settings.adapterFormat = desktopFormat;
  const MatchOptions options = DesktopFormatMatchOptions();
  if (FAILED(FindValidDeviceSettings(&settings, &settings, &options))) {
    ShowErrorMessage(DX_E_NO_DEVICE);
    Shutdown();
    return;
  }
  if (FAILED(ApplyDeviceSettings(settings, false)) && FAILED(ToggleFullScreen())) Shutdown();
}

// A lost device brought back: true when the frame goes on (with the device that
// DXState then holds), false when the step ends here.
bool RestoreLostDevice(IDirect3DDevice9* device) {
  DXState* state = g_DXState;
  const HRESULT level = device->TestCooperativeLevel();
  if (SUCCEEDED(level)) {
    state->m_deviceLost = 0;
    return true;
  }
  if (level == D3DERR_DEVICELOST) return false;  // not yet restorable

  if (IsWindowedMode()) {
    const DeviceSettings settings = GetDeviceSettings();
    D3DDISPLAYMODE desktop = {};
    IDirect3D9* direct3D = GetDirect3D();
    if (direct3D && SUCCEEDED(direct3D->GetAdapterDisplayMode(settings.adapterOrdinal, &desktop)) &&
        desktop.Format != settings.adapterFormat) {
      FollowDesktopFormat(desktop.Format);
      return false;
    }
  }

  const HRESULT reset = ResetEnvironment();
  if (SUCCEEDED(reset)) {
    state->m_deviceLost = 0;
    return true;
  }
  if (reset == D3DERR_DEVICELOST) return false;
  if (reset == DX_E_RESET_CALLBACK || reset == DX_E_MEDIA_MISSING) {
    ShowErrorMessage(reset);
    Shutdown();
    return false;
  }
  // The device cannot be reset: a new one in its place.
  if (FAILED(ApplyDeviceSettings(GetDeviceSettings(), false))) {
    Shutdown();
    return false;
  }
  // A creation that reported the device lost left none: the flag stays, and the next
  // frames apply the settings again.
  if (!state->m_device) return false;
  state->m_deviceLost = 0;
  return true;
}

// The joints of this frame: the connected controller's (three reads) or the neutral
// pose, written into the model when one exists.
void FeedMachine() {
  const WireJoints* joints = &kNeutralWireJoints;
  if (LinkConnected()) {
    PollWireJoints(g_ControllerType, &ReadLinkFloats, g_keptJoints);
    joints = &g_keptJoints;
  } else {
    g_keptJoints = kNeutralWireJoints;
  }
  if (g_Machine)
    MapWireJoints(*joints, g_Machine->m_heightOffset, g_Machine->m_actuators,
                  &g_Machine->m_platformYaw);
}

}  // namespace

void ProcessFrame() {
  DXState* state = g_DXState;
  IDirect3DDevice9* device = state->m_device;
  if (state->m_deviceLost || !state->m_active) Sleep(50);

  if (!device) {
    // A device whose creation reported it lost: its settings are applied again until
    // a device is made. A failed application has been shown and left no settings to
    // try again with: the program ends.
    if (state->m_deviceLost && FAILED(ApplyDeviceSettings(GetDeviceSettings(), true))) Shutdown();
    return;
  }
  if (state->m_deviceLost && !RestoreLostDevice(device)) return;

  double sinceStart = 0, absolute = 0;
  float elapsed = 0;
  GetGlobalTimer()->ReadFrameTimes(&sinceStart, &absolute, &elapsed);

  FeedMachine();
  g_Camera.Advance(elapsed);
  if (g_Machine) g_Machine->Update(elapsed);

  // The device after any recovery above: a re-created one draws this frame; without
  // one (gone during the frame) nothing is drawn.
  device = state->m_device;
  if (!device) return;
  OnFrameRender(device, elapsed);
  const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
  if (presented == D3DERR_DEVICELOST || presented == D3DERR_DRIVERINTERNALERROR)
    state->m_deviceLost = 1;
}
