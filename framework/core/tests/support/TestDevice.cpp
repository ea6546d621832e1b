// The test device: window, device and read-back.
#include "TestDevice.h"

#include <cstdio>

#include "WindowedSettings.h"

namespace {

// Makes a window and a Direct3D 9 device for a test and copies the rendered image back to memory
// or into a bitmap file. The constructor builds window, Direct3D object and device in that order
// and stops at the first failure, leaving a reason and null pointers for what was not reached.
// ReadBackBuffer depends on that device and yields an empty vector without it. WriteBmp needs no
// device, only pixels in the layout ReadBackBuffer returns.
const wchar_t kClassName[] = L"TavroTestDeviceWindow";

void RegisterTestClass() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClassName;
  RegisterClassW(&wc);  // fails harmlessly when already registered
}

}  // namespace

TestDevice::TestDevice(UINT width, UINT height) : m_width(width), m_height(height) {
  RegisterTestClass();
  // The back buffer should match the client area, so the outer window size is derived from it.
  // With a frame of 8 pixels on each side, a width of 640 becomes left -8 and right 648, so the
  // window is created 656 wide.
  RECT r = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  m_window =
      CreateWindowExW(0, kClassName, L"test device", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!m_window) {
    m_why = "CreateWindowExW failed";
    return;
  }
  m_direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!m_direct3D) {
    m_why = "Direct3DCreate9 failed";
    return;
  }
  m_present = WindowedPresentParams(m_window, width, height);
  // Present then does not wait for the vertical retrace. This must be set before CreateDevice
  // reads the structure.
  m_present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  const HRESULT hr =
      m_direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window,
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_present, &m_device);
  if (FAILED(hr)) {
    char text[64];
    snprintf(text, sizeof text, "CreateDevice failed: 0x%08lx", static_cast<unsigned long>(hr));
    m_why = text;
    // Ok() tests only this pointer, so it has to be null after a failed creation.
    m_device = nullptr;
  }
}

TestDevice::~TestDevice() {
  // Released in reverse order of creation; after a partly failed constructor the members not
  // reached are still null and are skipped.
  if (m_device) m_device->Release();
  if (m_direct3D) m_direct3D->Release();
  if (m_window) DestroyWindow(m_window);
}

std::vector<uint32_t> TestDevice::ReadBackBuffer() const {
  std::vector<uint32_t> pixels;
  if (!m_device) return pixels;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
  // The && chain stops at the first failure, and the releases below cope with whichever surface is
  // still null.
  if (SUCCEEDED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
      SUCCEEDED(m_device->CreateOffscreenPlainSurface(m_width, m_height, D3DFMT_X8R8G8B8,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
      SUCCEEDED(m_device->GetRenderTargetData(back, copy))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      pixels.resize(static_cast<size_t>(m_width) * m_height);
      for (UINT y = 0; y < m_height; ++y) {
        // Rows are Pitch bytes apart, which can be more than width * 4, so each row start is
        // computed in bytes before the cast to pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                            static_cast<size_t>(y) * locked.Pitch);
        for (UINT x = 0; x < m_width; ++x) pixels[static_cast<size_t>(y) * m_width + x] = row[x];
      }
      copy->UnlockRect();
    }
  }
  if (copy) copy->Release();
  if (back) back->Release();
  return pixels;
}

bool WriteBmp(const std::wstring& path, const std::vector<uint32_t>& pixels, UINT width,
              UINT height) {
  // An empty vector from a failed read-back is refused here, before a file is created, unless
  // width or height is zero.
  if (pixels.size() != static_cast<size_t>(width) * height) return false;
  // Bitmap rows are padded to a multiple of four bytes: width 5 gives 15 bytes of colour, (15 + 3)
  // & ~3 = 16.
  const UINT stride = (width * 3 + 3) & ~3u;
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = static_cast<LONG>(width);
  info.biHeight = static_cast<LONG>(height);  // bottom-up
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = stride * height;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  FILE* out = _wfopen(path.c_str(), L"wb");
  if (!out) return false;
  bool ok = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info, sizeof info, 1, out) == 1;
  std::vector<BYTE> row(stride, 0);
  // The last image row is written first, to suit the positive biHeight. Testing y before
  // decrementing it lets the unsigned counter stop after row 0 and makes height 0 write no rows.
  for (UINT y = height; ok && y-- > 0;) {
    for (UINT x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      // The file stores blue, green, red; the top byte of the pixel is dropped. The padding bytes
      // at the row's end keep their initial zero.
      row[x * 3 + 0] = static_cast<BYTE>(p);
      row[x * 3 + 1] = static_cast<BYTE>(p >> 8);
      row[x * 3 + 2] = static_cast<BYTE>(p >> 16);
    }
    ok = fwrite(row.data(), 1, stride, out) == stride;
  }
  // fclose comes first so that the file is closed even after a failed write, and its own result
  // counts because buffered data may only be written then.
  return fclose(out) == 0 && ok;
}
