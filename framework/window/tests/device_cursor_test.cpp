// The device cursor: a monochrome and a colour cursor converted pixel by pixel on a
// fake device, the window class's arrow as the full-screen cursor, the clip released
// in both modes (and nothing else in windowed mode), and the failures, unreadable
// bitmaps among them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceCursor.h"
#include "DeviceLifecycle.h"
#include "FullScreen.h"
#include "LifecycleFakes.h"
#include "PlatformSeams.h"
#include "WindowDeviceScope.h"

namespace {

// Checks the cursor conversion at two levels. The first three tests pass hand-made or system
// cursors straight to SetCursorFromIcon on a bare fake device and compare the captured image, the
// logged calls and the surface references. The last two go through ApplyDeviceSettings,
// ToggleFullScreen and ResetEnvironment, so the cursor is set up by the lifecycle itself. The
// replaced platform functions are plain function pointers, so they report through globals, which
// have to be reset before each case.
constexpr int kSize = 32;

// One of the four AND/XOR pairs for each pixel, in stripes and blocks so rows and
// columns all differ: 0 black, 1 white, 2 transparent (AND 1, XOR 0), 3 inverted.
int Kind(int x, int y) { return (x / 3 + (y / 5) * 2 + (y == 0 ? 1 : 0)) % 4; }

// Expected colours are A8R8G8B8 with alpha in the top byte, so a transparent pixel is zero in all
// four channels, not just in alpha.
uint32_t ExpectedMonochrome(int kind) {
  switch (kind) {
    case 0: return 0xFF000000u;
    case 1: return 0xFFFFFFFFu;
    default: return 0u;  // transparent, and inverted pixels become transparent
  }
}

// 1-bit rows, most significant bit first, rows word-aligned (32 pixels: 4 bytes).
void SetBit(std::vector<uint8_t>& plane, int x, int y) {
  // The bit is only ever ORed in, so the plane must start zeroed. For x = 10, y = 2 this is byte 2
  // * 4 + 1 = 9 and mask 0x80 >> 2 = 0x20.
  plane[y * (kSize / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// The device keeps the log's address, so the log is declared first: it is built before the device
// and destroyed after it.
struct CursorBed {
  CallLog log;
  FakeLifecycleDevice device{&log, "device", D3DPRESENT_PARAMETERS{}};
};

void ExpectImage(const FakeSurface& image, const std::function<uint32_t(int, int)>& expected) {
  // The size is asserted before any pixel is read, which keeps PixelAt within the image. A failed
  // ASSERT leaves only this helper; the calling test runs on.
  ASSERT_EQ(static_cast<UINT>(kSize), image.desc.Width);
  ASSERT_EQ(static_cast<UINT>(kSize), image.desc.Height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, image.desc.Format);
  EXPECT_EQ(D3DPOOL_SCRATCH, image.desc.Pool);
  int wrong = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint32_t want = expected(x, y);
      const uint32_t got = image.PixelAt(x, y);
      // The count rises only on a mismatch, and only the first five are printed, so a wholly wrong
      // image does not flood the output with 1024 failures.
      if (want != got && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): expected " << std::hex << want
                      << ", got " << got;
      }
    }
  }
  EXPECT_EQ(0, wrong) << "pixels differ";
}

TEST(DeviceCursor, AMonochromeCursorKeepsBlackAndWhiteOpaqueAndTheRestTransparent) {
  std::vector<uint8_t> andPlane(kSize * kSize / 8), xorPlane(kSize * kSize / 8);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int kind = Kind(x, y);
      // Kind's number splits into the two planes: AND is set for 2 and 3, XOR for 1 and 3. Pixel
      // (0, 0) has kind 1, so only XOR is set and white is expected; (3, 0) has kind 2, so only
      // AND is set and it must come out transparent.
      if (kind >= 2) SetBit(andPlane, x, y);
      if (kind == 1 || kind == 3) SetBit(xorPlane, x, y);
    }
  }
  // The hotspot's coordinates differ, so swapping them would show in the logged call.
  HCURSOR cursor =
      CreateCursor(GetModuleHandleW(nullptr), 5, 7, kSize, kSize, andPlane.data(), xorPlane.data());
  ASSERT_NE(nullptr, cursor);
  CursorBed bed;
  EXPECT_EQ(S_OK, SetCursorFromIcon(&bed.device, cursor));
  EXPECT_EQ(std::vector<std::string>{"device.SetCursorProperties(5, 7)"}, bed.log.Calls());
  ASSERT_NE(nullptr, bed.device.cursorImage);
  ExpectImage(*bed.device.cursorImage, [](int x, int y) { return ExpectedMonochrome(Kind(x, y)); });
  EXPECT_EQ(0, bed.device.cursorImage->Refs()) << "the image is released";
  DestroyCursor(cursor);
}

