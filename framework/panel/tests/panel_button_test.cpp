// The control base, the label and the button: defaults, layout and hit tests, element
// copies, press and release by mouse and Space, disabled and hidden buttons, hotkeys,
// and drawing with offsets and colour easing.
#include <cstring>

#include "panel_support.h"

namespace {

TEST(PanelControl, ANewControlIsVisibleEnabledAndEmpty) {
  DXControl control;
  EXPECT_TRUE(control.m_visible);
  EXPECT_TRUE(control.m_enabled);
  EXPECT_FALSE(control.m_hasFocus);
  EXPECT_FALSE(control.m_mouseOver);
  EXPECT_EQ(0, control.m_id);
  EXPECT_EQ(0u, control.m_type);
  EXPECT_EQ(0u, control.m_hotkey);
  EXPECT_TRUE(control.m_elements.empty());
  EXPECT_EQ(RECT({0, 0, 0, 0}), control.m_boundingBox);
  EXPECT_FALSE(control.AcceptsFocus());
  CDXStatic label;
  EXPECT_EQ(static_cast<UINT>(DXCONTROL_STATIC), label.m_type);
  EXPECT_EQ(nullptr, label.m_dialog);
}

// The box is 34 + 125 = 159 on the right and 10 + 22 = 32 at the bottom, so the last pixel that
// hits is (158, 31) and a point on either far edge misses.
TEST(PanelControl, TheBoundingBoxExcludesItsRightAndBottomEdges) {
  DXControl control;
  control.m_x = 34;
  control.m_y = 10;
  control.m_width = 125;
  control.m_height = 22;
  control.LayoutRects();
  EXPECT_EQ(RECT({34, 10, 159, 32}), control.m_boundingBox);
  struct Case {
    const char* name;
    int x, y;
    bool hit;
  };
  const Case cases[] = {
      {"top left corner", 34, 10, true}, {"bottom right pixel", 158, 31, true},
      {"right edge", 159, 20, false},    {"bottom edge", 34, 32, false},
      {"left of it", 33, 20, false},     {"above it", 40, 9, false},
  };
  CDXStatic label;
  // The label gets the same box as the control, so its misses come from its own HitTest and not
  // from an empty rectangle.
  label.m_boundingBox = control.m_boundingBox;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.hit, control.HitTest(c.x, c.y));
    EXPECT_FALSE(label.HitTest(c.x, c.y)) << "a label never hits";
  }
}

// Elements are addressed by index, so setting index 3 while only index 0 exists has to create 1
// and 2 as well. They must come out zeroed, because callers can read them before anything is set
// there.
TEST(PanelControl, SetElementFillsTheGapWithEmptyElements) {
  DXControl control;
  DXElement first = {};
  first.textureRect = {1, 1, 2, 2};
  ASSERT_EQ(S_OK, control.SetElement(0, &first));
  DXElement third = {};
  third.fontSlot = 4;
  third.fontColor.states[CONTROL_STATE_NORMAL] = 0xFF123456;
  ASSERT_EQ(S_OK, control.SetElement(3, &third));
  ASSERT_EQ(4u, control.m_elements.size());
  EXPECT_EQ(RECT({1, 1, 2, 2}), control.m_elements[0]->textureRect);
  EXPECT_EQ(RECT({0, 0, 0, 0}), control.m_elements[1]->textureRect);
  EXPECT_EQ(0u, control.m_elements[2]->fontColor.states[CONTROL_STATE_NORMAL]);
  EXPECT_EQ(4u, control.m_elements[3]->fontSlot);
  // A null element is refused with an error, even for an index that already exists.
  EXPECT_EQ(E_INVALIDARG, control.SetElement(0, nullptr));

  // The text colour is element 0's normal font colour; RefreshColors starts from hidden.
  control.SetTextColor(0xFF00FF00);
  EXPECT_EQ(0xFF00FF00u, control.m_elements[0]->fontColor.states[CONTROL_STATE_NORMAL]);
  // The hidden colour differs from the normal one set above, so the check on `current` shows which
  // of the two RefreshColors copied.
  control.m_elements[0]->fontColor.states[CONTROL_STATE_HIDDEN] = 0x80FF0000;
  control.m_hasFocus = control.m_mouseOver = true;
  control.RefreshColors();
  EXPECT_FALSE(control.m_hasFocus);
  EXPECT_FALSE(control.m_mouseOver);
  EXPECT_EQ(0x80FF0000u, ColorToArgb(control.m_elements[0]->fontColor.current));
}

class ButtonTest : public PanelTest {};

// One message sent through the dialog; `consumed` is the answer expected for that single message,
// not for the whole sequence.
struct Input {
  UINT message;
  int x, y;  // client coordinates for mouse messages; the key for key messages
  bool consumed;
};

