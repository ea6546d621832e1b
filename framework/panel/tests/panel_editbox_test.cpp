// The edit box: typing, insert and overwrite, the key table, selections that delete
// nothing, long texts, characters the 8-bit code page cannot hold, clicks, the nine
// frame rectangles, the caret blink and the drawing of selection and caret. Every
// character is 7 pixels wide in the fake font.
#include <cstring>
#include <string>

#include "panel_support.h"

namespace {

// The first text is exactly as long as the box's limit, m_maxLength. The second passes the limit
// but still fits the buffer, so it shows what an edit does to a text that SetText left uncut.
const char kFull[] = "abcdefghijklmnopqrstu";             // 21 characters
const char kThirty[] = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters

// One input: a character, or a key with Shift and Ctrl as held.
struct Stroke {
  enum Kind { kChar, kKey } kind;
  UINT code;
  bool shift = false, ctrl = false;
};
Stroke C(UINT c) { return {Stroke::kChar, c}; }
// Shift comes before Ctrl, so a key with Ctrl alone is written K(key, false, true).
Stroke K(UINT key, bool shift = false, bool ctrl = false) {
  return {Stroke::kKey, key, shift, ctrl};
}

struct EditCase {
  const char* name;
  const char* text;
  int caret, anchor;  // set after the text; -1 keeps what SetText gave
  bool insertMode;
  std::vector<Stroke> strokes;
  const char* after;
  int caretAfter, anchorAfter;
  // Expected number of change and Enter events. A change event does not prove that the text
  // differs: several edits report one and leave the text as it was.
  int changes, enters;
};

// The edit box has the focus from the start, so characters and keys sent to the dialog reach it.
// The tables hold the starting state and the expected result, and Run plays one row.
class EditBoxTest : public PanelTest {
 protected:
  EditBoxTest() {
    CreateDevice();
    DXDialog::RequestFocus(EditBox());
  }
  // Sets the modifier keys for one stroke and releases them again. A character must be consumed
  // whatever it does. The result of a key is not checked here, because some keys, such as Insert,
  // act without being consumed.
  void Play(const Stroke& s) {
    g_panel.shiftHeld = s.shift;
    g_panel.ctrlHeld = s.ctrl;
    if (s.kind == Stroke::kChar)
      EXPECT_TRUE(Char(static_cast<wchar_t>(s.code))) << "character " << s.code;
    else
      Key(s.code);
    g_panel.shiftHeld = g_panel.ctrlHeld = false;
  }
  // The order of the setup matters. The buffer is zeroed first, so that leftovers of a longer text
  // in an earlier row are not taken for stray writes. SetText moves caret and anchor, so the row's
  // own positions follow it. The events are cleared last, so only those of the strokes are
  // counted.
  void Run(const EditCase& c) {
    SCOPED_TRACE(c.name);
    CDXEditBox* box = EditBox();
    std::memset(box->m_text, 0, sizeof box->m_text);
    box->SetText(c.text);
    if (c.caret >= 0) box->m_caretPos = c.caret;
    if (c.anchor >= 0) box->m_anchorPos = c.anchor;
    box->m_insertMode = c.insertMode;
    g_panel.events.clear();
    for (const Stroke& s : c.strokes) Play(s);
    EXPECT_STREQ(c.after, box->GetText());
    EXPECT_EQ(c.caretAfter, box->m_caretPos) << "caret";
    EXPECT_EQ(c.anchorAfter, box->m_anchorPos) << "anchor";
    EXPECT_EQ(c.changes, Events(DXEVENT_EDIT_CHANGE)) << "changes";
    EXPECT_EQ(c.enters, Events(DXEVENT_EDIT_ENTER)) << "enters";
    for (const PanelEvent& e : g_panel.events) EXPECT_EQ(3, e.id);
    // Behind a text within the limit the buffer was clear; no edit writes past its end.
    if (std::strlen(c.text) <= static_cast<size_t>(box->m_maxLength)) {
      for (size_t i = std::strlen(box->GetText()); i < sizeof box->m_text; ++i)
        ASSERT_EQ('\0', box->m_text[i]) << "a byte written past the text at " << i;
    }
  }
};

TEST_F(EditBoxTest, TypingInsertingAndOverwriting) {
  // Inserting into a full box pushes the last character out: X at 5 in the 21 letters gives 5 + 1
  // + 15 characters, and the u is lost. At the very end it is the new character that finds no
  // room, yet a change is reported. With a selection the character goes in at the selection's
  // lower end: caret 4 and anchor 1 insert at 1 and leave both at 2.
  const EditCase cases[] = {
      {"twelve characters into an empty box",
       "",
       -1,
       -1,
       true,
       {C('1'), C('9'), C('2'), C('.'), C('1'), C('6'), C('8'), C('.'), C('1'), C('.'), C('1'),
        C('0')},
       "192.168.1.10",
       12,
       12,
       12,
       0},
      {"a full box at its end keeps its text", kFull, -1, -1, true, {C('x')}, kFull, 21, 21, 1, 0},
      {"overwriting at the end of a full box keeps its text",
       kFull,
       -1,
       -1,
       false,
       {C('x')},
       kFull,
       21,
       21,
       1,
       0},
      {"a full box in insert mode drops its last character",
       kFull,
       5,
       5,
       true,
       {C('X')},
       "abcdeXfghijklmnopqrst",
       6,
       6,
       1,
       0},
      {"overwrite replaces inside the text",
       "abcd",
       1,
       1,
       false,
       {C('X'), C('Y')},
       "aXYd",
       3,
       3,
       2,
       0},
      {"overwrite appends at the end", "ab", -1, -1, false, {C('c')}, "abc", 3, 3, 1, 0},
      {"the Insert key switches to overwrite",
       "abcd",
       0,
       0,
       true,
       {K(VK_INSERT), C('X')},
       "Xbcd",
       1,
       1,
       1,
       0},
      {"Insert with Shift or Ctrl does not switch",
       "abcd",
       0,
       0,
       true,
       {K(VK_INSERT, true), K(VK_INSERT, false, true), C('X')},
       "Xabcd",
       1,
       1,
       1,
       0},
      {"typing over a selection removes nothing",
       "abcdef",
       4,
       1,
       true,
       {C('X')},
       "aXbcdef",
       2,
       2,
       1,
       0},
      {"codes 30 and 31 are entered", "", -1, -1, true, {C(30), C(31)}, "\x1e\x1f", 2, 2, 2, 0},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditBoxTest, DeletingAtTheEndsAndOverSelections) {
  // Backspace arrives as the character 8 and Ctrl+X as 24, while Delete arrives as a key. The two
  // ends differ: Backspace at 0 reports nothing, Delete at the end reports a change. With a
  // selection caret and anchor both go to its lower end, so caret 2 and anchor 5 become 2 and 2,
  // and no character is removed.
  const EditCase cases[] = {
      {"Backspace at 0 reports nothing", "abc", 0, 0, true, {C(8)}, "abc", 0, 0, 0, 0},
      {"Backspace inside", "abc", 2, 2, true, {C(8)}, "ac", 1, 1, 1, 0},
      {"Backspace at the end", "abc", -1, -1, true, {C(8), C(8)}, "a", 1, 1, 2, 0},
      {"Delete at the end still reports", "abc", -1, -1, true, {K(VK_DELETE)}, "abc", 3, 3, 1, 0},
      {"Delete inside", "abc", 1, 1, true, {K(VK_DELETE)}, "ac", 1, 1, 1, 0},
      {"Delete at 0 of an empty box", "", -1, -1, true, {K(VK_DELETE)}, "", 0, 0, 1, 0},
      {"Shift+Home then Backspace only collapses",
       "abc",
       -1,
       -1,
       true,
       {K(VK_HOME, true), C(8)},
       "abc",
       0,
       0,
       1,
       0},
      {"Delete over a selection only collapses",
       "abcdef",
       2,
       5,
       true,
       {K(VK_DELETE)},
       "abcdef",
       2,
       2,
       1,
       0},
      {"Ctrl+X collapses and reports", "abcdef", 5, 2, true, {C(24)}, "abcdef", 2, 2, 1, 0},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditBoxTest, ControlCharactersAndTheCharactersOfAUnicodeWindow) {
  // Ctrl with a letter arrives as the letter's number: 1 for A, 3 for C, 22 for V. Ctrl+A moves
  // only the anchor to 0 and leaves the caret, so text behind the caret stays unselected. In the
  // second row Shift+Left has moved the caret to 6, and the next Ctrl+A keeps it there. The last
  // rows guard against keeping just the low byte: 0x0141 would become the letter A and 0x0108 a
  // Backspace.
  const EditCase cases[] = {
      {"Ctrl+A selects from the start to the caret",
       "abcdefghij",
       7,
       7,
       true,
       {C(1)},
       "abcdefghij",
       7,
       0,
       0,
       0},
      {"a second Ctrl+A changes nothing",
       "abcdefghij",
       7,
       7,
       true,
       {C(1), K(VK_LEFT, true), C(1)},
       "abcdefghij",
       6,
       0,
       0,
       0},
      {"Enter reports Enter only", "abc", -1, -1, true, {C(13)}, "abc", 3, 3, 0, 1},
      {"Ctrl+V reports a change without a clipboard",
       "abc",
       1,
       1,
       true,
       {C(22)},
       "abc",
       1,
       1,
       1,
       0},
      {"Ctrl+C, Tab and Escape are consumed quietly",
       "abc",
       1,
       1,
       true,
       {C(3), C(9), C(27)},
       "abc",
       1,
       1,
       0,
       0},
      // The window is a Unicode window: a character is a UTF-16 unit, and one that the
      // 8-bit text cannot hold, or a code 0, would corrupt the text. Both are consumed
      // without a change.
      {"a code 0 does not cut the text", "abc", 1, 1, true, {C(0)}, "abc", 1, 1, 0, 0},
      {"a character outside the code page (U+0141)",
       "abc",
       1,
       1,
       true,
       {C(0x0141)},
       "abc",
       1,
       1,
       0,
       0},
      {"a lone surrogate", "abc", 1, 1, true, {C(0xD83D)}, "abc", 1, 1, 0, 0},
      {"a unit whose low byte is Backspace (U+0108)",
       "abc",
       3,
       3,
       true,
       {C(0x0108)},
       "abc",
       3,
       3,
       0,
       0},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditBoxTest, CharactersOfTheCodePageAreEnteredAsItsBytes) {
  // The expected bytes depend on the system's ANSI code page, so elsewhere the test is skipped
  // instead of failing. Under UTF-8, for example, e acute would take two bytes.
  if (GetACP() != 1252) GTEST_SKIP() << "the rows are written for code page 1252, not " << GetACP();
  const EditCase cases[] = {
      {"e acute", "", -1, -1, true, {C(0x00E9)}, "\xE9", 1, 1, 1, 0},
      {"the euro sign is 0x80 in 1252", "", -1, -1, true, {C(0x20AC)}, "\x80", 1, 1, 1, 0},
      {"no best fit: L with stroke stays out", "", -1, -1, true, {C(0x0141)}, "", 0, 0, 0, 0},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditBoxTest, TheCaretKeysAndTheAnchor) {
  // Without Shift the anchor follows the caret; with Shift it stays and the span between them is
  // the selection. Shift+Right twice and Shift+Left once from 1 take the caret to 2, 3 and back to
  // 2 with the anchor still at 1. A plain arrow moves from the caret itself, not from an end of
  // the selection: caret 4 with anchor 1 goes to 5.
  const EditCase cases[] = {
      {"Home", "abcdef", -1, -1, true, {K(VK_HOME)}, "abcdef", 0, 0, 0, 0},
      {"End", "abcdef", 2, 2, true, {K(VK_END)}, "abcdef", 6, 6, 0, 0},
      {"Shift+Home selects to the start",
       "abcdef",
       4,
       4,
       true,
       {K(VK_HOME, true)},
       "abcdef",
       0,
       4,
       0,
       0},
      {"Left and Right",
       "abcdef",
       3,
       3,
       true,
       {K(VK_LEFT), K(VK_LEFT), K(VK_RIGHT)},
       "abcdef",
       2,
       2,
       0,
       0},
      {"Left stops at 0, Right at the end",
       "ab",
       0,
       0,
       true,
       {K(VK_LEFT), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT)},
       "ab",
       2,
       2,
       0,
       0},
      {"Shift+Right grows and Shift+Left shrinks the selection",
       "abcdef",
       1,
       1,
       true,
       {K(VK_RIGHT, true), K(VK_RIGHT, true), K(VK_LEFT, true)},
       "abcdef",
       2,
       1,
       0,
       0},
      {"an arrow without Shift drops the selection",
       "abcdef",
       4,
       1,
       true,
       {K(VK_RIGHT)},
       "abcdef",
       5,
       5,
       0,
       0},
      {"Ctrl+Left and Ctrl+Right do not move",
       "abcdef",
       3,
       3,
       true,
       {K(VK_LEFT, false, true), K(VK_RIGHT, false, true)},
       "abcdef",
       3,
       3,
       0,
       0},
      {"with Shift too they leave the selection",
       "abcdef",
       3,
       1,
       true,
       {K(VK_LEFT, true, true), K(VK_RIGHT, true, true)},
       "abcdef",
       3,
       1,
       0,
       0},
      {"End of a long text stops at the limit",
       kThirty,
       0,
       0,
       true,
       {K(VK_END)},
       kThirty,
       21,
       21,
       0,
       0},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditBoxTest, ALongTextIsKeptUntilTheNextEdit) {
  CDXEditBox* box = EditBox();
  box->SetText(kThirty);
  EXPECT_STREQ(kThirty, box->GetText()) << "SetText does not cut";
  EXPECT_EQ(21, box->m_caretPos);
  EXPECT_EQ(21, box->m_anchorPos);
  // A text longer than the buffer is cut at 255 characters; the fields behind the
  // buffer stay as they were.
  std::string longest;
  // 300 characters are more than the buffer takes. The letters repeat every 26, so a shifted copy
  // would differ from the expected first 255.
  for (int i = 0; i < 300; ++i) longest += static_cast<char>('a' + i % 26);
  box->SetText(longest.c_str());
  EXPECT_EQ(longest.substr(0, 255), box->GetText());
  EXPECT_EQ(21, box->m_maxLength);
  EXPECT_EQ(5, box->m_border);
  EXPECT_EQ(21, box->m_caretPos);
  // EditCase keeps only pointers, so the built texts need named strings that live until the loop
  // has run.
  const std::string first21(kThirty, 21);
  std::string overwritten = kThirty;
  overwritten[21] = 'X';
  // Inserting and deleting first cut the text to 21 characters; Backspace then takes one more and
  // leaves 20. Overwriting does not cut: it writes at index 21, behind the limit, and the eight
  // characters after it stay. The caret remains at 21 even then.
  const EditCase cases[] = {
      {"Backspace cuts, then removes",
       kThirty,
       -1,
       -1,
       true,
       {C(8)},
       "abcdefghijklmnopqrst",
       20,
       20,
       1,
       0},
      {"Delete cuts", kThirty, -1, -1, true, {K(VK_DELETE)}, first21.c_str(), 21, 21, 1, 0},
      {"inserting cuts and loses the character",
       kThirty,
       -1,
       -1,
       true,
       {C('X')},
       first21.c_str(),
       21,
       21,
       1,
       0},
      {"overwriting replaces the 22nd character",
       kThirty,
       -1,
       -1,
       false,
       {C('X')},
       overwritten.c_str(),
       21,
       21,
       1,
       0},
      {"the caret never passes the limit",
       kThirty,
       -1,
       -1,
       true,
       {K(VK_RIGHT)},
       kThirty,
       21,
       21,
       0,
       0},
  };
  for (const EditCase& c : cases) Run(c);
}

TEST_F(EditBoxTest, KeysItConsumesAndKeysItLeaves) {
  struct Case {
    const char* name;
    UINT message, key;
    bool consumed;
  };
  // The return value does not tell whether a key did something: Insert switches the mode but is
  // not consumed, while Up and Down are consumed without moving the caret. Key-up messages are
  // left alone even for keys whose key-down is handled.
  const Case cases[] = {
      {"Escape", WM_KEYDOWN, VK_ESCAPE, false},
      {"Tab", WM_KEYDOWN, VK_TAB, false},
      {"F1", WM_KEYDOWN, VK_F1, true},
      {"F12", WM_KEYDOWN, VK_F12, true},
      {"a letter", WM_KEYDOWN, 'W', true},
      {"Up", WM_KEYDOWN, VK_UP, true},
      {"Down", WM_KEYDOWN, VK_DOWN, true},
      {"Insert", WM_KEYDOWN, VK_INSERT, false},
      {"key-up of a letter", WM_KEYUP, 'W', false},
      {"key-up of Home", WM_KEYUP, VK_HOME, false},
      {"Alt+Enter", WM_SYSKEYDOWN, VK_RETURN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.consumed, Key(c.key, c.message));
  }
  EXPECT_FALSE(EditBox()->m_insertMode) << "Insert toggled once";

  // A disabled or hidden box takes neither characters nor keys nor clicks.
  EditBox()->m_enabled = false;
  // The box is called directly, so the refusal must come from the box itself and not from the
  // dialog passing the message elsewhere.
  EXPECT_FALSE(EditBox()->HandleMessage(WM_CHAR, 'a', 0));
  EXPECT_FALSE(EditBox()->HandleKey(WM_KEYDOWN, VK_F1, 0));
  EXPECT_FALSE(EditBox()->HandleMouseEvent(WM_LBUTTONDOWN, 50, 80, 0, 0));
  EditBox()->m_enabled = true;
  EditBox()->m_visible = false;
  EXPECT_FALSE(EditBox()->HandleMessage(WM_CHAR, 'a', 0));
  EXPECT_FALSE(EditBox()->HandleKey(WM_KEYDOWN, VK_F1, 0));
}

TEST_F(EditBoxTest, AClickPutsTheCaretAtTheNearestBoundary) {
  CDXEditBox* box = EditBox();
  const int left = 43;  // the text area's left edge
  struct Case {
    const char* name;
    const char* text;
    int x;
    int caret;
  };
  // With 7 pixels a character the boundaries of "abc" lie at 0, 7, 14 and 21 from the text's left
  // edge. An offset of 8 gives 1. The end is chosen only from one pixel before it: 20 gives 3, but
  // 19 still gives 2. A click left of the text area, at 35, gives 0.
  const Case cases[] = {
      {"right of the text", "abc", left + 60, 3},
      {"within a pixel of the end", "abc", left + 20, 3},
      {"the last character's right half", "abc", left + 19, 2},
      {"nearer the first boundary", "abc", left + 8, 1},
      {"left edge of the box", "abc", 35, 0},
      {"into an empty box", "", left + 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box->SetText(c.text);
    // SetText puts the anchor at the end, so it is moved to 0 to make a selection. A click to a
    // later position must then bring the anchor along.
    box->m_anchorPos = 0;
    g_panel.captures = 0;
    EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, c.x, 80));
    EXPECT_EQ(c.caret, box->m_caretPos);
    EXPECT_EQ(c.caret, box->m_anchorPos) << "a click drops the selection";
    EXPECT_EQ(1, g_panel.captures);
    EXPECT_FALSE(Mouse(WM_MOUSEMOVE, c.x + 30, 80)) << "dragging does not select";
    EXPECT_EQ(c.caret, box->m_anchorPos);
    // The count is compared with its value just before the button goes up, so a release counted
    // earlier in the row cannot satisfy the check.
    const int releases = g_panel.releases;
    EXPECT_FALSE(Mouse(WM_LBUTTONUP, c.x, 80)) << "the release is left to others";
    EXPECT_LT(releases, g_panel.releases) << "the capture is released";
  }
}

TEST_F(EditBoxTest, AClickTakesTheFocusBeforeItsHitTest) {
  CDXEditBox* box = EditBox();
  DXDialog::ClearFocus();
  // The point is outside and the call returns false, yet the focus has moved. A caller must
  // therefore find out which control was hit before it passes a click on.
  EXPECT_FALSE(box->HandleMouseEvent(WM_LBUTTONDOWN, 0, 0, 0, 0)) << "outside the box";
  EXPECT_EQ(box, DXDialog::s_focusControl);
  EXPECT_TRUE(box->m_hasFocus);

  // Without a font every measure is 0: a click goes to the start.
  manager.OnD3D9LostDevice();
  manager.OnD3D9DestroyDevice();
  box->SetText("abc");
  EXPECT_TRUE(Mouse(WM_LBUTTONDOWN, 100, 80));
  EXPECT_EQ(0, box->m_caretPos);
  EXPECT_EQ(0, box->MeasureText(3));
}

TEST_F(EditBoxTest, TheNineFrameRectanglesOfTheViewersBox) {
  const CDXEditBox* box = EditBox();
  EXPECT_EQ(RECT({34, 68, 159, 100}), box->m_boundingBox);
  EXPECT_EQ(RECT({43, 77, 150, 91}), box->m_textArea);
  // The border of 5 divides the box into columns at 34, 39, 154 and 159 and rows at 68, 73, 95 and
  // 100. The text area lies another 4 pixels inside the centre: 39 + 4 = 43 and 154 - 4 = 150. The
  // index order has to be kept, as the centre comes first and not the top-left corner.
  const RECT expected[9] = {
      {39, 73, 154, 95},    // centre
      {34, 68, 39, 73},     // top-left corner
      {39, 68, 154, 73},    // top edge
      {154, 68, 159, 73},   // top-right corner
      {34, 73, 39, 95},     // left edge
      {154, 73, 159, 95},   // right edge
      {34, 95, 39, 100},    // bottom-left corner
      {39, 95, 154, 100},   // bottom edge
      {154, 95, 159, 100},  // bottom-right corner
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(expected[i], box->m_frameRects[i]) << "piece " << i;
}

// These tests draw the box alone, without the dialog's frame, at a time set by hand.
class EditBoxDrawingTest : public EditBoxTest {
 protected:
  // True when the last draw put a caret: a two-pixel rectangle of the caret colour.
  bool CaretDrawn() {
    // The caret is recognised by the colour of its first vertex, so this works only while no other
    // rectangle has the caret's colour.
    for (const PrimitiveDraw& p : device.primitives) {
      if (p.DwordAt(0, 16) == EditBox()->m_caretColor) return true;
    }
    return false;
  }
  void DrawAt(double seconds) {
    // The clock is set before drawing, since the blink follows it and not the elapsed time, which
    // stays 0. Older rectangles are dropped, or a caret from an earlier draw would still be found.
    g_panel.clockSeconds = seconds;
    device.primitives.clear();
    EditBox()->Draw(0.0f);
  }
};

TEST_F(EditBoxDrawingTest, TheCaretBlinksAtTheSystemsRate) {
  // The box was made at 100 s with 500 ms; the focus restarted the blink at 100 s.
  struct Step {
    const char* name;
    double seconds;
    bool caret;
  };
  // The steps build on each other, as a draw may toggle the caret for the next one. The interval
  // includes its end: 0.499 s after the start the caret is still shown, at 0.5 s it is hidden.
  const Step steps[] = {
      {"visible first", 100.0, true},     {"before the interval", 100.499, true},
      {"toggled at 0.5 s", 100.5, false}, {"still hidden", 100.99, false},
      {"shown again", 101.0, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    DrawAt(s.seconds);
    EXPECT_EQ(s.caret, CaretDrawn());
  }
  // Typing shows it again at once and starts a new interval.
  DrawAt(101.6);
  EXPECT_FALSE(CaretDrawn());
  // The caret is in its hidden phase here, so seeing it at 101.7 can only come from the typing.
  // Being visible at 102.19 and hidden at 102.2 shows that the interval is counted from the key.
  g_panel.clockSeconds = 101.7;
  Char('x');
  DrawAt(101.7);
  EXPECT_TRUE(CaretDrawn());
  DrawAt(102.19);
  EXPECT_TRUE(CaretDrawn());
  DrawAt(102.2);
  EXPECT_FALSE(CaretDrawn());

  // Without the focus no caret; the application's deactivation hides it too.
  DrawAt(102.7);
  ASSERT_TRUE(CaretDrawn());
  // The caret has just become visible at 102.7 and would stay so until 103.2, so its absence at
  // 102.8 comes from the lost focus and not from the blink.
  Send(WM_ACTIVATEAPP, FALSE);
  DrawAt(102.8);
  EXPECT_FALSE(CaretDrawn());
}

TEST_F(EditBoxDrawingTest, CaretKeysDeletingAndTheFocusShowTheCaretAgain) {
  enum Action { kStroke, kClick, kReactivate };
  struct Case {
    const char* name;
    Action action;
    Stroke stroke;
    int caret;
    bool restarts;
  };
  const Stroke none = C(0);
  const Case cases[] = {
      {"End", kStroke, K(VK_END), 2, true},
      {"Home", kStroke, K(VK_HOME), 2, true},
      {"Left", kStroke, K(VK_LEFT), 2, true},
      {"Right", kStroke, K(VK_RIGHT), 2, true},
      {"Shift+Right", kStroke, K(VK_RIGHT, true), 2, true},
      {"Left at the start, where the caret cannot move", kStroke, K(VK_LEFT), 0, true},
      {"Delete", kStroke, K(VK_DELETE), 2, true},
      {"Delete at the end", kStroke, K(VK_DELETE), 6, true},
      {"Backspace", kStroke, C(8), 2, true},
      {"Backspace at the start", kStroke, C(8), 0, true},
      {"the focus taken by a click", kClick, none, 2, true},
      {"the focus given back on reactivation", kReactivate, none, 2, true},
      // Up and Down move nothing: the blink goes on as before.
      {"Up", kStroke, K(VK_UP), 2, false},
  };
  CDXEditBox* box = EditBox();
  double t = 200.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The focus is settled before the blink state is written below, because taking the focus
    // restarts the blink and would overwrite it.
    if (DXDialog::s_focusControl != box) DXDialog::RequestFocus(box);
    box->SetText("abcdef");
    box->m_caretPos = box->m_anchorPos = c.caret;
    if (c.action == kClick) DXDialog::ClearFocus();
    if (c.action == kReactivate) Send(WM_ACTIVATEAPP, FALSE);
    // The caret went into its hidden phase at t; it would show again at t + 0.5.
    box->m_caretVisible = false;
    box->m_lastToggle = t;
    // This draw also leaves the clock at t + 0.3, which is the time at which the action below
    // happens.
    DrawAt(t + 0.3);
    ASSERT_FALSE(CaretDrawn());

    switch (c.action) {
      case kStroke: Play(c.stroke); break;
      case kClick:
        Mouse(WM_LBUTTONDOWN, 60, 80);
        Mouse(WM_LBUTTONUP, 60, 80);
        break;
      case kReactivate: Send(WM_ACTIVATEAPP, TRUE); break;
    }
    ASSERT_TRUE(box->m_hasFocus);
    // A restart shows the caret at once for a whole new interval from t + 0.3.
    DrawAt(t + 0.3);
    // The first and last reads tell the two outcomes apart. After a restart the caret is shown at
    // t + 0.3 and hidden at t + 0.85, 0.55 s later. Without one it is hidden at t + 0.3, comes
    // back by t + 0.6 and is still shown at t + 0.85. The middle read is the same for both.
    EXPECT_EQ(c.restarts, CaretDrawn()) << "at once";
    DrawAt(t + 0.6);
    EXPECT_TRUE(CaretDrawn()) << "0.3 s later";
    DrawAt(t + 0.85);
    EXPECT_EQ(!c.restarts, CaretDrawn()) << "0.55 s later";
    t += 10.0;
  }
}

TEST_F(EditBoxDrawingTest, WithBlinkingSwitchedOffTheCaretStays) {
  // INFINITE is what Windows reports when the caret does not blink. The fixture's box was made
  // with the 500 ms rate, so a new one is added after the change.
  g_panel.blinkMs = INFINITE;
  ASSERT_EQ(S_OK, dialog.AddEditBox(5, "abc", 34, 150, 125, 32, false));
  CDXEditBox* box = static_cast<CDXEditBox*>(dialog.GetControl(5, DXCONTROL_EDITBOX));
  DXDialog::RequestFocus(box);
  for (double seconds : {100.0, 101.0, 3600.0, 1e6}) {
    g_panel.clockSeconds = seconds;
    device.primitives.clear();
    box->Draw(0.0f);
    // The single rectangle is the caret: caret and anchor are equal in the new box, so there is no
    // selection to fill.
    ASSERT_EQ(1u, device.primitives.size()) << seconds;
  }
}

TEST_F(EditBoxDrawingTest, FrameSelectionTextAndCaretInOrder) {
  CDXEditBox* box = EditBox();
  box->SetText("10.0.0.1");
  // SetText left the caret at 8, so moving the anchor to 2 selects six characters, from 2 x 7 = 14
  // to 8 x 7 = 56 pixels into the text area.
  box->m_anchorPos = 2;
  dialog.SetLocation(1110, 0);
  log.Clear();
  box->Draw(1.0f);

  // Nine sprites into the frame rectangles, then the selection without depth test, the
  // text, and the caret.
  const FakeSprite& sprite = *d3dx.sprites[0];
  ASSERT_EQ(9u, sprite.draws.size());
  EXPECT_EQ(RECT({14, 90, 241, 113}), sprite.draws[0].piece);
  // The centre piece is 241 - 14 = 227 pixels wide in the texture and is drawn 154 - 39 = 115
  // pixels wide.
  EXPECT_FLOAT_EQ(115.0f / 227.0f, sprite.draws[0].transform._11);
  const std::vector<std::string> zenable = log.Matching("device.SetRenderState");
  // There is one pair of depth test calls although two rectangles are drawn, so the caret changes
  // no render state.
  EXPECT_EQ((std::vector<std::string>{Call("device", "SetRenderState", {D3DRS_ZENABLE, FALSE}),
                                      Call("device", "SetRenderState", {D3DRS_ZENABLE, TRUE})}),
            zenable);
  ASSERT_EQ(2u, device.primitives.size());
  const PrimitiveDraw& selection = device.primitives[0];
  EXPECT_EQ(box->m_selectionColor, selection.DwordAt(0, 16));
  EXPECT_EQ(1110 + 43 + 14 - 0.5f, selection.FloatAt(0, 0)) << "from the anchor at 2";
  EXPECT_EQ(1110 + 43 + 56 - 0.5f, selection.FloatAt(1, 0)) << "to the caret at 8";
  EXPECT_EQ(77 - 0.5f, selection.FloatAt(0, 4));
  EXPECT_EQ(91 - 0.5f, selection.FloatAt(2, 4));
  const PrimitiveDraw& caret = device.primitives[1];
  // The caret is two pixels wide and straddles the character boundary, one pixel to each side of
  // 56.
  EXPECT_EQ(1110 + 43 + 56 - 1 - 0.5f, caret.FloatAt(0, 0));
  EXPECT_EQ(1110 + 43 + 56 + 1 - 0.5f, caret.FloatAt(1, 0));

  const FakeFont& font = *d3dx.fonts[0];
  ASSERT_EQ(1u, font.draws.size());
  EXPECT_EQ("10.0.0.1", font.draws[0].text);
  EXPECT_EQ(0xFF101010u, font.draws[0].color) << "the text colour at once";
  EXPECT_EQ(RECT({1153, 77, 1260, 91}), font.draws[0].rect);

  // The text colour can be changed; the frame does not follow focus or mouse-over.
  box->SetTextColor(0xFF00FF00);
  box->m_mouseOver = true;
  box->Draw(1.0f);
  EXPECT_EQ(0xFF00FF00u, d3dx.fonts[0]->draws.back().color);
  EXPECT_EQ(0xFFFFFFFFu, ColorToArgb(box->m_elements[3]->textureColor.current));
}

TEST_F(EditBoxDrawingTest, AWideTextCutsTheSelectionButNotTheCaret) {
  CDXEditBox* box = EditBox();
  box->SetText("0123456789012345678");  // 19 characters: 133 pixels in a 107-pixel area
  box->m_anchorPos = 0;
  box->Draw(1.0f);
  ASSERT_EQ(2u, device.primitives.size());
  // The fill would reach 43 + 133 = 176 but is cut at the text area's right edge, 150. The caret
  // keeps its measured place and ends at 176.5, outside the box, which itself ends at 159. The
  // panel is not moved in this test, so no offset is added.
  EXPECT_EQ(150 - 0.5f, device.primitives[0].FloatAt(1, 0)) << "the fill ends at the area";
  EXPECT_EQ(43 + 133 + 1 - 0.5f, device.primitives[1].FloatAt(1, 0)) << "the caret goes on";
}

}  // namespace