TEST(DeviceCursor, AColourCursorKeepsItsColoursWhereItsMaskIsZero) {
  std::vector<uint8_t> andPlane(kSize * kSize / 8);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSize;
  info.bmiHeader.biHeight = -kSize;  // top-down, so row y is row y
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, color);
  auto* pixels = static_cast<uint32_t*>(bits);
  auto colourAt = [](int x, int y) {
    // The top byte stays 0, so opacity has to come from the mask. Pixel (2, 3) is 0x00101814 and
    // is expected as 0xFF101814; (1, 2) has a sum divisible by 3, is masked and is expected as 0.
    return static_cast<uint32_t>((x * 8) << 16 | (y * 8) << 8 | ((x + y) * 4 & 0xFF));
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      pixels[y * kSize + x] = colourAt(x, y);
      if ((x + y) % 3 == 0) SetBit(andPlane, x, y);
    }
  }
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, andPlane.data());
  // FALSE makes this a cursor, for which the hotspot (2, 3) counts. CreateIconIndirect copies both
  // bitmaps, so the test still owns them and deletes them itself.
  ICONINFO icon = {FALSE, 2, 3, mask, color};
  HCURSOR cursor = CreateIconIndirect(&icon);
  ASSERT_NE(nullptr, cursor);
  CursorBed bed;
  EXPECT_EQ(S_OK, SetCursorFromIcon(&bed.device, cursor));
  EXPECT_EQ(std::vector<std::string>{"device.SetCursorProperties(2, 3)"}, bed.log.Calls());
  ASSERT_NE(nullptr, bed.device.cursorImage);
  ExpectImage(*bed.device.cursorImage,
              [&](int x, int y) { return (x + y) % 3 == 0 ? 0u : (colourAt(x, y) | 0xFF000000u); });
  DestroyIcon(cursor);
  DeleteObject(mask);
  DeleteObject(color);
}

// GetDIBits that fails on its n-th call (1: the mask, 2: a colour cursor's colours).
int g_failingRead = 0;
int g_reads = 0;
// The count is raised before the comparison, so a g_failingRead of 0 never matches and every read
// is real. Returning 0 is how GetDIBits reports failure.
int WINAPI CountedGetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                            LPBITMAPINFO info, UINT usage) {
  if (++g_reads == g_failingRead) return 0;
  return GetDIBits(dc, bitmap, start, lines, bits, info, usage);
}

enum class CursorKind { kNone, kArrow, kColour };

// A 32 x 32 colour cursor, grey where its mask is 0; the caller destroys it.
HCURSOR ColourCursor() {
  // An all-zero mask makes every pixel opaque.
  std::vector<uint8_t> andPlane(kSize * kSize / 8);
  std::vector<uint32_t> pixels(kSize * kSize, 0x00808080);
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, andPlane.data());
  HBITMAP color = CreateBitmap(kSize, kSize, 1, 32, pixels.data());
  ICONINFO icon = {FALSE, 0, 0, mask, color};
  HCURSOR cursor = CreateIconIndirect(&icon);
  DeleteObject(mask);
  DeleteObject(color);
  return cursor;
}

