// The control panel's dialog: a new dialog, adding controls and their default elements,
// slots, and the routing of window messages (focus first, the control under the cursor,
// mouse-over, keys, hotkeys, activation) with the viewer's panel and probe controls.
#include <string>

#include "panel_support.h"

namespace {

// A control that records what the dialog hands it and consumes what it is told to.
class ProbeControl : public DXControl {
 public:
  // Takes a rectangle but stores position and size, as the control base does. LayoutRects must
  // come last, because it derives the bounding box used for hit tests from those four fields.
  ProbeControl(DXDialog* dialog, RECT box, std::vector<std::string>* seen) : m_seen(seen) {
    m_dialog = dialog;
    m_x = box.left;
    m_y = box.top;
    m_width = box.right - box.left;
    m_height = box.bottom - box.top;
    LayoutRects();
  }
  // Nothing is consumed by default, so the dialog carries on with its routing and a test sees
  // every later step. A test sets a flag to stop the routing at that point.
  bool consumeMouse = false, consumeKeys = false, consumeMessages = false;

  bool HandleMessage(UINT message, WPARAM, LPARAM) override {
    Note("message " + std::to_string(message));
    return consumeMessages;
  }
  bool HandleKey(UINT message, WPARAM key, LPARAM) override {
    Note("key " + std::to_string(message) + " " + std::to_string(key));
    return consumeKeys;
  }
  bool HandleMouseEvent(UINT message, int x, int y, WPARAM, LPARAM) override {
    Note("mouse " + std::to_string(message) + " (" + std::to_string(x) + ", " + std::to_string(y) +
         ")");
    return consumeMouse;
  }
  // Always true, whether the probe is enabled or not, so a test can focus it and then disable it.
  bool AcceptsFocus() override { return true; }
  // The base is called after the note so that m_hasFocus stays correct; the activation test reads
  // that flag. The other overrides that forward to DXControl do so for the same kind of state.
  void GainFocus() override {
    Note("gain");
    DXControl::GainFocus();
  }
  void LoseFocus() override {
    Note("lose");
    DXControl::LoseFocus();
  }
  void MouseEntered() override {
    Note("enter");
    DXControl::MouseEntered();
  }
  void MouseLeft() override {
    Note("leave");
    DXControl::MouseLeft();
  }
  // Does not call the base, so a hotkey leaves only its note: no event is sent and the focus stays
  // where it is.
  void HotkeyPressed() override { Note("hotkey"); }

