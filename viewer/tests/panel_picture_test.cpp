// The viewer's panel drawn on Wine's real device with D3DX's sprite and font: with a
// skin of plain colours made here, the pieces, the mouse-over fill, the selection and
// the caret are checked at their pixels; with our skin "UI-Resource.bmp" from the media
// folder the panel is drawn for the docs (written as panel.bmp when
// TAVRO_UPDATE_SCREENSHOTS=1, turned into docs/screenshots/panel.png by ctest).
#include <cstdlib>
#include <string>

#include "MediaFolder.h"
#include "TestDevice.h"
#include "ViewerApp.h"
#include "panel_support.h"

namespace {

const UINT kWidth = 400, kHeight = 160;
const int kPanelX = static_cast<int>(kWidth) - 170;  // as the viewer places it

// A 256 x 128 skin: button face red, fill layer green, the edit box's text area white
// and its frame blue, everything else black.
std::wstring WritePlainSkin() {
  std::vector<uint32_t> pixels(256 * 128, 0xFF000000);
  const auto fill = [&](int left, int top, int right, int bottom, uint32_t color) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels[y * 256 + x] = color;
  };
  fill(0, 0, 136, 54, 0xFFFF0000);
  fill(136, 0, 252, 54, 0xFF00FF00);
  fill(8, 82, 246, 121, 0xFF0000FF);
  fill(14, 90, 241, 113, 0xFFFFFFFF);
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"tavro-plain-skin.bmp";
  EXPECT_TRUE(WriteBmp(path, pixels, 256, 128));
  return path;
}

std::string Narrow(const std::wstring& text) {
  char buffer[MAX_PATH] = {};
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, MAX_PATH, nullptr, nullptr);
  return buffer;
}

// The viewer's panel with an address, a selection in it, the focus on it and the cursor
// over "Connect to VXC", drawn after the fade-in.
class PanelPicture {
 public:
  PanelPicture(TestDevice* device, const std::string& skin) : m_device(device) {
    dialog.m_manager = &manager;
    manager.RegisterDialog(&dialog);
    dialog.SetTexture(0, skin.c_str());
    dialog.InitDefaultElements();
    AddPanelControls(&dialog, "192.168.1.10");
    box = static_cast<CDXEditBox*>(dialog.GetControl(3, DXCONTROL_EDITBOX));
  }
  ~PanelPicture() {
    manager.OnD3D9LostDevice();
    manager.OnD3D9DestroyDevice();
  }

  HRESULT Draw(std::vector<uint32_t>* pixels) {
    IDirect3DDevice9* d = m_device->Device();
    HRESULT hr = manager.OnD3D9CreateDevice(d);
    if (SUCCEEDED(hr)) hr = manager.OnD3D9ResetDevice();
    if (FAILED(hr)) return hr;
    dialog.SetLocation(kPanelX, 0);
    dialog.SetSize(170, 500);
    dialog.MsgProc(nullptr, WM_LBUTTONDOWN, 0, MAKELPARAM(kPanelX + 100, 80));
    dialog.MsgProc(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(kPanelX + 100, 80));
    box->m_caretPos = 12;
    box->m_anchorPos = 8;
    dialog.MsgProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(kPanelX + 90, 45));
    for (int frame = 0; frame < 60; ++frame) {
      d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(40, 44, 52), 1.0f, 0);
      d->BeginScene();
      dialog.Render(1.0f / 30.0f);
      d->EndScene();
    }
    *pixels = m_device->ReadBackBuffer();
    return pixels->empty() ? E_FAIL : S_OK;
  }

  DXDialogResourceManager manager;
  DXDialog dialog;
  CDXEditBox* box;

 private:
  TestDevice* m_device;
};

