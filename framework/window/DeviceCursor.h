// The full-screen device cursor: in full screen the system cursor is hidden and the
// device draws the window class's cursor, converted into a 32-bit image with
// transparency. The device lifecycle calls SetupCursor after every creation and reset;
// the window procedure shows and moves the device cursor. UI thread only.
#pragma once

#include <d3d9.h>
#include <windows.h>

// In full screen with a device: no system cursor, the class cursor as the device
// cursor, shown. In every mode the cursor clip is released.
void SetupCursor();

// Makes the cursor's (or icon's) image the device cursor, with its hotspot: S_OK;
// E_FAIL when its bitmaps cannot be read; the device's code when it refuses the image.
HRESULT SetCursorFromIcon(IDirect3DDevice9* device, HCURSOR cursor);