 private:
  // The id is read when the note is made and gives entries such as "7: gain", which tell several
  // probes apart in one list.
  void Note(const std::string& what) { m_seen->push_back(std::to_string(m_id) + ": " + what); }
  std::vector<std::string>* m_seen;
};

class DialogTest : public PanelTest {
 protected:
  // Adds a probe control with the id to the dialog as the viewer's add operations do.
  ProbeControl* AddProbe(int id, RECT box) {
    // The raw pointer is handed to m_controls below, which owns the probe from then on; the
    // returned pointer is only good while the dialog keeps its controls.
    auto* probe = new ProbeControl(&dialog, box, &seen);
    probe->m_id = id;
    EXPECT_EQ(S_OK, dialog.InitControl(probe));
    dialog.m_controls.emplace_back(probe);
    return probe;
  }
  // Shared by all probes of a test, so it also records the order of calls between different
  // controls.
  std::vector<std::string> seen;
};

TEST(PanelDialog, ANewDialogIsVisibleWithoutCallbackOrControls) {
  PanelSeams seams;
  DXDialog dialog;
  EXPECT_TRUE(dialog.m_visible);
  EXPECT_TRUE(dialog.m_mouseInput);
  EXPECT_FALSE(dialog.m_keyboardInput);
  EXPECT_FALSE(dialog.m_minimized);
  EXPECT_FALSE(dialog.m_showCaption);
  EXPECT_EQ(18, dialog.m_captionHeight);
  EXPECT_EQ(nullptr, dialog.m_callback);
  EXPECT_EQ(nullptr, dialog.m_manager);
  EXPECT_TRUE(dialog.m_controls.empty());
  // A dialog on its own is a ring of one: both links point to itself and not to null.
  EXPECT_EQ(&dialog, dialog.m_nextDialog);
  EXPECT_EQ(&dialog, dialog.m_prevDialog);
  EXPECT_EQ(0, dialog.m_x);
  EXPECT_EQ(0, dialog.m_width);
}

// The viewer's controls have ids 1 to 4 in the order they were added, so index = id - 1. Later
// tests rely on their places: buttons 1, 2 and 4 and edit box 3 share the columns 34 to 158.
TEST_F(DialogTest, TheViewersControlsGetTheirIndicesPlacesAndElements) {
  const int ids[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(i, dialog.m_controls[i]->m_index);
  for (int id : ids) {
    SCOPED_TRACE(id);
    DXControl* control = dialog.m_controls[id - 1].get();
    EXPECT_EQ(id, control->m_id);
    EXPECT_EQ(&dialog, control->m_dialog);
    EXPECT_EQ(34, control->m_boundingBox.left);
    EXPECT_EQ(159, control->m_boundingBox.right);
    EXPECT_EQ(0u, control->m_hotkey);
    EXPECT_FALSE(control->m_isDefault);
  }
  EXPECT_EQ(RECT({34, 34, 159, 56}), Button(2)->m_boundingBox);
  EXPECT_STREQ("Browse ...", Button(4)->m_text);

  // Two elements for a button, nine for the edit box, copied from the table.
  ASSERT_EQ(2u, Button(1)->m_elements.size());
  EXPECT_EQ(RECT({0, 0, 136, 54}), Button(1)->m_elements[0]->textureRect);
  EXPECT_EQ(RECT({136, 0, 252, 54}), Button(1)->m_elements[1]->textureRect);
  EXPECT_EQ(0xA0FFFFFFu, Button(1)->m_elements[1]->textureColor.states[CONTROL_STATE_MOUSEOVER]);
  EXPECT_EQ(0.0f, Button(1)->m_elements[0]->textureColor.current.a) << "controls fade in";
  ASSERT_EQ(9u, EditBox()->m_elements.size());
  EXPECT_EQ(RECT({14, 90, 241, 113}), EditBox()->m_elements[0]->textureRect);
  EXPECT_EQ(RECT({241, 113, 246, 121}), EditBox()->m_elements[8]->textureRect);
  EXPECT_EQ(0xFF000000u, EditBox()->m_elements[4]->fontColor.states[CONTROL_STATE_NORMAL]);
  // Compares the pointers, not the contents: changing one button's colours must not change those
  // of another.
  EXPECT_NE(Button(1)->m_elements[0], Button(2)->m_elements[0]) << "each control owns copies";

  // A button with no text has an empty one.
  EXPECT_EQ(S_OK, dialog.AddButton(5, nullptr, 0, 0, 10, 10, 0, false));
  EXPECT_STREQ("", static_cast<CDXButton*>(dialog.GetControl(5, DXCONTROL_BUTTON))->m_text);
  EXPECT_EQ(E_INVALIDARG, dialog.InitControl(nullptr));
}

// Both id and type must match: id 3 exists, but asking for it as a button gives null, so a caller
// can cast the result to the type it asked for.
TEST_F(DialogTest, ControlsAreFoundByIdAndType) {
  EXPECT_EQ(dialog.m_controls[2].get(), dialog.GetControl(3, DXCONTROL_EDITBOX));
  EXPECT_EQ(nullptr, dialog.GetControl(3, DXCONTROL_BUTTON));
  EXPECT_EQ(nullptr, dialog.GetControl(9, DXCONTROL_BUTTON));
  EXPECT_EQ(dialog.m_controls[3].get(), dialog.GetControl(4, DXCONTROL_BUTTON));
}

// A dialog slot holds an index into the manager's shared list. Slot 0 already holds index 0; using
// slot 2 next creates slot 1 as -1, meaning that nothing is assigned, and stores the new entry's
// index 1.
TEST_F(DialogTest, SlotsBeyondTheEndAreFilledWithMinusOne) {
  EXPECT_EQ(S_OK, dialog.SetFont(2, "Courier", 12, 400));
  EXPECT_EQ((std::vector<int>{0, -1, 1}), dialog.m_fontSlots);
  EXPECT_EQ(S_OK, dialog.SetTexture(3, "other.bmp"));
  EXPECT_EQ((std::vector<int>{0, -1, -1, 1}), dialog.m_textureSlots);
  // Fills the gap at slot 1 in place. The name differs from the skin's only in case, so the
  // manager returns the existing entry 0 and adds none.
  EXPECT_EQ(S_OK, dialog.SetTexture(1, "SKIN.BMP"));
  EXPECT_EQ(0, dialog.m_textureSlots[1]) << "shared through the manager";
}

// Setting the same type and index twice replaces the first element: the list grows by one entry,
// and that entry holds the second rectangle.
TEST_F(DialogTest, DefaultElementsAreKeptOncePerTypeAndIndex) {
  const size_t before = dialog.m_defaultElements.size();
  DXElement element = {};
  element.textureRect = {1, 2, 3, 4};
  EXPECT_EQ(S_OK, dialog.SetDefaultElement(DXCONTROL_BUTTON, 7, &element));
  element.textureRect = {5, 6, 7, 8};
  EXPECT_EQ(S_OK, dialog.SetDefaultElement(DXCONTROL_BUTTON, 7, &element));
  ASSERT_EQ(before + 1, dialog.m_defaultElements.size());
  EXPECT_EQ(RECT({5, 6, 7, 8}), dialog.m_defaultElements.back()->element.textureRect);
}

TEST_F(DialogTest, EventsReachTheCallbackOnlyWhenOneIsSet) {
  // Only the address matters: it must come back unchanged in the recorded event.
  int context = 0;
  dialog.SetCallback(&RecordPanelEvent, &context);
  dialog.SendEvent(DXEVENT_CLICKED, Button(2));
  ASSERT_EQ(1u, g_panel.events.size());
  EXPECT_EQ(2, g_panel.events[0].id);
  EXPECT_EQ(Button(2), g_panel.events[0].control);
  EXPECT_EQ(&context, g_panel.events[0].context);
  dialog.SetCallback(nullptr, nullptr);
  dialog.SendEvent(DXEVENT_CLICKED, Button(2));
  EXPECT_EQ(1u, g_panel.events.size());
}

TEST_F(DialogTest, AHiddenDialogAnswersNothingAndTouchesNothing) {
  // With the panel at x = 1110, client x 1150 is dialog x 40. The edit box gets the focus first so
  // that there is some state which a hidden dialog could wrongly change.
  dialog.SetLocation(1110, 0);
  Mouse(WM_LBUTTONDOWN, 1150, 80);  // gives the edit box the focus
  ASSERT_EQ(EditBox(), DXDialog::s_focusControl);
  dialog.m_visible = false;
  // Each of these would have an effect on a visible dialog: the point (1150, 20) lies on button 1,
  // 'A' would be typed into the focused edit box, and a move would set the control under the
  // cursor.
  const UINT messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,  WM_CHAR,
                           WM_KEYDOWN,     WM_SIZE,      WM_ACTIVATEAPP};
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    EXPECT_FALSE(Send(message, 'A', MAKELPARAM(1150, 20)));
  }
  EXPECT_STREQ("", EditBox()->GetText());
  EXPECT_TRUE(EditBox()->m_hasFocus);
  EXPECT_FALSE(Button(1)->m_pressed);
  EXPECT_EQ(nullptr, dialog.m_mouseOverControl);
  EXPECT_TRUE(g_panel.events.empty());
}

