// The control panel's drawing against the recording device, sprite and font: nothing
// while hidden, the frame's states around the controls, the drawing order with and
// without focus, transparent elements, the sprite scale, the text shadow and the flat
// rectangle at half pixels.
#include <algorithm>

#include "panel_support.h"

namespace {

// Every test starts with a created device and with the panel at (1110, 0), 170 x 500. Control
// rectangles are relative to the panel, so the expected screen values below are shifted: an x of
// 34 becomes 1144.
class DrawingTest : public PanelTest {
 protected:
  DrawingTest() {
    CreateDevice();
    dialog.SetLocation(1110, 0);
    dialog.SetSize(170, 500);
  }
  FakeSprite& Sprite() { return *d3dx.sprites.at(0); }
  FakeFont& Font() { return *d3dx.fonts.at(0); }
  // Gives the texts in drawing order. Neighbouring equal texts are merged, because a text with a
  // shadow reaches the font twice, shadow first. Two controls with the same label drawn one after
  // the other would also count as one.
  std::vector<std::string> DrawnTexts() {
    std::vector<std::string> texts;
    for (const TextDraw& d : Font().draws) {
      if (texts.empty() || texts.back() != d.text) texts.push_back(d.text);
    }
    return texts;
  }
  // An element of slot 0 with the given current alphas.
  static DXElement Element(float textureAlpha, float fontAlpha) {
    DXElement e = {};
    e.textureRect = {0, 0, 136, 54};
    e.textFormat = DT_CENTER | DT_VCENTER;
    e.textureColor.current = {1, 1, 1, textureAlpha};
    // The three channels differ so that a swapped order would show in the converted colour: with
    // alpha 0.5 the result is 0x80FF8000.
    e.fontColor.current = {1, 0.5f, 0, fontAlpha};
    return e;
  }
};

// Invisible and minimized are tried separately; the second frame sets m_visible back, so only
// m_minimized can stop it. The log is read once at the end and must be empty after both frames.
TEST_F(DrawingTest, AHiddenPanelMakesNoDeviceCallAtAll) {
  dialog.m_visible = false;
  EXPECT_EQ(S_OK, dialog.Render(0.1f));
  dialog.m_visible = true;
  dialog.m_minimized = true;
  EXPECT_EQ(S_OK, dialog.Render(0.1f));
  EXPECT_TRUE(log.Calls().empty()) << log.Text();
}

TEST_F(DrawingTest, TheFrameSetsThePanelsStatesAroundOneSpriteBatch) {
  EXPECT_EQ(S_OK, dialog.Render(0.0f));
  const std::string d = "device";
  // The order matters as much as the calls. The state block is captured before the first change
  // and applied after the sprite's End, which gives the caller its states back. Stage 0 first
  // takes colour and alpha from the vertices alone, then multiplies the texture with them for the
  // sprites. The text rectangle is the edit box's text area moved by the panel: 1110 + 43 = 1153
  // and 1110 + 150 = 1260.
  const std::vector<std::string> expected = {
      "stateblock.Capture()",
      Call(d, "SetRenderState", {D3DRS_ALPHABLENDENABLE, TRUE}),
      Call(d, "SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}),
      Call(d, "SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}),
      Call(d, "SetRenderState", {D3DRS_ALPHATESTENABLE, FALSE}),
      Call(d, "SetRenderState", {D3DRS_SEPARATEALPHABLENDENABLE, FALSE}),
      Call(d, "SetRenderState", {D3DRS_BLENDOP, D3DBLENDOP_ADD}),
      Call(d, "SetRenderState", {D3DRS_COLORWRITEENABLE, 0x0F}),
      Call(d, "SetRenderState", {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}),
      Call(d, "SetRenderState", {D3DRS_FOGENABLE, FALSE}),
      Call(d, "SetRenderState", {D3DRS_ZWRITEENABLE, FALSE}),
      Call(d, "SetRenderState", {D3DRS_FILLMODE, D3DFILL_SOLID}),
      Call(d, "SetRenderState", {D3DRS_CULLMODE, D3DCULL_CCW}),
      Call(d, "SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}),
      Call(d, "SetTextureStageState", {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}),
      Call(d, "SetTextureStageState", {0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_RESULTARG, D3DTA_CURRENT}),
      Call(d, "SetTextureStageState", {1, D3DTSS_COLOROP, D3DTOP_DISABLE}),
      Call(d, "SetTextureStageState", {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_MODULATE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}),
      Call(d, "SetTextureStageState", {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}),
      Call(d, "SetSamplerState", {0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR}),
      "device.SetTexture(0, texture(skin.bmp))",
      Call("sprite", "Begin", {D3DXSPRITE_DONOTSAVESTATE}),
      // With elapsed 0 every control is still transparent: only the edit box's text,
      // which takes its colour at once, is drawn.
      "sprite.SetTransform()",
      "font(Arial).DrawText(, (1153, 77, 1260, 91))",
      "sprite.End()",
      "stateblock.Apply()",
  };
  EXPECT_EQ(expected, log.Calls());
  EXPECT_TRUE(Sprite().draws.empty()) << "alpha 0 draws no sprite";
}

// The colour's alpha byte decides, and a single corner with alpha 1 of 255 is enough. The quad
// covers the whole panel, 1110 to 1110 + 170 = 1280 and down to 500, without the half-pixel shift
// that DrawRect applies.
TEST_F(DrawingTest, ABackgroundIsDrawnOnlyWithSomeAlphaInItsColours) {
  dialog.m_backgroundColors[3] = 0x00FFFFFF;
  dialog.Render(0.0f);
  EXPECT_TRUE(device.primitives.empty()) << "colour without alpha";
  dialog.m_backgroundColors[2] = 0x01000000;
  dialog.Render(0.0f);
  ASSERT_EQ(1u, device.primitives.size());
  const PrimitiveDraw& quad = device.primitives[0];
  EXPECT_EQ(D3DPT_TRIANGLESTRIP, quad.type);
  // The arguments are the vertex and the byte offset inside it: x at 0, y at 4, z at 8, rhw at 12
  // and the diffuse colour at 16.
  EXPECT_EQ(1110.0f, quad.FloatAt(0, 0));
  EXPECT_EQ(1280.0f, quad.FloatAt(3, 0));
  EXPECT_EQ(500.0f, quad.FloatAt(3, 4));
  EXPECT_EQ(0x01000000u, quad.DwordAt(2, 16));
}

TEST_F(DrawingTest, TheFocusControlIsDrawnLast) {
  EditBox()->SetText("10.0.0.1");
  const std::vector<std::string> byAdding = {"Toggle full screen", "Connect to VXC", "10.0.0.1",
                                             "Browse ..."};
  // The long elapsed time gives the labels some alpha. With 0 only the edit box's text would reach
  // the font, and the order could not be seen.
  dialog.Render(1.0f);
  EXPECT_EQ(byAdding, DrawnTexts());

  DXDialog::RequestFocus(EditBox());
  // The fake font collects its draws over all frames, so they are cleared before each frame whose
  // order is compared.
  Font().draws.clear();
  dialog.Render(1.0f);
  const std::vector<std::string> focusLast = {"Toggle full screen", "Connect to VXC", "Browse ...",
                                              "10.0.0.1"};
  EXPECT_EQ(focusLast, DrawnTexts());

  // A focus control of another dialog is not drawn by this one.
  DXDialog other;
  other.m_manager = &manager;
  other.InitDefaultElements();
  other.AddEditBox(9, "elsewhere", 0, 0, 50, 20, false);
  DXDialog::RequestFocus(other.GetControl(9, DXCONTROL_EDITBOX));
  Font().draws.clear();
  dialog.Render(1.0f);
  EXPECT_EQ(byAdding, DrawnTexts());
  // The focus pointer is static and was set to a control of the local dialog, so it must not
  // outlive this test.
  DXDialog::s_focusControl = nullptr;
}

TEST_F(DrawingTest, TransparentElementsDrawNothing) {
  const RECT rect = {0, 0, 125, 22};
  struct Case {
    const char* name;
    float textureAlpha, fontAlpha;
    size_t sprites, texts;
  };
  // The sprite depends only on the texture alpha and the text only on the font alpha. Skipping a
  // transparent element is a success, not a failure: both calls return S_OK in every row.
  const Case cases[] = {
      {"both transparent", 0.0f, 0.0f, 0, 0},
      {"only the text", 0.0f, 0.2f, 0, 1},
      {"only the piece", 0.2f, 0.0f, 1, 0},
      {"both", 1.0f, 1.0f, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sprite().draws.clear();
    Font().draws.clear();
    const DXElement e = Element(c.textureAlpha, c.fontAlpha);
    EXPECT_EQ(S_OK, dialog.DrawSprite(&e, &rect));
    EXPECT_EQ(S_OK, dialog.DrawText("x", &e, &rect, false));
    EXPECT_EQ(c.sprites, Sprite().draws.size());
    EXPECT_EQ(c.texts, Font().draws.size());
  }
}

TEST_F(DrawingTest, ASpriteIsScaledOntoItsRectangle) {
  const DXElement e = Element(0.5f, 0.0f);
  const RECT button = {34, 10, 159, 32};  // 125 x 22 from the 136 x 54 face
  ASSERT_EQ(S_OK, dialog.DrawSprite(&e, &button));
  ASSERT_EQ(1u, Sprite().draws.size());
  const SpriteDraw& draw = Sprite().draws[0];
  // The transform scales the position along with the piece, so DrawSprite has to divide the
  // position by the scale. Here sx is about 0.919: 1110 + 34 = 1144 is passed as about 1244.7, and
  // the transform brings it back to 1144.
  const float sx = 125.0f / 136.0f, sy = 22.0f / 54.0f;
  EXPECT_FLOAT_EQ(sx, draw.transform._11);
  EXPECT_FLOAT_EQ(sy, draw.transform._22);
  EXPECT_FLOAT_EQ(1.0f, draw.transform._33);
  EXPECT_FLOAT_EQ(1144.0f / sx, draw.position.x) << "the panel's place is added first";
  EXPECT_FLOAT_EQ(10.0f / sy, draw.position.y);
  EXPECT_FLOAT_EQ(0.0f, draw.position.z);
  EXPECT_EQ("texture(skin.bmp)", draw.texture);
  EXPECT_EQ(RECT({0, 0, 136, 54}), draw.piece);
  EXPECT_EQ(0x80FFFFFFu, draw.color);

  // Without a resource manager there is nothing to draw from.
  dialog.m_manager = nullptr;
  EXPECT_EQ(E_FAIL, dialog.DrawSprite(&e, &button));
  dialog.m_manager = &manager;
}

TEST_F(DrawingTest, TextIsDrawnWithAnIdentityTransformAndAnOptionalShadow) {
  DXElement e = Element(0.0f, 0.5f);
  const RECT rect = {34, 10, 159, 32};
  // A scale as a previous piece would leave it. DrawText must replace it with the identity, or the
  // text would be stretched too.
  Sprite().transform._11 = 3.0f;
  ASSERT_EQ(S_OK, dialog.DrawText("Browse ...", &e, &rect, true));
  EXPECT_FLOAT_EQ(1.0f, Sprite().transform._11);
  ASSERT_EQ(2u, Font().draws.size());
  const TextDraw& shadow = Font().draws[0];
  EXPECT_EQ(RECT({1145, 11, 1270, 33}), shadow.rect) << "one pixel right and down";
  EXPECT_EQ(0x7F000000u, shadow.color) << "black, alpha truncated: 0.5 x 255 = 127";
  EXPECT_EQ("sprite", shadow.sprite);
  const TextDraw& text = Font().draws[1];
  EXPECT_EQ(RECT({1144, 10, 1269, 32}), text.rect);
  EXPECT_EQ(0x80FF8000u, text.color) << "converted with rounding: 0.5 gives 128";
  EXPECT_EQ(static_cast<DWORD>(DT_CENTER | DT_VCENTER), text.format);

  // Without shadow one call; a failing DrawTextA is reported.
  Font().draws.clear();
  EXPECT_EQ(S_OK, dialog.DrawText("x", &e, &rect, false));
  EXPECT_EQ(1u, Font().draws.size());
  Font().drawResult = 0;
  EXPECT_EQ(E_FAIL, dialog.DrawText("x", &e, &rect, true));
  // One draw comes from the successful call above and one from the failed shadow, which the fake
  // records as well. The text itself is not attempted after that failure.
  EXPECT_EQ(2u, Font().draws.size()) << "the shadow's failure ends it";
  Font().drawResult = -1;

  // Without a font nothing is drawn and the failure is reported.
  const struct {
    const char* name;
    bool noManager, fontObjectGone;
  } withoutFont[] = {
      {"no resource manager", true, false},
      {"the font object released", false, true},
  };
  for (const auto& c : withoutFont) {
    SCOPED_TRACE(c.name);
    Font().draws.clear();
    DXFontNode* node = manager.GetFontNode(dialog.m_fontSlots[0]);
    // The pointer is set aside without touching its reference count and put back after the call,
    // so the next row and the fixture find the manager unchanged.
    ID3DXFont* font = node->font;
    if (c.noManager) dialog.m_manager = nullptr;
    if (c.fontObjectGone) node->font = nullptr;
    EXPECT_EQ(E_FAIL, dialog.DrawText("x", &e, &rect, true));
    dialog.m_manager = &manager;
    node->font = font;
    EXPECT_TRUE(Font().draws.empty());
  }
}

TEST_F(DrawingTest, ARectangleLiesOnHalfPixelsAboveWhatTheSpriteQueued) {
  const RECT rect = {0, 0, 10, 10};
  ASSERT_EQ(S_OK, dialog.DrawRect(&rect, 0xFF28325C));
  // The flush comes first, so sprites queued earlier end up below the rectangle. The vertex
  // declaration is read before SetFVF replaces it and is restored afterwards. A vertex has 28
  // bytes: 16 for the position with rhw, 4 for the colour and 8 for one texture coordinate pair.
  // The stage takes the vertex colour alone for this draw and then returns to modulating for the
  // sprites that follow.
  const std::vector<std::string> expected = {
      "sprite.Flush()",
      "device.GetVertexDeclaration()",
      Call("device", "SetFVF", {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1}),
      Call("device", "SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}),
      Call("device", "SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2}),
      Call("device", "DrawPrimitiveUP", {D3DPT_TRIANGLEFAN, 2, 28}),
      Call("device", "SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_MODULATE}),
      Call("device", "SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}),
      "device.SetVertexDeclaration(declaration)",
      "declaration.Release()",
  };
  EXPECT_EQ(expected, log.Calls());
  EXPECT_EQ(1, device.declaration.Refs()) << "the reference from Get is given back";

  ASSERT_EQ(1u, device.primitives.size());
  const PrimitiveDraw& quad = device.primitives[0];
  struct Corner {
    const char* name;
    float x, y;
  };
  // In Direct3D 9 pixel centres lie on whole coordinates, so edges moved by half a pixel cover
  // exactly the pixels 0 to 9. On the left that gives 1110 + 0 - 0.5 = 1109.5, on the right 1110 +
  // 10 - 0.5 = 1119.5. The corners run around the rectangle, as a triangle fan needs.
  const Corner corners[] = {{"top left", 1109.5f, -0.5f},
                            {"top right", 1119.5f, -0.5f},
                            {"bottom right", 1119.5f, 9.5f},
                            {"bottom left", 1109.5f, 9.5f}};
  for (UINT i = 0; i < 4; ++i) {
    SCOPED_TRACE(corners[i].name);
    EXPECT_EQ(corners[i].x, quad.FloatAt(i, 0));
    EXPECT_EQ(corners[i].y, quad.FloatAt(i, 4));
    EXPECT_EQ(0.5f, quad.FloatAt(i, 8)) << "z";
    EXPECT_EQ(1.0f, quad.FloatAt(i, 12)) << "rhw";
    EXPECT_EQ(0xFF28325Cu, quad.DwordAt(i, 16));
  }
}

TEST_F(DrawingTest, ControlsFadeInOverTheFirstFrames) {
  // Each frame of 1/30 s closes a fifth of the distance: after thirty, 0.8^30 is left.
  const DXElement* face = Button(1)->m_elements[0].get();
  dialog.Render(1.0f / 30.0f);
  EXPECT_NEAR(0.2f * 0x96 / 255.0f, face->textureColor.current.a, 1e-5f);
  // Starts at 1 because one frame is already drawn. The rest after thirty frames is 0.8^30, about
  // 0.0012, times the target 150 / 255, about 0.0007. That is within the tolerance and small
  // enough for the colour to round to 0x96.
  for (int i = 1; i < 30; ++i) dialog.Render(1.0f / 30.0f);
  EXPECT_NEAR(0x96 / 255.0f, face->textureColor.current.a, 1e-3f);
  EXPECT_EQ(0x96FFFFFFu, ColorToArgb(face->textureColor.current));
}

}  // namespace