TEST(DeviceCursor, FailuresAreReturnedAndLeaveNoImage) {
  struct Case {
    const char* name;
    HRESULT surfaceResult, propertiesResult;
    CursorKind cursor;
    int failingRead;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no such cursor", D3D_OK, D3D_OK, CursorKind::kNone, 0, E_FAIL},
      {"no surface", D3DERR_OUTOFVIDEOMEMORY, D3D_OK, CursorKind::kArrow, 0,
       D3DERR_OUTOFVIDEOMEMORY},
      {"the device refuses the image", D3D_OK, D3DERR_INVALIDCALL, CursorKind::kArrow, 0,
       D3DERR_INVALIDCALL},
      {"the mask cannot be read", D3D_OK, D3D_OK, CursorKind::kArrow, 1, E_FAIL},
      {"a colour cursor's colours cannot be read", D3D_OK, D3D_OK, CursorKind::kColour, 2, E_FAIL},
  };
  // Stays installed for the whole table; cases with failingRead 0 pass straight through to
  // GetDIBits.
  ScopedSeam<GetDIBitsFn> reads(g_getDIBits, &CountedGetDIBits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CursorBed bed;
    bed.device.surfaceResult = c.surfaceResult;
    bed.device.cursorPropertiesResult = c.propertiesResult;
    g_failingRead = c.failingRead;
    // The count carries over between cases, and the n-th read is counted from the start of each
    // one.
    g_reads = 0;
    // Not null, so it passes the assertion below, yet it names no cursor: the kNone case keeps it
    // and expects E_FAIL.
    HCURSOR cursor = reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0xDEAD));
    if (c.cursor == CursorKind::kArrow) cursor = LoadCursorW(nullptr, IDC_ARROW);
    if (c.cursor == CursorKind::kColour) cursor = ColourCursor();
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ(c.expected, SetCursorFromIcon(&bed.device, cursor));
    EXPECT_EQ(nullptr, bed.device.cursorImage);
    if (c.failingRead) {
      // An equal count shows that the conversion stopped at the failed read, and the empty log
      // that nothing was handed to the device.
      EXPECT_EQ(c.failingRead, g_reads) << "no read after the failed one";
      EXPECT_TRUE(bed.log.Calls().empty()) << bed.log.Text();
    }
    for (const auto& surface : bed.device.surfaces) EXPECT_EQ(0, surface->Refs());
    // Only the colour cursor was made here; the arrow is a shared system cursor and must not be
    // destroyed.
    if (c.cursor == CursorKind::kColour) DestroyCursor(cursor);
  }
}

// The clips asked for, as ClipCursor saw them (null: released).
std::vector<bool> g_clipsReleased;
// Records the request and reports success without touching the real cursor's clip.
BOOL WINAPI RecordClip(const RECT* rect) {
  g_clipsReleased.push_back(rect == nullptr);
  return TRUE;
}

TEST(DeviceCursor, EveryModeReleasesTheCursorClip) {
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
    FakeBed bed;
    ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
    if (fullScreen) {
      ASSERT_EQ(S_OK, ToggleFullScreen());
    }
    // Log and clip record start empty only after the mode is set up, so that just SetupCursor's
    // own calls are judged.
    bed.log.Clear();
    ScopedSeam<ClipCursorFn> clip(g_clipCursor, &RecordClip);
    g_clipsReleased.clear();

    SetupCursor();
    EXPECT_EQ(g_clipsReleased, std::vector<bool>{true});
    // Windowed, the device cursor is left alone.
    EXPECT_EQ(fullScreen, !bed.log.Matching("device2.ShowCursor").empty()) << bed.log.Text();
    // The windowed pass has only device1, so it is the empty log as a whole that shows no device
    // was called.
    EXPECT_EQ(fullScreen, !bed.log.Calls().empty()) << bed.log.Text();
  }
}

TEST(DeviceCursor, InFullScreenTheClassArrowBecomesTheShownDeviceCursor) {
  FakeBed bed;
  ASSERT_EQ(S_OK, ApplyDeviceSettings(WindowedSettings(1000, 700), false));
  EXPECT_TRUE(bed.log.Matching("device1.S").empty()) << "windowed: no device cursor";
  ASSERT_EQ(S_OK, ToggleFullScreen());
  FakeLifecycleDevice* device = bed.maker.Last();
  // Exactly two calls: the image is set, then the cursor is shown. The other order would fail the
  // check on the last call.
  EXPECT_EQ(2u, bed.log.Matching("device2.S").size()) << bed.log.Text();
  EXPECT_EQ("device2.ShowCursor(1)", bed.log.Matching("device2.S").back());
  ASSERT_NE(nullptr, device->cursorImage);
  EXPECT_EQ(32u, device->cursorImage->desc.Width);
  // Each comparison adds 0 or 1. The arrow's exact shape depends on the system, so the count is
  // only bounded: more than 20 and fewer than 512 of the 1024 pixels.
  int opaque = 0;
  for (UINT y = 0; y < 32; ++y)
    for (UINT x = 0; x < 32; ++x) opaque += device->cursorImage->PixelAt(x, y) >> 24 == 0xFF;
  EXPECT_GT(opaque, 20) << "the arrow's pixels";
  EXPECT_LT(opaque, 32 * 32 / 2) << "around it transparent";

  // A reset sets the cursor up again.
  bed.log.Clear();
  // A reset keeps the same device, so the calls are still logged under device2.
  ASSERT_EQ(S_OK, ResetEnvironment());
  EXPECT_EQ("device2.ShowCursor(1)", bed.log.Matching("device2.S").back());
}

}  // namespace