// The dialog subtracts its own location before it asks a control, so controls never see client
// coordinates: 1150 - 1110 = 40.
TEST_F(DialogTest, AClickReachesTheControlInDialogCoordinates) {
  dialog.SetLocation(1110, 0);
  EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 1150, 20));
  EXPECT_TRUE(Button(1)->m_pressed);
  EXPECT_TRUE(Mouse(WM_LBUTTONUP, 1150, 20));
  ASSERT_EQ(1u, g_panel.events.size());
  EXPECT_EQ(1, g_panel.events[0].id);

  // A probe over the panel's empty space sees the dialog coordinates.
  AddProbe(7, {0, 200, 170, 300});
  EXPECT_FALSE(Mouse(WM_RBUTTONDOWN, 1150, 220));
  // The wheel follows the same path as the buttons: 1111 - 1110 = 1, and 299 is the last row of
  // the probe.
  EXPECT_FALSE(Mouse(WM_MOUSEWHEEL, 1111, 299));
  EXPECT_FALSE(Mouse(WM_MOUSEMOVE, 1000, 220)) << "outside: nobody is asked";
  EXPECT_EQ((std::vector<std::string>{"7: mouse 516 (40, 220)", "7: mouse 522 (1, 299)"}), seen);

  // Negative coordinates come from the signed words.
  seen.clear();
  // The client x of -60 becomes -60 + 100 = 40 and y becomes 170 + 50 = 220. Read as an unsigned
  // word, -60 would be 65476 and hit nothing.
  dialog.SetLocation(-100, -50);
  EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, -60, 170));
  EXPECT_EQ("7: mouse 513 (40, 220)", seen.at(0));
}