// A sequence of inputs aimed at button 1, with the number of click events and the pressed flag
// expected after the last one.
struct PressCase {
  const char* name;
  std::vector<Input> inputs;
  int clicks;
  bool pressedAfter;
};

// Button 1 covers x 34 to 158 and y 10 to 31, so (40, 20) lies on it. The same x with y = 40 falls
// on button 2, which starts at y = 34.
const int kInside = 40, kRow = 20;  // a point on button 1 (panel at 0, 0)

// A click needs both halves on the same button: the press sets the pressed flag, and the release
// sends the event only if the point is still on it. A release elsewhere is still consumed and
// clears the flag, but sends nothing.
TEST_F(ButtonTest, PressesAndReleasesMakeClicks) {
  const PressCase cases[] = {
      {"press and release on it",
       {{WM_LBUTTONDOWN, kInside, kRow, true}, {WM_LBUTTONUP, kInside, kRow, true}},
       1,
       false},
      {"release beside it",
       {{WM_LBUTTONDOWN, kInside, kRow, true}, {WM_LBUTTONUP, 300, kRow, true}},
       0,
       false},
      {"release on another button",
       {{WM_LBUTTONDOWN, kInside, kRow, true}, {WM_LBUTTONUP, kInside, 40, true}},
       0,
       false},
      {"a double click is a second press",
       {{WM_LBUTTONDOWN, kInside, kRow, true},
        {WM_LBUTTONUP, kInside, kRow, true},
        {WM_LBUTTONDBLCLK, kInside, kRow, true},
        {WM_LBUTTONUP, kInside, kRow, true}},
       2,
       false},
      {"a release without a press", {{WM_LBUTTONUP, kInside, kRow, false}}, 0, false},
      {"held down", {{WM_LBUTTONDOWN, kInside, kRow, true}}, 0, true},
      {"the right button does nothing", {{WM_RBUTTONDOWN, kInside, kRow, false}}, 0, false},
      {"Space down and up on the focused button",
       {{WM_KEYDOWN, VK_SPACE, 0, true}, {WM_KEYUP, VK_SPACE, 0, true}},
       1,
       false},
      {"Space up alone", {{WM_KEYUP, VK_SPACE, 0, true}}, 0, false},
      {"Space held", {{WM_KEYDOWN, VK_SPACE, 0, true}}, 0, true},
      {"Enter is no click", {{WM_KEYDOWN, VK_RETURN, 0, false}}, 0, false},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDXButton* button = Button(1);
    // All cases share one button, and the "held" cases end with it pressed. Without this reset the
    // next case would start in the middle of a press.
    button->m_pressed = false;
    g_panel.events.clear();
    // Keys reach only the focus control, as the dialog routes them.
    if (c.inputs[0].message == WM_KEYDOWN || c.inputs[0].message == WM_KEYUP)
      DXDialog::RequestFocus(button);
    // Every answer is checked as well as the final state, since an unconsumed message goes on to
    // the window.
    for (const Input& in : c.inputs) {
      const bool key = in.message == WM_KEYDOWN || in.message == WM_KEYUP;
      EXPECT_EQ(in.consumed, key ? Key(in.x, in.message) : Mouse(in.message, in.x, in.y))
          << "message " << in.message;
    }
    EXPECT_EQ(c.clicks, Events(DXEVENT_CLICKED));
    // In the case that releases over button 2, this would also catch an event sent by the wrong
    // button.
    for (const PanelEvent& e : g_panel.events) EXPECT_EQ(1, e.id);
    EXPECT_EQ(c.pressedAfter, button->m_pressed);
    // A case that ends without a release leaves button 1 focused, and the focus control is offered
    // messages first, so the next case would be routed differently.
    DXDialog::ClearFocus();
  }
}

// The capture lets the button see a release outside its own rectangle. Focus is taken with the
// press and given back with the release, because this dialog takes no keyboard input.
TEST_F(ButtonTest, APressHoldsTheCaptureAndTheFocusUntilTheRelease) {
  CDXButton* button = Button(2);
  ASSERT_TRUE(Mouse(WM_LBUTTONDOWN, kInside, 40));
  EXPECT_EQ(1, g_panel.captures);
  EXPECT_EQ(kPanelWindow, g_panel.captureWindow) << "the main window of the framework state";
  EXPECT_EQ(button, DXDialog::s_focusControl);
  EXPECT_TRUE(button->m_hasFocus);
  EXPECT_EQ(0, g_panel.releases);

  ASSERT_TRUE(Mouse(WM_LBUTTONUP, kInside, 40));
  // Only a lower bound: the test requires that the capture is released, not how many calls that
  // takes.
  EXPECT_GE(g_panel.releases, 1);
  EXPECT_EQ(nullptr, DXDialog::s_focusControl) << "no keyboard input: the focus goes again";
  EXPECT_FALSE(button->m_hasFocus);
  ASSERT_EQ(1u, g_panel.events.size());
  EXPECT_EQ(button, g_panel.events[0].control);
  EXPECT_EQ(static_cast<UINT>(DXEVENT_CLICKED), g_panel.events[0].event);
}

