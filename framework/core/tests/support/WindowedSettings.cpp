// The tests' windowed present parameters and device settings: see WindowedSettings.h.
#include "WindowedSettings.h"

// Builds the windowed present parameters for test devices and wraps them in a DeviceSettings. The
// second function calls this one, so a device made from either result gets the same swap chain
// description.
D3DPRESENT_PARAMETERS WindowedPresentParams(HWND window, UINT width, UINT height, D3DFORMAT format,
                                            D3DFORMAT depth) {
  D3DPRESENT_PARAMETERS present = {};
  present.BackBufferWidth = width;
  present.BackBufferHeight = height;
  present.BackBufferFormat = format;
  present.BackBufferCount = 1;
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.hDeviceWindow = window;
  present.Windowed = TRUE;
  present.EnableAutoDepthStencil = TRUE;
  present.AutoDepthStencilFormat = depth;
  return present;
}

DeviceSettings WindowedDeviceSettings(UINT ordinal, HWND window, UINT width, UINT height,
                                      D3DFORMAT format, D3DFORMAT depth) {
  DeviceSettings settings = {};
  settings.adapterOrdinal = ordinal;
  // The one format serves as adapter format here and as back buffer format in the present
  // parameters below, so the two agree.
  settings.adapterFormat = format;
  settings.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  settings.presentParams = WindowedPresentParams(window, width, height, format, depth);
  return settings;
}