// The focus control gets the raw message and then the mouse event before any hit test. A probe
// that is also under the cursor therefore sees the same click twice unless it consumes the first
// one.
TEST_F(DialogTest, TheFocusControlSeesMouseMessagesFirst) {
  ProbeControl* focus = AddProbe(7, {0, 200, 170, 300});
  DXDialog::RequestFocus(focus);
  seen.clear();
  Mouse(WM_LBUTTONDOWN, 40, 220);
  EXPECT_EQ((std::vector<std::string>{"7: message 513", "7: mouse 513 (40, 220)",
                                      "7: mouse 513 (40, 220)"}),
            seen)
      << "first as the focus control, then as the control under the cursor";

  // A focus control that consumes ends the routing, wherever the point lies.
  seen.clear();
  focus->consumeMouse = true;
  // The point lies on button 1, which stays unpressed because the focused probe consumed the
  // click. The two notes are its message and its mouse event.
  EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 40, 20));
  EXPECT_FALSE(Button(1)->m_pressed);
  EXPECT_EQ(2u, seen.size());

  // A disabled focus control is passed over.
  seen.clear();
  // Disabling the probe does not take the focus from it; it loses the focus only when the button
  // asks for it during the click.
  focus->m_enabled = false;
  EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 40, 20));
  EXPECT_TRUE(Button(1)->m_pressed);
  EXPECT_EQ((std::vector<std::string>{"7: lose"}), seen) << "the button took the focus";
}

// Clearing the focus is a side effect of a click that hits no control; the answer stays false, so
// the window can still use the click.
TEST_F(DialogTest, AClickOnNoControlTakesTheFocusAwayButIsNotConsumed) {
  EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 40, 75));
  ASSERT_EQ(EditBox(), DXDialog::s_focusControl);
  EXPECT_TRUE(EditBox()->m_hasFocus);
  EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, 100, 300));
  EXPECT_EQ(nullptr, DXDialog::s_focusControl);
  EXPECT_FALSE(EditBox()->m_hasFocus);

  // A focus control of another dialog keeps the focus.
  DXDialog other;
  other.m_manager = &manager;
  other.InitDefaultElements();
  other.AddEditBox(9, "x", 0, 0, 50, 20, false);
  DXControl* foreign = other.GetControl(9, DXCONTROL_EDITBOX);
  DXDialog::RequestFocus(foreign);
  EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, 100, 300));
  EXPECT_EQ(foreign, DXDialog::s_focusControl);
  EXPECT_TRUE(foreign->m_hasFocus);
  // `other` and its edit box are destroyed at the end of this test, while the static pointer lives
  // on and would be left dangling.
  DXDialog::s_focusControl = nullptr;
}

