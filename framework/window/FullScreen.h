// Full-screen switching and monitor tracking: the toggle between a window and full
// screen, and in windowed mode a new device when the window's client size changes or
// the window moves onto the monitor of another adapter. Each chooses new settings
// with FindValidDeviceSettings and hands them to ApplyDeviceSettings. UI thread only,
// mostly from inside the window procedure.
#pragma once

#include <windows.h>

// Windowed to full screen or back, with the size that mode had when it was last left.
// A matching failure is returned and changes nothing; a failed switch goes back to the
// running mode, and when that fails too the program is shut down. Returns the first
// failure.
HRESULT ToggleFullScreen();

// Windowed with a device: a new device of the window's client size when it differs
// from the back buffer's. When that device cannot be made the program is shut down.
void CheckWindowSize();

// Windowed with a device and adapter following on: moves the device to the adapter of
// the monitor that holds most of the window. Shuts down when that device cannot be made.
void CheckWindowMonitor();

// The ordinal of the enumerated adapter that drives the monitor: S_OK, or E_FAIL with
// ordinal 0.
HRESULT AdapterOrdinalFromMonitor(HMONITOR monitor, UINT* ordinal);
