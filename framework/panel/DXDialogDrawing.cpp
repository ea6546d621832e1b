// The control panel's drawing: the frame's device states, the controls in order with
// the focus control on top, the sprite, text and flat-rectangle operations, and the
// table of default elements over the skin "UI-Resource.bmp".
#include <new>

#include "DXControl.h"
#include "DXDialog.h"

namespace {

// One vertex of a flat, pre-transformed quad (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1).
struct RectVertex {
  // Positions are already in pixels and rhw is 1, so no matrix or perspective divide touches them.
  // The fields must stay in this order to match kRectVertexFvf.
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
const DWORD kRectVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One vertex of the background fill (D3DFVF_XYZRHW | D3DFVF_DIFFUSE).
struct FillVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// The drawing methods pass m_x and m_y to turn dialog coordinates into client pixels; DrawText
// also uses it for the shadow's offset.
RECT Moved(const RECT& rect, int dx, int dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

struct StateValue {
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// Blending is source times alpha plus target times one minus alpha. Counter-clockwise triangles
// are culled, so the quads below have to wind clockwise on screen.
const StateValue kPanelRenderStates[] = {
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_SEPARATEALPHABLENDENABLE, FALSE},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_COLORWRITEENABLE, 0x0F},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_ZWRITEENABLE, FALSE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_CULLMODE, D3DCULL_CCW},
};

}  // namespace

// The slot must already be in the list; only the manager is tested for null.
DXFontNode* DXDialog::GetFontNode(UINT slot) const {
  return m_manager ? m_manager->GetFontNode(m_fontSlots[slot]) : nullptr;
}

DXTextureNode* DXDialog::GetTextureNode(UINT slot) const {
  return m_manager ? m_manager->GetTextureNode(m_textureSlots[slot]) : nullptr;
}

HRESULT DXDialog::Render(float elapsed) {
  if (!m_visible || m_minimized) return S_OK;
  IDirect3DDevice9* device = m_manager->m_device;

  // Save the device state; the panel's states follow.
  m_manager->m_stateBlock->Capture();
  for (const StateValue& s : kPanelRenderStates) device->SetRenderState(s.state, s.value);
  // With both operations taking only the diffuse colour, the background shows its corner colours
  // whatever texture is bound.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

  DrawBackground(device);

  // Textured pieces: the skin modulated by the vertex colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  const DXTextureNode* skin = GetTextureNode(0);
  device->SetTexture(0, skin ? skin->texture : nullptr);

  // The controls in order, the focus control last so that it lies on top.
  m_manager->m_sprite->Begin(D3DXSPRITE_DONOTSAVESTATE);
  // The controls draw between Begin and End because their sprites and text go into this queue.
  // Saving the device states is left to the block captured above, as the flag asks.
  for (const auto& control : m_controls) {
    if (control.get() != s_focusControl) control->Draw(elapsed);
  }
  if (OwnsFocus()) s_focusControl->Draw(elapsed);
  // End draws what is still queued, so it must come before the saved states return.
  m_manager->m_sprite->End();

  m_manager->m_stateBlock->Apply();
  return S_OK;
}

void DXDialog::DrawBackground(IDirect3DDevice9* device) {
  const D3DCOLOR* c = m_backgroundColors;
  // The OR keeps the fill as long as one corner has some alpha: four times 0x00FFFFFF draws
  // nothing, while a single 0x80000000 draws a fade towards that corner.
  if (((c[0] | c[1] | c[2] | c[3]) & 0xFF000000) == 0) return;
  const float left = static_cast<float>(m_x), top = static_cast<float>(m_y);
  const float right = static_cast<float>(m_x + m_width);
  const float bottom = static_cast<float>(m_y + m_height);
  const FillVertex quad[4] = {{left, top, 0.5f, 1.0f, c[0]},
                              {right, top, 0.5f, 1.0f, c[1]},
                              {left, bottom, 0.5f, 1.0f, c[2]},
                              {right, bottom, 0.5f, 1.0f, c[3]}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(FillVertex));
}