// a covers x 0 to 49 and b 60 to 109, so x = 55 lies between them. The control under the cursor
// gets the move first; then the old control is told that the mouse left, and the new one that it
// entered.
TEST_F(DialogTest, MouseOverFollowsTheCursorFromControlToControl) {
  ProbeControl* a = AddProbe(7, {0, 200, 50, 220});
  ProbeControl* b = AddProbe(8, {60, 200, 110, 220});
  struct Step {
    const char* name;
    int x, y;
    std::vector<std::string> seen;
    DXControl* over;
  };
  // The steps build on each other: every one starts with the control that the step before left
  // under the cursor.
  const Step steps[] = {
      {"onto a", 10, 210, {"7: mouse 512 (10, 210)", "7: enter"}, a},
      {"within a", 40, 215, {"7: mouse 512 (40, 215)"}, a},
      {"from a to b", 70, 210, {"8: mouse 512 (70, 210)", "7: leave", "8: enter"}, b},
      {"off b", 55, 210, {"8: leave"}, nullptr},
      {"nowhere", 55, 300, {}, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    seen.clear();
    EXPECT_FALSE(Mouse(WM_MOUSEMOVE, s.x, s.y));
    EXPECT_EQ(s.seen, seen);
    EXPECT_EQ(s.over, dialog.m_mouseOverControl);
  }

  // A button under the cursor shows it; a resize or a move clears it.
  Mouse(WM_MOUSEMOVE, 40, 20);
  EXPECT_TRUE(Button(1)->m_mouseOver);
  // After a resize or a move the remembered control may no longer lie under the cursor, so it is
  // told at once and the pointer is cleared. The message itself is not consumed.
  EXPECT_FALSE(Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)));
  EXPECT_FALSE(Button(1)->m_mouseOver);
  EXPECT_EQ(nullptr, dialog.m_mouseOverControl);
  Mouse(WM_MOUSEMOVE, 70, 210);
  seen.clear();
  EXPECT_FALSE(Send(WM_MOVE, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"8: leave"}), seen);

  // Disabled and hidden controls are not under the cursor; without mouse input nothing is.
  b->m_enabled = false;
  Mouse(WM_MOUSEMOVE, 70, 210);
  EXPECT_EQ(nullptr, dialog.m_mouseOverControl);
  a->m_visible = false;
  Mouse(WM_MOUSEMOVE, 10, 210);
  EXPECT_EQ(nullptr, dialog.m_mouseOverControl);
  dialog.m_mouseInput = false;
  EXPECT_FALSE(Mouse(WM_LBUTTONDOWN, 40, 20));
  EXPECT_FALSE(Button(1)->m_pressed);
}

// The edit box consumes the keys it does not use as well, which keeps the window's shortcuts from
// firing during typing. Escape and key-up messages are the ones tested here that pass through.
TEST_F(DialogTest, KeysGoToTheFocusedEditBoxFirst) {
  Mouse(WM_LBUTTONDOWN, 40, 75);
  // The release does not take the focus from the edit box, unlike a button, which gives it up.
  Mouse(WM_LBUTTONUP, 40, 75);
  ASSERT_EQ(EditBox(), DXDialog::s_focusControl);
  EXPECT_TRUE(Char('1'));
  EXPECT_TRUE(Key(VK_F1)) << "consumed: the window's help toggle does not see it";
  EXPECT_TRUE(Key(VK_HOME));
  EXPECT_FALSE(Key(VK_ESCAPE)) << "Escape still closes the window";
  EXPECT_FALSE(Key(VK_HOME, WM_KEYUP));
  EXPECT_STREQ("1", EditBox()->GetText());

  // Without the focus the same keys pass.
  Mouse(WM_LBUTTONDOWN, 100, 300);
  EXPECT_FALSE(Char('2'));
  EXPECT_FALSE(Key(VK_F1));
  EXPECT_STREQ("1", EditBox()->GetText());
}

