// DXState: the framework's one record of the viewer's 3D window and Direct3D 9
// device; DeviceSettings, the description of one device; the four device callbacks
// as the framework calls them; and the accessors that the framework and the viewer
// use on them. UI thread only. The viewer's start-up allocates the record zero-filled
// and frees it at the end (nothing in it is released then).
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "FrameworkGlobals.h"

// One device: always a hardware (HAL) device. Windowed when presentParams.Windowed
// is 1; a windowed back buffer of 0 x 0 takes the window's client size.
struct DeviceSettings {
  UINT adapterOrdinal;
  D3DFORMAT adapterFormat;
  DWORD behaviorFlags;  // D3DCREATE_HARDWARE_ or D3DCREATE_SOFTWARE_VERTEXPROCESSING
  D3DPRESENT_PARAMETERS presentParams;
};

struct DXState {
  IDirect3D9* m_direct3D;               // null until first needed; released by Shutdown
  IDirect3DDevice9* m_device;           // the current device, or null
  DeviceSettings* m_deviceSettings;     // owned: settings of the current device, or null
  D3DSURFACE_DESC m_backBufferDesc;     // all zero without a device
  HWND m_hWnd;                          // the main window, or null
  WINDOWPLACEMENT m_windowedPlacement;  // saved when windowed mode is left
  BYTE m_minimized;
  BYTE m_maximized;
  BYTE m_showMessageBoxes;   // framework failures are shown in message boxes
  BYTE m_autoChangeAdapter;  // the device follows the window to another adapter
  BYTE m_deviceCreated;      // OnCreateDevice succeeded for the current device
  BYTE m_deviceReset;        // OnResetDevice succeeded, OnLostDevice not yet called
  BYTE m_active;             // the program is the active application
  BYTE m_deviceLost;         // the device must be restored before the next frame
};

// The viewer's device callbacks, called directly by the device lifecycle in the order
// it lays down. The program fills the slots before its first device; an empty slot
// counts as a callback that succeeds and does nothing.
using DeviceCreateCallback = HRESULT (*)(IDirect3DDevice9* device,
                                         const D3DSURFACE_DESC* backBufferDesc);
using DeviceReleaseCallback = void (*)();
struct DeviceCallbacks {
  DeviceCreateCallback onCreateDevice;    // what survives a reset
  DeviceCreateCallback onResetDevice;     // what a reset destroys; the back-buffer size
  DeviceReleaseCallback onLostDevice;     // releases what onResetDevice made
  DeviceReleaseCallback onDestroyDevice;  // releases what onCreateDevice made
};

// The Direct3D object of g_DXState, created on first use (Direct3DCreate9 with SDK
// version 32); null while Direct3D 9 is missing, and then every call tries again.
IDirect3D9* GetDirect3D();

// True without settings or when the current settings are windowed.
bool IsWindowedMode();

// A copy of the current settings, or an all-zero record without a device.
DeviceSettings GetDeviceSettings();