HRESULT DXDialog::DrawSprite(const DXElement* element, const RECT* rect) {
  if (element->textureColor.current.a == 0.0f) return S_OK;
  const RECT destination = Moved(*rect, m_x, m_y);
  const DXTextureNode* node = GetTextureNode(element->textureSlot);
  if (!node) return E_FAIL;

  // Scale the piece onto the destination; the position is given in scaled units.
  const RECT& piece = element->textureRect;
  // For the 136 by 54 button face on a 68 by 27 control at left 100, both scales are 0.5 and the
  // position becomes 200, which the matrix brings back to 100. The piece must have a width and a
  // height, since both are divisors.
  const float sx = static_cast<float>(destination.right - destination.left) /
                   static_cast<float>(piece.right - piece.left);
  const float sy = static_cast<float>(destination.bottom - destination.top) /
                   static_cast<float>(piece.bottom - piece.top);
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
  ID3DXSprite* sprite = m_manager->m_sprite;
  sprite->SetTransform(&scaling);
  const D3DXVECTOR3 position(static_cast<float>(destination.left) / sx,
                             static_cast<float>(destination.top) / sy, 0.0f);
  return sprite->Draw(node->texture, &piece, nullptr, &position,
                      ColorToArgb(element->textureColor.current));
}

HRESULT DXDialog::DrawText(const char* text, const DXElement* element, const RECT* rect,
                           bool shadow) {
  const ColorValue& color = element->fontColor.current;
  if (color.a == 0.0f) return S_OK;
  // Without a manager or a font object (the device is gone) there is nothing to write with.
  const DXFontNode* node = GetFontNode(element->fontSlot);
  if (!node || !node->font) return E_FAIL;
  RECT destination = Moved(*rect, m_x, m_y);
  ID3DXSprite* sprite = m_manager->m_sprite;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The transform stays on the sprite between calls; without this the text would take the scale of
  // the last DrawSprite.
  sprite->SetTransform(&identity);

  // DrawTextA answers the height drawn, 0 when it fails.
  const bool empty = text[0] == '\0';
  if (shadow) {
    // Drawn first and one pixel right and down, so that the text lies over it. Its alpha follows
    // the text: 0.5 gives 127.
    RECT shadowRect = Moved(destination, 1, 1);
    const D3DCOLOR black = D3DCOLOR_ARGB(static_cast<int>(color.a * 255.0f), 0, 0, 0);
    if (node->font->DrawTextA(sprite, text, -1, &shadowRect, element->textFormat, black) == 0 &&
        !empty)
      return E_FAIL;
  }
  // The text is queued in the same sprite, which keeps it above pieces drawn before it. An empty
  // string has height 0 without having failed, hence the extra test.
  if (node->font->DrawTextA(sprite, text, -1, &destination, element->textFormat,
                            ColorToArgb(color)) == 0 &&
      !empty)
    return E_FAIL;
  return S_OK;
}

HRESULT DXDialog::DrawRect(const RECT* rect, D3DCOLOR color) {
  const RECT d = Moved(*rect, m_x, m_y);
  // Pixel centres lie on whole coordinates in Direct3D 9, so the half-pixel shift puts the edges
  // between pixels: 10 to 20 becomes 9.5 to 19.5 and fills pixels 10 to 19.
  const float left = static_cast<float>(d.left) - 0.5f, top = static_cast<float>(d.top) - 0.5f;
  const float right = static_cast<float>(d.right) - 0.5f;
  const float bottom = static_cast<float>(d.bottom) - 0.5f;
  const RectVertex quad[4] = {{left, top, 0.5f, 1.0f, color, 0, 0},
                              {right, top, 0.5f, 1.0f, color, 0, 0},
                              {right, bottom, 0.5f, 1.0f, color, 0, 0},
                              {left, bottom, 0.5f, 1.0f, color, 0, 0}};
  IDirect3DDevice9* device = m_manager->m_device;

  // What the sprite queued so far lands below the rectangle.
  m_manager->m_sprite->Flush();
  IDirect3DVertexDeclaration9* saved = nullptr;
  // SetFVF replaces the declaration the sprite draws with, so the current one is kept and put back
  // before the next flush. This call adds a reference, released at the end.
  device->GetVertexDeclaration(&saved);
  device->SetFVF(kRectVertexFvf);
  // Argument 2 is the diffuse colour set up by Render, so the bound skin is ignored. Both
  // operations go back to modulate afterwards for the sprites that follow.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(RectVertex));
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetVertexDeclaration(saved);
  if (saved) saved->Release();
  return S_OK;
}