TEST_F(DialogTest, HotkeysPressTheFirstControlWithTheKey) {
  ProbeControl* a = AddProbe(7, {0, 200, 50, 220});
  ProbeControl* b = AddProbe(8, {60, 200, 110, 220});
  // Both probes share the key, so only the order in which they were added decides: a was added
  // first and gets it.
  a->m_hotkey = 'K';
  b->m_hotkey = 'K';
  Button(4)->m_hotkey = VK_F5;

  EXPECT_TRUE(Key('K'));
  EXPECT_EQ((std::vector<std::string>{"7: hotkey"}), seen);
  EXPECT_FALSE(Key('K', WM_KEYUP)) << "only key-down";
  EXPECT_FALSE(Key('K', WM_SYSKEYDOWN));
  EXPECT_TRUE(Key(VK_F5));
  ASSERT_EQ(1u, g_panel.events.size());
  EXPECT_EQ((std::vector<int>{DXEVENT_CLICKED, 4}),
            (std::vector<int>{static_cast<int>(g_panel.events[0].event), g_panel.events[0].id}));
  EXPECT_EQ(nullptr, DXDialog::s_focusControl) << "without keyboard input no focus is taken";

  // The viewer's buttons have hotkey 0, which means none: no key message matches it.
  EXPECT_FALSE(Key(0));
  EXPECT_EQ(1u, g_panel.events.size());

  // While the edit box has the focus hotkeys are not searched.
  seen.clear();
  // A focused edit box ends the search for hotkeys, whether it consumes the key or not; otherwise
  // typing could press buttons.
  DXDialog::RequestFocus(EditBox());
  EXPECT_TRUE(Key('K')) << "the edit box consumes the key itself";
  EXPECT_TRUE(seen.empty());
  // Not even for the keys that the box leaves alone: they go on to the window.
  ProbeControl* probe = AddProbe(9, {120, 200, 170, 220});
  const struct {
    const char* name;
    UINT key;
  } leftAlone[] = {{"Escape", VK_ESCAPE}, {"Tab", VK_TAB}, {"Insert", VK_INSERT}};
  for (const auto& k : leftAlone) {
    SCOPED_TRACE(k.name);
    // The same probe is used for each key. The second half of the loop shows that its hotkey does
    // work, so the silence in the first half is due to the edit box.
    probe->m_hotkey = k.key;
    DXDialog::RequestFocus(EditBox());
    seen.clear();
    EXPECT_FALSE(Key(k.key)) << "not consumed";
    EXPECT_TRUE(seen.empty()) << "a hotkey was pressed";
    // Without the focus the same key presses the probe.
    DXDialog::ClearFocus();
    EXPECT_TRUE(Key(k.key));
    EXPECT_EQ((std::vector<std::string>{"9: hotkey"}), seen);
  }
  // A focused control that does not consume the key leaves it to the hotkeys.
  seen.clear();
  // b is focused and also has the hotkey 'K', yet a is pressed: once b declines the key, the
  // search starts at the first control and gives the focus no preference.
  DXDialog::RequestFocus(b);
  EXPECT_TRUE(Key('K'));
  EXPECT_EQ((std::vector<std::string>{"8: gain", "8: message 256", "8: key 256 75", "7: hotkey"}),
            seen);
}

// The static focus pointer survives deactivation and only the control's own flag changes. This is
// how the same control can get its focus back when the application becomes active again.
TEST_F(DialogTest, ActivationTogglesOnlyTheFocusControlsOwnFlag) {
  ProbeControl* probe = AddProbe(7, {0, 200, 50, 220});
  EXPECT_FALSE(Send(WM_ACTIVATEAPP, FALSE));
  EXPECT_TRUE(seen.empty()) << "no focus control";
  DXDialog::RequestFocus(probe);
  seen.clear();
  EXPECT_FALSE(Send(WM_ACTIVATEAPP, FALSE));
  EXPECT_FALSE(probe->m_hasFocus);
  EXPECT_EQ(probe, DXDialog::s_focusControl);
  EXPECT_FALSE(Send(WM_ACTIVATEAPP, TRUE));
  EXPECT_TRUE(probe->m_hasFocus);
  // Message 28 is WM_ACTIVATEAPP: the focus control is offered the message first and is told to
  // lose or gain the focus afterwards.
  EXPECT_EQ((std::vector<std::string>{"7: message 28", "7: lose", "7: message 28", "7: gain"}),
            seen);

  // The edit box hides its caret while the application is inactive.
  DXDialog::RequestFocus(EditBox());
  Send(WM_ACTIVATEAPP, FALSE);
  EXPECT_FALSE(EditBox()->m_hasFocus);
  EXPECT_EQ(EditBox(), DXDialog::s_focusControl);
  Send(WM_ACTIVATEAPP, TRUE);
  EXPECT_TRUE(EditBox()->m_hasFocus);
}

// Removing the controls destroys the focused edit box and button 1, which is under the cursor.
// Both pointers must be null afterwards, or the next message would be routed to a deleted control.
TEST_F(DialogTest, RemovingTheControlsDropsTheFocusWithoutTellingIt) {
  DXDialog::RequestFocus(EditBox());
  Mouse(WM_MOUSEMOVE, 40, 20);
  dialog.RemoveAllControls();
  EXPECT_EQ(nullptr, DXDialog::s_focusControl);
  EXPECT_EQ(nullptr, dialog.m_mouseOverControl);
  EXPECT_TRUE(dialog.m_controls.empty());
}

}  // namespace
