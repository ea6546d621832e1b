// DrawOverlayText (Scene.h): the overlay's lines (LayoutOverlayText) drawn through a
// TextWriter with the HUD font and sprite, once a frame inside the scene.
#include "DXCamera.h"
#include "DXState.h"
#include "MachineStewart.h"
#include "MainWindow.h"
#include "OverlayText.h"
#include "Scene.h"
#include "TextWriter.h"
#include "ViewerGlobals.h"

namespace {

OverlayInputs ReadOverlayInputs() {
  OverlayInputs in;
  if (g_Machine) {
    in.actuators = &g_Machine->m_actuators;
    in.pose = {g_Machine->m_platformPosition, g_Machine->m_platformNormal,
               g_Machine->m_platformPitch, g_Machine->m_platformRoll};
    in.platformYaw = g_Machine->m_platformYaw;
    in.connected = LinkConnected();
  }
  in.showDetails = g_ShowDetails != 0;
  in.showHelp = g_ShowHelp != 0;
  const D3DXVECTOR3* eye = g_Camera.GetEyePosition();
  in.eye = {eye->x, eye->y, eye->z};
  in.backBufferHeight = g_DXState ? static_cast<int>(g_DXState->m_backBufferDesc.Height) : 0;
  return in;
}

}  // namespace

void DrawOverlayText() {
  TextWriter writer = {g_Font, g_Sprite, D3DXCOLOR(0.1f, 1.0f, 0.1f, 1.0f), 6, 2, 15};
  if (g_Sprite) g_Sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
  if (g_Font) {
    for (const OverlayLine& line : LayoutOverlayText(ReadOverlayInputs())) {
      if (line.text.empty()) continue;  // an empty line only moves the next one down
      writer.m_x = line.x;
      writer.m_y = line.y;
      writer.m_color = D3DXCOLOR(line.color.r, line.color.g, line.color.b, line.color.a);
      writer.DrawLine(line.text.c_str());
    }
  }
  if (g_Sprite) g_Sprite->End();
}