HRESULT DXDialog::SetDefaultElement(UINT controlType, UINT elementIndex, const DXElement* element) {
  // There is one entry per type and index, so a match is overwritten in place. Controls added
  // earlier keep their own copies.
  for (const auto& entry : m_defaultElements) {
    if (entry->controlType == controlType && entry->elementIndex == elementIndex) {
      entry->element = *element;
      return S_OK;
    }
  }
  std::unique_ptr<DXDefaultElement> entry(
      new (std::nothrow) DXDefaultElement{controlType, elementIndex, *element});
  if (!entry) return E_OUTOFMEMORY;
  m_defaultElements.push_back(std::move(entry));
  return S_OK;
}

namespace {

struct StateColors {
  D3DCOLOR normal, disabled, hidden, focus, mouseOver, pressed;
};

DXBlendColor BlendOf(const StateColors& c) {
  return {{c.normal, c.disabled, c.hidden, c.focus, c.mouseOver, c.pressed}, {0, 0, 0, 0}};
}

// An element of the table: texture and font slot 0, current colours transparent, so a
// new control fades in.
DXElement TableElement(RECT piece, DWORD format, const StateColors& texture,
                       const StateColors& font) {
  return {0, 0, format, piece, BlendOf(texture), BlendOf(font)};
}

}  // namespace

// Needs m_manager for the font and has to run before controls are added, since InitControl copies
// the elements at that moment.
void DXDialog::InitDefaultElements() {
  SetFont(0, "Arial", 14, 400);

  const StateColors white = {0xFFFFFFFF, 0xC8808080, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  m_captionElement = TableElement({17, 269, 241, 287}, DT_LEFT | DT_VCENTER, white, white);
  m_captionElement.textureColor.current = m_captionElement.fontColor.current = {1, 1, 1, 1};

  const StateColors none = {0, 0, 0, 0, 0, 0};
  const StateColors labelFont = {0xFFFFFFFF, 0xC8C8C8C8, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // The text turns black under the mouse, when the fill layer rises to white at alpha 160.
  const StateColors buttonFont = {0xFFFFFFFF, 0xC8808080, 0, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
  const StateColors faceTexture = {0x96FFFFFF, 0xC8808080, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xC8FFFFFF};
  // At rest the fill has alpha 0 but keeps white as its colour, so fading to 0xA0FFFFFF changes
  // only the alpha; pressed is black at alpha 60.
  const StateColors fillTexture = {0x00FFFFFF, 0xC8808080, 0, 0x1EFFFFFF, 0xA0FFFFFF, 0x3C000000};
  const StateColors editFont = {0xFF000000, 0xC8808080, 0, 0xFF000000, 0xFF000000, 0xFF000000};
  const DWORD centred = DT_CENTER | DT_VCENTER;

  // The variable e is reused for the entries below because SetDefaultElement copies it.
  DXElement e = TableElement({0, 0, 0, 0}, centred, none, labelFont);
  SetDefaultElement(DXCONTROL_STATIC, 0, &e);
  e = TableElement({0, 0, 136, 54}, centred, faceTexture, buttonFont);
  SetDefaultElement(DXCONTROL_BUTTON, 0, &e);
  e = TableElement({136, 0, 252, 54}, centred, fillTexture, buttonFont);
  SetDefaultElement(DXCONTROL_BUTTON, 1, &e);

  // The edit box: the text area, then the frame from the top-left corner to the
  // bottom-right one.
  const RECT editPieces[9] = {{14, 90, 241, 113}, {8, 82, 14, 90},     {14, 82, 241, 90},
                              {241, 82, 246, 90}, {8, 90, 14, 113},    {241, 90, 246, 113},
                              {8, 113, 14, 121},  {14, 113, 241, 121}, {241, 113, 246, 121}};
  // The loop index is the element index. Neighbouring pieces share their edges, at 8, 14, 241 and
  // 246 across and 82, 90, 113 and 121 down, so the frame closes without gaps.
  for (UINT i = 0; i < 9; ++i) {
    e = TableElement(editPieces[i], 0, white, editFont);
    SetDefaultElement(DXCONTROL_EDITBOX, i, &e);
  }
}
