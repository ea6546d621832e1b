// The device lifecycle: creates, resets and releases the viewer's Direct3D 9 device,
// keeps the main window in step with it and calls the four device callbacks
// (g_DeviceCallbacks) in a fixed order kept in m_deviceCreated and m_deviceReset.
// Every change of device goes through ApplyDeviceSettings; a lost device is reset in
// place by the frame step. UI thread only; the values it keeps between calls are in
// FrameworkGlobals.h.
#pragma once

#include <windows.h>

#include "DXState.h"
#include "RefocusTiming.h"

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

// The window, when it is the foreground window and holds the focus, takes the focus
// once more (SetFocus(null), then SetFocus(window)); on Windows the focus stays where it
// is. Wine's X11 driver gives its own keyboard focus to a window only inside SetFocus,
// stamped with the time of the thread's last message, and the X server ignores a request
// stamped earlier than the focus's last change or later than its own clock. The request
// made when a window is activated can carry the time of a message from before, or fail
// on a window that is hidden, and another program's thread that handles its activation
// late (after the activation has moved on) makes its own with a later time: the keys then
// go to that program's window, whose inactive thread drops them. Called where the
// thread's last message is the input that activated the window (the press of an
// activating click, MainWindowProc) or came after every other request
// (RefocusFullScreenWindow).
void TakeFocusAfresh(HWND window);

// Posted to the window that ApplyDeviceSettings has shown in full screen. When hiding the
// window for the switch handed the activation to a window of another thread (the window
// was the foreground window before, and the next one was activated), it comes once that
// window has handled what the switch sent it (that activation and its end), and, when
// that has not happened within kRefocusWaitLimitMs, also then; otherwise at once. The
// window procedure calls RefocusFullScreenWindow.
constexpr UINT WM_REFOCUS_FULL_SCREEN = WM_APP + 1;

// In full screen, the window takes the focus afresh (TakeFocusAfresh) with the time of the
// message that called it, waiting first until that message is kRefocusMessageAgeMs old
// (RefocusWaitMs). Nothing in windowed mode or while another window is in front.
void RefocusFullScreenWindow(HWND window);

// The end after a fatal failure: closes the window (which ends the message loop),
// releases the device, its settings and the Direct3D object.
void Shutdown();
