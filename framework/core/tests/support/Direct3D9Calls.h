// Counts of the calls made on an IDirect3D9 object, per method; kept by FakeDirect3D9
// and CountingDirect3D9 so that tests and benchmarks can tell how many platform
// queries an operation cost. Test thread only.
#pragma once

enum class D3D9Method {
  RegisterSoftwareDevice,
  GetAdapterCount,
  GetAdapterIdentifier,
  GetAdapterModeCount,
  EnumAdapterModes,
  GetAdapterDisplayMode,
  CheckDeviceType,
  CheckDeviceFormat,
  CheckDeviceMultiSampleType,
  CheckDepthStencilMatch,
  CheckDeviceFormatConversion,
  GetDeviceCaps,
  GetAdapterMonitor,
  CreateDevice,
  Count
};

struct Direct3D9Calls {
  int counts[static_cast<int>(D3D9Method::Count)] = {};

  void Add(D3D9Method method) { ++counts[static_cast<int>(method)]; }
  int operator[](D3D9Method method) const { return counts[static_cast<int>(method)]; }
  // Calls of every IDirect3D9 method (IUnknown's not counted).
  int Total() const {
    int total = 0;
    for (int count : counts) total += count;
    return total;
  }
  void Reset() { *this = Direct3D9Calls{}; }
};
