// The device lifecycle: creates, resets and releases the viewer's Direct3D 9 device,
// keeps the main window in step with it and calls the four device callbacks
// (g_DeviceCallbacks) in a fixed order kept in m_deviceCreated and m_deviceReset.
// Every change of device goes through ApplyDeviceSettings; a lost device is reset in
// place by the frame step. UI thread only; the values it keeps between calls are in
// FrameworkGlobals.h.
#pragma once

#include <windows.h>

#include "DXState.h"

// The first device: windowed, 640 x 480 as near as the adapters allow, the window
// sized, placed in the work area and shown. A failure has been shown.
HRESULT CreateStartupDevice();

// Replaces the current device by one made from settings (copied first, so it may be the
// current record itself), restyles, sizes and shows the window. DX_E_DIRECT3D_INIT and
// E_OUTOFMEMORY change nothing and show nothing; a creation failure is shown and leaves
// neither a device nor settings.
HRESULT ApplyDeviceSettings(const DeviceSettings& settings, bool clampToMonitor);

// Creates the device of the current settings, then OnCreateDevice and OnResetDevice.
// S_OK without a device (m_deviceLost set) when creation reports the device lost.
HRESULT CreateEnvironment();

// Resets the existing device with the current presentation parameters (OnLostDevice
// before, OnResetDevice after): S_OK, D3DERR_DEVICELOST to try later, or an error.
HRESULT ResetEnvironment();

// OnLostDevice and OnDestroyDevice as their flags say, then releases the device (a
// reference left over is reported, exit code 5); with releaseSettings also deletes the
// settings. Without a device it does nothing at all.
void CleanupEnvironment(bool releaseSettings);

// m_backBufferDesc from the device's back buffer; all zero when that cannot be read.
void UpdateBackBufferDesc();

// The monitor of the settings' adapter; null without a Direct3D object.
HMONITOR AdapterMonitor(const DeviceSettings& settings);

// The end after a fatal failure: closes the window (which ends the message loop),
// releases the device, its settings and the Direct3D object.
void Shutdown();
