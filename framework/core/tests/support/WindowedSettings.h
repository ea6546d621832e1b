// The windowed present parameters and device settings that the framework's tests make
// their devices with and hand to the code under test: one back buffer of a given size
// and format on a given window, discarded on present, with an automatic depth buffer.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "DXState.h"

// Windowed, one back buffer, D3DSWAPEFFECT_DISCARD, the depth buffer made with it;
// every other field zero.
D3DPRESENT_PARAMETERS WindowedPresentParams(HWND window, UINT width, UINT height,
                                            D3DFORMAT format = D3DFMT_X8R8G8B8,
                                            D3DFORMAT depth = D3DFMT_D24S8);

// Those present parameters on adapter `ordinal` in the same format, with hardware
// vertex processing.
DeviceSettings WindowedDeviceSettings(UINT ordinal, HWND window, UINT width, UINT height,
                                      D3DFORMAT format = D3DFMT_X8R8G8B8,
                                      D3DFORMAT depth = D3DFMT_D24S8);
