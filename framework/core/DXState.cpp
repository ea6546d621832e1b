// The framework state record's pointer, the callback slots and the accessors.
#include "DXState.h"

#include "RuntimeFunctions.h"

IDirect3D9* GetDirect3D() {
  if (!g_DXState->m_direct3D && LoadDirect3D9()) {
    Direct3DCreate9Fn create = Direct3DCreate9Entry();
    if (create) g_DXState->m_direct3D = create(32);  // D3D_SDK_VERSION
  }
  return g_DXState->m_direct3D;
}

bool IsWindowedMode() {
  const DeviceSettings* settings = g_DXState->m_deviceSettings;
  return !settings || settings->presentParams.Windowed == 1;
}

DeviceSettings GetDeviceSettings() {
  const DeviceSettings* settings = g_DXState->m_deviceSettings;
  return settings ? *settings : DeviceSettings{};
}