// Each state is tested twice: by calling the button's handlers directly, which must refuse by
// themselves, and then through the dialog, which must not route the click to it.
TEST_F(ButtonTest, ADisabledOrHiddenButtonTakesNothing) {
  struct Case {
    const char* name;
    bool enabled, visible;
  };
  const Case cases[] = {{"disabled", false, true}, {"hidden", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDXButton* button = Button(1);
    button->m_enabled = c.enabled;
    button->m_visible = c.visible;
    EXPECT_FALSE(button->HandleMouseEvent(WM_LBUTTONDOWN, kInside, kRow, 0, 0));
    EXPECT_FALSE(button->HandleKey(WM_KEYDOWN, VK_SPACE, 0));
    EXPECT_FALSE(button->AcceptsFocus());
    EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, kInside, kRow)) << "nor through the dialog";
    EXPECT_FALSE(button->m_pressed);
    EXPECT_TRUE(g_panel.events.empty());
    // Restores both flags so that the next case differs from a usable button in one flag only.
    button->m_enabled = button->m_visible = true;
  }
}

// HotkeyPressed is called directly here; how a key message finds its control is covered by the
// dialog tests.
TEST_F(ButtonTest, AHotkeyClicksWithoutTakingTheFocus) {
  Button(4)->HotkeyPressed();
  ASSERT_EQ(1u, g_panel.events.size());
  EXPECT_EQ(4, g_panel.events[0].id);
  EXPECT_EQ(nullptr, DXDialog::s_focusControl);

  // A dialog that takes keyboard input moves the focus to the button first.
  DXDialog::RequestFocus(EditBox());
  // The edit box holds the focus at this point, so the checks below see it move: the button gains
  // it and the edit box's own flag is cleared.
  dialog.m_keyboardInput = true;
  Button(4)->HotkeyPressed();
  EXPECT_EQ(Button(4), DXDialog::s_focusControl);
  EXPECT_TRUE(Button(4)->m_hasFocus);
  EXPECT_FALSE(EditBox()->m_hasFocus);
  EXPECT_EQ(2u, g_panel.events.size());

  // With no callback the press has nobody to tell. The count stays at 2, the two clicks sent so
  // far.
  dialog.SetCallback(nullptr, nullptr);
  Button(4)->HotkeyPressed();
  EXPECT_EQ(2u, g_panel.events.size());
}

// Drawing needs a device: only after it is created do the recorded sprite and font at index 0
// exist, which the tests below read.
class ButtonDrawingTest : public PanelTest {
 protected:
  ButtonDrawingTest() { CreateDevice(); }
  // The rectangle of the last sprite draw, in client pixels, from its transform.
  RECT LastSpriteRect() {
    // Needs at least one recorded draw. Positions are stored before scaling, so both position and
    // size are multiplied by the transform's scale: a piece 116 pixels wide with a scale of 125 /
    // 116 gives a width of 125 again.
    const SpriteDraw& d = d3dx.sprites[0]->draws.back();
    const float sx = d.transform._11, sy = d.transform._22;
    const float left = d.position.x * sx, top = d.position.y * sy;
    const float width = (d.piece.right - d.piece.left) * sx;
    const float height = (d.piece.bottom - d.piece.top) * sy;
    // Adding 0.5 before the cast rounds to the nearest pixel; a product such as 158.9999 would
    // otherwise be cut to 158.
    return {static_cast<LONG>(left + 0.5f), static_cast<LONG>(top + 0.5f),
            static_cast<LONG>(left + width + 0.5f), static_cast<LONG>(top + height + 0.5f)};
  }
};

