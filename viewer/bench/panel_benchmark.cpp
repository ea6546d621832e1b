// Benchmark of the control panel's drawing on Wine's real device: the viewer's panel
// (three buttons and the address box with a selection and the caret) on a 1280 x 720
// back buffer, frames of Clear, the panel and Present against frames without the
// panel. Prints the median and 99th percentile of both and what the panel adds. Uses
// our skin from the media folder when there is one, else a plain grey skin.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CDXEditBox.h"
#include "DXDialog.h"
#include "MediaFolder.h"
#include "TestDevice.h"
#include "ViewerApp.h"

namespace {

const int kFrames = 400;

struct Figures {
  double median, p99;
};

template <class Frame>
Figures Measure(Frame&& frame) {
  std::vector<double> ms;
  for (int i = 0; i < kFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100]};
}

std::string SkinPath() {
  char media[MAX_PATH] = {};
  if (FindMediaFolder(media, "UI-Resource.bmp") == S_OK)
    return std::string(media) + "UI-Resource.bmp";
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "tavro-bench-skin.bmp";
  std::wstring wide(path.begin(), path.end());
  WriteBmp(wide, std::vector<uint32_t>(256 * 128, 0xFF808080), 256, 128);
  return path;
}

}  // namespace

int main() {
  TestDevice device(1280, 720);
  if (!device.Ok()) {
    std::printf("no device: %s\n", device.Why().c_str());
    return 1;
  }
  IDirect3DDevice9* d = device.Device();
  DXDialogResourceManager& manager = g_DialogResourceManager;
  DXDialog& dialog = g_ControlDialog;
  dialog.m_manager = &manager;
  manager.RegisterDialog(&dialog);
  const std::string skin = SkinPath();
  dialog.SetTexture(0, skin.c_str());
  dialog.InitDefaultElements();
  AddPanelControls(&dialog, "192.168.1.10");
  if (FAILED(manager.OnD3D9CreateDevice(d)) || FAILED(manager.OnD3D9ResetDevice())) {
    std::printf("the panel's resources could not be made\n");
    return 1;
  }
  dialog.SetLocation(1280 - 170, 0);
  dialog.SetSize(170, 500);
  auto* box = static_cast<CDXEditBox*>(dialog.GetControl(3, DXCONTROL_EDITBOX));
  DXDialog::RequestFocus(box);
  box->m_anchorPos = 8;
  dialog.MsgProc(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(1280 - 170 + 90, 45));

  const auto frame = [&](bool panel) {
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202430, 1.0f, 0);
    d->BeginScene();
    if (panel) dialog.Render(1.0f / 60.0f);
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
  };
  Measure([&] { frame(true); });  // warm-up: glyphs, fade-in
  const Figures bare = Measure([&] { frame(false); });
  const Figures withPanel = Measure([&] { frame(true); });
  std::printf("skin: %s\n", skin.c_str());
  std::printf("frame without the panel: median %.3f ms, p99 %.3f ms (%d frames, 1280x720)\n",
              bare.median, bare.p99, kFrames);
  std::printf("frame with the panel:    median %.3f ms, p99 %.3f ms\n", withPanel.median,
              withPanel.p99);
  std::printf("the panel adds:          median %.3f ms a frame\n", withPanel.median - bare.median);

  DXDialog::s_focusControl = nullptr;
  manager.OnD3D9LostDevice();
  manager.OnD3D9DestroyDevice();
  return 0;
}
