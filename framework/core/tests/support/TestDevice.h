// A real Direct3D 9 device for tests under Wine on Xvfb: a hidden window of a given
// client size and a windowed HAL device on it (X8R8G8B8 back buffer, D24S8 depth),
// with read-back of the back buffer for pixel checks and pictures. Test thread only.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class TestDevice {
 public:
  TestDevice(UINT width, UINT height);
  ~TestDevice();

  // False when Direct3D 9 or the device could not be made (Why() says which).
  bool Ok() const { return m_device != nullptr; }
  const std::string& Why() const { return m_why; }

  IDirect3D9* Direct3D() const { return m_direct3D; }
  IDirect3DDevice9* Device() const { return m_device; }
  HWND Window() const { return m_window; }
  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  const D3DPRESENT_PARAMETERS& PresentParams() const { return m_present; }

  // The back buffer's pixels, 0xAARRGGBB, rows top to bottom; empty on failure.
  std::vector<uint32_t> ReadBackBuffer() const;

  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

 private:
  UINT m_width;
  UINT m_height;
  HWND m_window = nullptr;
  IDirect3D9* m_direct3D = nullptr;      // owned
  IDirect3DDevice9* m_device = nullptr;  // owned
  D3DPRESENT_PARAMETERS m_present = {};
  std::string m_why;
};

// One pixel of a read-back image.
inline uint32_t PixelAt(const std::vector<uint32_t>& pixels, UINT width, UINT x, UINT y) {
  return pixels[static_cast<size_t>(y) * width + x];
}

// Writes pixels (0xAARRGGBB, top to bottom) as a 24-bit .bmp file; false on failure.
bool WriteBmp(const std::wstring& path, const std::vector<uint32_t>& pixels, UINT width,
              UINT height);