// The flags overlap on purpose to fix their priority: disabled beats pressed, pressed beats
// mouse-over, and mouse-over beats focus. From the resting rectangle {34, 10, 159, 32} a pressed
// button moves by (+1, +2) and one under the cursor by (-1, -2).
TEST_F(ButtonDrawingTest, ThePressedAndTheMouseOverFaceMoveAndEaseTheirWay) {
  CDXButton* button = Button(1);
  DXElement* face = button->m_elements[0].get();
  DXElement* fill = button->m_elements[1].get();
  struct Case {
    const char* name;
    bool pressed, mouseOver, focus, enabled;
    RECT rect;
    UINT state;
    // With 0.2, a channel whose target is 1.0 stands at 0.2 after one draw that started from
    // black; 1.0 means that the target is reached at once.
    float share;  // of the way to the state's colour after 1/30 s
  };
  const Case cases[] = {
      {"pressed sinks and jumps",
       true,
       true,
       true,
       true,
       {35, 12, 160, 34},
       CONTROL_STATE_PRESSED,
       1.0f},
      {"under the cursor rises",
       false,
       true,
       true,
       true,
       {33, 8, 158, 30},
       CONTROL_STATE_MOUSEOVER,
       0.2f},
      {"focused stays", false, false, true, true, {34, 10, 159, 32}, CONTROL_STATE_FOCUS, 0.2f},
      {"normal", false, false, false, true, {34, 10, 159, 32}, CONTROL_STATE_NORMAL, 0.2f},
      {"disabled wins over pressed",
       true,
       true,
       true,
       false,
       {34, 10, 159, 32},
       CONTROL_STATE_DISABLED,
       0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->m_pressed = c.pressed;
    button->m_mouseOver = c.mouseOver;
    button->m_hasFocus = c.focus;
    button->m_enabled = c.enabled;
    // Starting from black makes the expected channel simply target times share. It must be
    // repeated for each case, since Draw changes `current`.
    for (DXElement* e : {face, fill}) {
      e->textureColor.current = {0, 0, 0, 1};
      e->fontColor.current = {0, 0, 0, 1};
    }
    // Drops the text draws of the earlier case, so the count of two and index 1 below refer to
    // this Draw alone.
    d3dx.fonts[0]->draws.clear();
    button->Draw(1.0f / 30.0f);
    EXPECT_EQ(c.rect, LastSpriteRect());
    ASSERT_EQ(2u, d3dx.fonts[0]->draws.size()) << "the text on each element";
    EXPECT_EQ(c.rect, d3dx.fonts[0]->draws[1].rect) << "the text moves with the face";
    // Red is compared for the image tint and green for the text, as one channel of each is enough
    // to show the state and the share.
    for (DXElement* e : {face, fill}) {
      const ColorValue target = ArgbToColor(e->textureColor.states[c.state]);
      EXPECT_NEAR(target.r * c.share, e->textureColor.current.r, 1e-5f);
      const ColorValue font = ArgbToColor(e->fontColor.states[c.state]);
      EXPECT_NEAR(font.g * c.share, e->fontColor.current.g, 1e-5f);
    }
  }
}

TEST_F(ButtonDrawingTest, AHiddenButtonEasesTowardItsHiddenColoursAndALabelDoesNotDraw) {
  CDXButton* button = Button(1);
  // Starts fully opaque, so one step of 0.2 toward alpha 0 leaves 1 - 0.2 = 0.8. A hidden button
  // therefore has to keep easing its colours in Draw.
  for (const auto& e : button->m_elements) e->textureColor.current = {1, 1, 1, 1};
  button->m_visible = false;
  button->Draw(1.0f / 30.0f);
  EXPECT_NEAR(0.8f, button->m_elements[0]->textureColor.current.a, 1e-5f) << "toward alpha 0";

  // A label eases its text with rate 0.7 (30 % a frame) and draws it with a shadow.
  CDXStatic label(&dialog);
  DXElement text = {};
  // White as the target and a zeroed start give a red channel of 0 + 0.3 * (1 - 0) = 0.3 after one
  // frame.
  text.fontColor.states[CONTROL_STATE_NORMAL] = 0xFFFFFFFF;
  text.fontColor.states[CONTROL_STATE_DISABLED] = 0xC8C8C8C8;
  label.SetElement(0, &text);
  std::strcpy(label.m_text, "Label");
  label.Draw(1.0f / 30.0f);
  EXPECT_NEAR(0.3f, label.m_elements[0]->fontColor.current.r, 1e-5f);
  EXPECT_EQ(0.0f, label.m_elements[0]->textureColor.current.a) << "the texture is left";
  d3dx.fonts[0]->draws.clear();
  label.m_visible = false;
  label.Draw(1.0f / 30.0f);
  EXPECT_TRUE(d3dx.fonts[0]->draws.empty());
  label.m_visible = true;
  // A disabled label still draws, unlike a hidden one.
  label.m_enabled = false;
  label.Draw(1.0f);
  ASSERT_EQ(2u, d3dx.fonts[0]->draws.size()) << "shadow and text";
  // Masking with 0xFF000000 changes nothing only if red, green and blue are all zero, so this
  // demands a black shadow, drawn first, and accepts any alpha.
  EXPECT_EQ(0xFF000000u & d3dx.fonts[0]->draws[0].color, d3dx.fonts[0]->draws[0].color);
}

}  // namespace
