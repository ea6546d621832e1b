// The device cursor, made from the window class's cursor.
#include "DeviceCursor.h"

#include <cstdint>
#include <vector>

#include "CursorImage.h"
#include "DXState.h"
#include "PlatformSeams.h"

namespace {

// The bitmap's rows as 32-bit bottom-up pixels, through a memory device context
// compatible with the screen's; false when that context or the read fails.
bool ReadBitmapRows(HDC screen, HBITMAP bitmap, int width, int rows,
                    std::vector<uint32_t>* pixels) {
  HDC memory = CreateCompatibleDC(screen);
  if (!memory) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = rows;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // 32-bit pixels leave no padding at the end of a row, so width * rows elements hold the whole
  // bitmap.
  pixels->assign(static_cast<size_t>(width) * rows, 0);
  const int read = g_getDIBits(memory, bitmap, 0, static_cast<UINT>(rows), pixels->data(), &info,
                               DIB_RGB_COLORS);
  DeleteDC(memory);
  // A partial read counts as failure: the rows not read would still be 0, which in a mask means
  // opaque.
  return read == rows;
}

// Releases what the conversion obtained, however it ends.
struct CursorParts {
  ICONINFO icon = {};
  HDC screen = nullptr;
  IDirect3DSurface9* surface = nullptr;
  // Members still null were not obtained and are skipped, so SetCursorFromIcon can return at any
  // step. The bitmaps are copies that GetIconInfo makes for its caller, who must delete them.
  ~CursorParts() {
    if (icon.hbmMask) DeleteObject(icon.hbmMask);
    if (icon.hbmColor) DeleteObject(icon.hbmColor);
    if (screen) ReleaseDC(nullptr, screen);
    if (surface) surface->Release();
  }
};

}  // namespace

void SetupCursor() {
  const DeviceSettings* settings = g_DXState->m_deviceSettings;
  IDirect3DDevice9* device = g_DXState->m_device;
  if (settings && settings->presentParams.Windowed != 1 && device) {
    SetCursor(nullptr);
    // GCLP_HCURSOR is the 64-bit build's name of GCL_HCURSOR.
    const HCURSOR cursor =
        reinterpret_cast<HCURSOR>(GetClassLongPtrW(g_DXState->m_hWnd, GCLP_HCURSOR));
    SetCursorFromIcon(device, cursor);
    device->ShowCursor(TRUE);
  }
  g_clipCursor(nullptr);
}

// Reads the cursor's bitmaps into memory, converts them into a lockable surface and hands that to
// the device; parts releases everything on each return.
HRESULT SetCursorFromIcon(IDirect3DDevice9* device, HCURSOR cursor) {
  CursorParts parts;
  if (!GetIconInfo(cursor, &parts.icon)) return E_FAIL;
  BITMAP mask = {};
  if (!GetObjectW(parts.icon.hbmMask, sizeof mask, &mask)) return E_FAIL;
  const bool monochrome = parts.icon.hbmColor == nullptr;
  const int width = mask.bmWidth;
  // Without a colour bitmap the mask holds two images, one above the other: a mask of 32 by 64
  // gives a cursor of 32 by 32.
  const int imageHeight = monochrome ? mask.bmHeight / 2 : mask.bmHeight;

  const HRESULT made = device->CreateOffscreenPlainSurface(
      static_cast<UINT>(width), static_cast<UINT>(imageHeight), D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
      &parts.surface, nullptr);
  if (FAILED(made)) return made;

  parts.screen = GetDC(nullptr);
  std::vector<uint32_t> maskPixels, colorPixels;
  // The mask is read at its full height, both halves for a monochrome cursor, as
  // ConvertCursorImage counts its rows from the bottom of the whole bitmap.
  if (!ReadBitmapRows(parts.screen, parts.icon.hbmMask, width, mask.bmHeight, &maskPixels))
    return E_FAIL;
  if (!monochrome &&
      !ReadBitmapRows(parts.screen, parts.icon.hbmColor, width, imageHeight, &colorPixels))
    return E_FAIL;

  D3DLOCKED_RECT locked = {};
  const HRESULT lockResult = parts.surface->LockRect(&locked, nullptr, 0);
  if (FAILED(lockResult)) return lockResult;
  // The surface's pitch is passed on because its rows may be longer than width * 4 bytes.
  ConvertCursorImage(maskPixels.data(), monochrome ? nullptr : colorPixels.data(), width,
                     imageHeight, static_cast<uint8_t*>(locked.pBits),
                     static_cast<size_t>(locked.Pitch));
  // Unlocked before the device is given the surface to read.
  parts.surface->UnlockRect();

  const HRESULT set =
      device->SetCursorProperties(parts.icon.xHotspot, parts.icon.yHotspot, parts.surface);
  // Other success codes become S_OK, so callers can compare with it.
  return FAILED(set) ? set : S_OK;
}