struct Rgb {
  int r, g, b;
};
Rgb At(const std::vector<uint32_t>& pixels, int x, int y) {
  const uint32_t p = PixelAt(pixels, kWidth, x, y);
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
std::string Text(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST(PanelPictureTest, PiecesSelectionAndCaretLandOnTheirPixels) {
  PanelSeams seams;
  TestDevice device(kWidth, kHeight);
  ASSERT_TRUE(device.Ok()) << device.Why();
  PanelPicture picture(&device, Narrow(WritePlainSkin()));
  std::vector<uint32_t> pixels;
  ASSERT_EQ(S_OK, picture.Draw(&pixels));

  // Over the background (40, 44, 52): a face of alpha 0x96 is 59 % red; the face under
  // the cursor is whole and its fill layer lies over it at alpha 0xA0; it rises by (1, 2).
  const float face = 0x96 / 255.0f, fill = 0xA0 / 255.0f;
  const Rgb normal = {static_cast<int>(255 * face + 40 * (1 - face)),
                      static_cast<int>(44 * (1 - face)), static_cast<int>(52 * (1 - face))};
  const Rgb over = {static_cast<int>(255 * (1 - fill)), static_cast<int>(255 * fill), 0};
  struct Probe {
    const char* name;
    int x, y;  // dialog coordinates
    Rgb color;
  };
  const Probe probes[] = {
      {"button 1 face", 40, 14, normal},
      {"button 4 face", 40, 108, normal},
      {"button 2 under the cursor", 38, 36, over},
      {"button 2 bottom row, risen away", 40, 55, {40, 44, 52}},
      {"edit box frame corner", 36, 70, {0, 0, 255}},
      {"edit box bottom edge", 100, 97, {0, 0, 255}},
      {"edit box text area right of the text", 146, 84, {255, 255, 255}},
      {"left of the panel's controls", 20, 50, {40, 44, 52}},
  };
  for (const Probe& p : probes) {
    const Rgb c = At(pixels, kPanelX + p.x, p.y);
    EXPECT_TRUE(Near(p.color, c, 12)) << p.name << ": " << Text(c) << " wanted " << Text(p.color);
  }

  // The selection fill between the anchor and the caret, under dark text; the caret bar.
  const int anchorX = 43 + picture.box->MeasureText(8);
  const int caretX = 43 + picture.box->MeasureText(12);
  ASSERT_LT(anchorX + 4, caretX);
  int fillPixels = 0, total = 0;
  for (int y = 78; y < 90; ++y) {
    for (int x = anchorX + 1; x < caretX - 2; ++x, ++total)
      fillPixels += Near(At(pixels, kPanelX + x, y), {0x28, 0x32, 0x5C}, 8);
  }
  EXPECT_GT(fillPixels * 2, total) << fillPixels << " of " << total;
  int dark = 0;
  for (int y = 78; y < 90; ++y) {
    for (int x = 44; x < anchorX - 1; ++x) dark += At(pixels, kPanelX + x, y).r < 170;
  }
  EXPECT_GT(dark, 20) << "the unselected text, anti-aliased on white";
  for (int y = 78; y < 90; ++y) {
    const Rgb c = At(pixels, kPanelX + caretX - 1, y);
    EXPECT_TRUE(Near({0, 0, 0}, c, 30)) << "caret at y " << y << ": " << Text(c);
  }
}

TEST(PanelPictureTest, TheViewersPanelWithOurSkin) {
  char media[MAX_PATH] = {};
  if (FindMediaFolder(media, "UI-Resource.bmp") != S_OK)
    GTEST_SKIP() << "no UI-Resource.bmp in a media folder beside the program or its parent";
  PanelSeams seams;
  TestDevice device(kWidth, kHeight);
  ASSERT_TRUE(device.Ok()) << device.Why();
  PanelPicture picture(&device, std::string(media) + "UI-Resource.bmp");
  std::vector<uint32_t> pixels;
  ASSERT_EQ(S_OK, picture.Draw(&pixels));
  EXPECT_EQ(256u, picture.manager.m_textures[0]->width);
  EXPECT_EQ(128u, picture.manager.m_textures[0]->height);

  const char* update = std::getenv("TAVRO_UPDATE_SCREENSHOTS");
  if (update && std::string(update) == "1") {
    const std::vector<uint32_t> panel = [&] {
      std::vector<uint32_t> cut;
      for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = kPanelX; x < kWidth; ++x) cut.push_back(PixelAt(pixels, kWidth, x, y));
      return cut;
    }();
    EXPECT_TRUE(WriteBmp(L"panel.bmp", panel, kWidth - kPanelX, kHeight));
  }
}

}  // namespace
