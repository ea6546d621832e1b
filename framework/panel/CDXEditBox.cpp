// The edit box: typing, caret keys, clicks, the caret blink and the nine-piece frame.
#include "CDXEditBox.h"

#include <algorithm>
#include <cstring>

#include "DXDialog.h"
#include "EditText.h"
#include "GlobalTimer.h"
#include "PlatformSeams.h"

namespace {

// Keeps one text buffer with two positions in it, caret and anchor; the selection is the span
// between them. Characters arrive through HandleMessage, caret keys and Delete through HandleKey
// and clicks through HandleMouseEvent, and typed edits report to the dialog with
// DXEVENT_EDIT_CHANGE. Draw turns the same positions into pixels with MeasureText and also
// advances the caret blink, so the blink moves on only as frames are drawn. LayoutRects has to run
// before drawing or clicks, which use the rectangles it computes.
const float kFrameRate = 0.7f;  // easing of the frame pieces toward their normal colour

// The key state's high bit means "down" and makes the value negative; the low toggle bit does not
// count.
bool KeyHeld(int key) { return g_getKeyState(key) < 0; }

double Now() { return GetGlobalTimer()->NowSeconds(); }

// The 8-bit character that a WM_CHAR's UTF-16 unit (the window is a Unicode window)
// stands for in the 8-bit code page; -1 when the code page has none for it.
int CodePageChar(WPARAM unit) {
  // ASCII is the same in the code page and needs no conversion.
  if (unit < 0x80) return static_cast<int>(unit);
  if (unit > 0xFFFF) return -1;
  const wchar_t wide = static_cast<wchar_t>(unit);
  char narrow[2];
  BOOL usedDefault = FALSE;
  // WC_NO_BEST_FIT_CHARS stops the conversion from choosing a lookalike; a character without an
  // exact match then sets usedDefault and is refused below. A result of two bytes is refused as
  // well, since the text holds one byte per character.
  const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide, 1, narrow,
                                          sizeof narrow, nullptr, &usedDefault);
  if (written != 1 || usedDefault) return -1;
  // Through unsigned char, so that a byte such as 0x80 comes back as 128 and not as a negative
  // number that the caller would take for failure.
  return static_cast<unsigned char>(narrow[0]);
}

}  // namespace

// The blink time is read once, here, and turned from milliseconds to seconds: 530 gives 0.53.
CDXEditBox::CDXEditBox(DXDialog* dialog)
    : m_text{},
      m_maxLength(21),
      m_border(5),
      m_margin(4),
      m_textArea{},
      m_frameRects{},
      m_blinkInterval(static_cast<float>(g_getCaretBlinkTime()) * 0.001f),
      m_lastToggle(Now()),
      m_caretVisible(true),
      m_caretPos(0),
      m_insertMode(true),
      m_anchorPos(0),
      m_textColor(0xFF101010),
      m_selectionColor(0xFF28325C),
      m_caretColor(0xFF000000) {
  m_type = DXCONTROL_EDITBOX;
  m_dialog = dialog ? dialog : &g_ControlDialog;
}

// Limits a position to 0 to m_maxLength, so 25 becomes 21 and -1 becomes 0. It does not look at
// the text's length; callers that need that bound apply it themselves.
int CDXEditBox::Clamp(int p) const { return std::min(std::max(p, 0), m_maxLength); }

// The text must not be null. A text of 30 characters is kept whole while caret and anchor stop at
// 21. No change event is sent.
void CDXEditBox::SetText(const char* text) {
  std::strncpy(m_text, text, sizeof m_text - 1);
  m_text[sizeof m_text - 1] = '\0';
  m_caretPos = m_anchorPos = std::min(static_cast<int>(std::strlen(m_text)), m_maxLength);
}

void CDXEditBox::InsertCharAt(int p, char c) { EditInsertChar(m_text, m_maxLength, p, c); }

void CDXEditBox::RemoveCharAt(int p) { EditRemoveChar(m_text, m_maxLength, p); }

void CDXEditBox::CollapseSelection() {
  m_caretPos = m_anchorPos = Clamp(std::min(m_caretPos, m_anchorPos));
}

// Typing and caret moves call this so that the caret shows for a full interval after them instead
// of vanishing in mid-blink.
void CDXEditBox::RestartCaretBlink() {
  m_caretVisible = true;
  m_lastToggle = Now();
}

void CDXEditBox::GainFocus() {
  m_hasFocus = true;
  RestartCaretBlink();
}

bool CDXEditBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_enabled || !m_visible || message != WM_CHAR) return false;
  switch (wParam) {
    case 0:  // would end the text here: consumed, nothing changes
      return true;
    case 1:  // Ctrl+A: from the start to the caret
      if (!HasSelection()) m_anchorPos = 0;
      return true;
    case 8: Backspace(); return true;
    case 13: m_dialog->SendEvent(DXEVENT_EDIT_ENTER, this); return true;
    case 22:  // Ctrl+V: there is no clipboard
      m_dialog->SendEvent(DXEVENT_EDIT_CHANGE, this);
      return true;
    case 24:  // Ctrl+X
      CollapseSelection();
      m_dialog->SendEvent(DXEVENT_EDIT_CHANGE, this);
      return true;
    default: break;
  }
  if (wParam < 30) return true;  // the other control codes (Ctrl+C, Tab, Escape, ...)
  const int c = CodePageChar(wParam);
  // Drops both -1, no such character, and 0, which would end the text. The message still counts as
  // handled.
  if (c > 0) EnterChar(static_cast<char>(c));
  return true;
}

void CDXEditBox::Backspace() {
  if (HasSelection()) {
    CollapseSelection();
    m_dialog->SendEvent(DXEVENT_EDIT_CHANGE, this);
  } else if (m_caretPos > 0) {
    // The caret steps back first and then names the character to remove: in "abc" with the caret
    // at 2 it goes to 1 and the "b" is taken out.
    m_caretPos = Clamp(m_caretPos - 1);
    RemoveCharAt(m_caretPos);
    m_anchorPos = m_caretPos;
    m_dialog->SendEvent(DXEVENT_EDIT_CHANGE, this);
  }
  RestartCaretBlink();
}

void CDXEditBox::EnterChar(char c) {
  if (HasSelection()) CollapseSelection();
  // Overwriting needs a character under the caret. At the end of the text the byte there is the
  // terminator, so the character is inserted even in overwrite mode. In "abc" with the caret at 1,
  // overwriting with "X" gives "aXc" and caret 2.
  if (m_insertMode || m_caretPos >= static_cast<int>(std::strlen(m_text)))
    InsertCharAt(m_caretPos, c);
  else
    m_text[m_caretPos] = c;
  m_caretPos = m_anchorPos = Clamp(m_caretPos + 1);
  RestartCaretBlink();
  m_dialog->SendEvent(DXEVENT_EDIT_CHANGE, this);
}

// Called after the caret has moved. With Shift held the anchor stays behind and the span between
// becomes the selection: from caret 2, Shift+Left gives caret 1 and anchor 2. Without Shift the
// anchor follows and any selection ends.
void CDXEditBox::AfterCaretMove() {
  if (!KeyHeld(VK_SHIFT)) m_anchorPos = m_caretPos;
  RestartCaretBlink();
}

bool CDXEditBox::HandleKey(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_enabled || !m_visible || message != WM_KEYDOWN) return false;
  const int length = static_cast<int>(std::strlen(m_text));
  switch (wParam) {
    // Left unhandled, so that the caller can use them.
    case VK_TAB:
    case VK_ESCAPE: return false;
    case VK_END:
      m_caretPos = Clamp(length);
      AfterCaretMove();
      return true;
    case VK_HOME:
      m_caretPos = 0;
      AfterCaretMove();
      return true;
    case VK_LEFT:
      // With Ctrl held the caret stays put, yet the call below still drops a selection unless
      // Shift is held too.
      if (!KeyHeld(VK_CONTROL) && m_caretPos > 0) m_caretPos = Clamp(m_caretPos - 1);
      AfterCaretMove();
      return true;
    case VK_RIGHT:
      if (!KeyHeld(VK_CONTROL) && m_caretPos < length) m_caretPos = Clamp(m_caretPos + 1);
      AfterCaretMove();
      return true;
    case VK_INSERT:
      // The mode changes here although the key is reported as unhandled.
      if (!KeyHeld(VK_CONTROL) && !KeyHeld(VK_SHIFT)) m_insertMode = !m_insertMode;
      return false;
    case VK_DELETE:
      if (HasSelection())
        CollapseSelection();
      else
        RemoveCharAt(m_caretPos);
      m_dialog->SendEvent(DXEVENT_EDIT_CHANGE, this);
      RestartCaretBlink();
      return true;
    default:  // Up, Down and every other key: consumed
      return true;
  }
}

bool CDXEditBox::HandleMouseEvent(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) {
  if (!m_enabled || !m_visible) return false;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The focus comes first, wherever the point lies.
      if (!m_hasFocus && DXDialog::s_focusControl != this) DXDialog::RequestFocus(this);
      // A press outside the box is reported as unhandled even when it has just requested the
      // focus.
      if (!HitTest(x, y)) return false;
      // Capture sends the button's release to this window even if the cursor has left it by then.
      g_setCapture(ControlCaptureWindow());
      // CharIndexAtX counts from the text area's left edge, hence the subtraction. Setting both
      // positions ends any selection.
      m_caretPos = m_anchorPos = Clamp(CharIndexAtX(x - m_textArea.left));
      return true;
    case WM_LBUTTONUP: g_releaseCapture(); return false;
    default:  // dragging does not select
      return false;
  }
}

// Draw and CharIndexAtX both measure with this, so a click and the drawn caret agree on where a
// character begins.
int CDXEditBox::MeasureText(int count) const {
  const DXElement* element = GetElement(0);
  count = std::min(count, static_cast<int>(std::strlen(m_text)));
  if (count <= 0 || !element) return 0;
  const DXFontNode* node = m_dialog->GetFontNode(element->fontSlot);
  if (!node || !node->font) return 0;
  RECT rect = {0, 0, 100, 20};
  // DT_CALCRECT draws nothing and adjusts the rectangle to the text, so the starting width of 100
  // does not limit the result.
  node->font->DrawTextA(nullptr, m_text, count, &rect, DT_CALCRECT | DT_SINGLELINE, 0);
  return rect.right - rect.left;
}

int CDXEditBox::CharIndexAtX(int x) const {
  const DXElement* element = GetElement(0);
  const DXFontNode* node = element ? m_dialog->GetFontNode(element->fontSlot) : nullptr;
  if (!node || !node->font) return 0;
  // Passes the width of the first n characters as a function, so the search works with the font's
  // real widths.
  return NearestCharBoundary(static_cast<int>(std::strlen(m_text)), x,
                             [this](int n) { return MeasureText(n); });
}

void CDXEditBox::LayoutRects() {
  // The base call must come first: it computes m_boundingBox, from which the rest is derived. A
  // box from (0,0) to (100,30) gives a centre of (5,5) to (95,25) and a text area of (9,9) to
  // (91,21).
  DXControl::LayoutRects();
  const RECT b = m_boundingBox;
  RECT c = b;
  InflateRect(&c, -m_border, -m_border);
  m_frameRects[0] = c;
  m_frameRects[1] = {b.left, b.top, c.left, c.top};
  m_frameRects[2] = {c.left, b.top, c.right, c.top};
  m_frameRects[3] = {c.right, b.top, b.right, c.top};
  m_frameRects[4] = {b.left, c.top, c.left, c.bottom};
  m_frameRects[5] = {c.right, c.top, b.right, c.bottom};
  m_frameRects[6] = {b.left, c.bottom, c.left, b.bottom};
  m_frameRects[7] = {c.left, c.bottom, c.right, b.bottom};
  m_frameRects[8] = {c.right, c.bottom, b.right, b.bottom};
  m_textArea = c;
  InflateRect(&m_textArea, -m_margin, -m_margin);
}

void CDXEditBox::Draw(float elapsed) {
  if (!m_visible || m_elements.empty()) return;
  // The position is a public field, so it is brought into range before it is used for measuring.
  m_caretPos = Clamp(m_caretPos);

  // The frame: the same in every state.
  const size_t pieces = std::min<size_t>(m_elements.size(), 9);
  for (size_t i = 0; i < pieces; ++i) {
    m_elements[i]->textureColor.Blend(CONTROL_STATE_NORMAL, elapsed, kFrameRate);
    m_dialog->DrawSprite(m_elements[i].get(), &m_frameRects[i]);
  }

  const int caretX = m_textArea.left + MeasureText(m_caretPos);
  const int anchorX = HasSelection() ? m_textArea.left + MeasureText(m_anchorPos) : caretX;

  // The selection fill, cut to the text area, without the depth test.
  if (HasSelection()) {
    RECT selection = {std::min(caretX, anchorX), m_textArea.top, std::max(caretX, anchorX),
                      m_textArea.bottom};
    // Text can be wider than its area, and without the cut the fill would run over the frame.
    IntersectRect(&selection, &selection, &m_textArea);
    IDirect3DDevice9* device = m_dialog->m_manager ? m_dialog->m_manager->m_device : nullptr;
    if (device) device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_dialog->DrawRect(&selection, m_selectionColor);
    // Sets the depth test on rather than restoring an earlier value, so drawing that follows finds
    // it enabled whatever it was before.
    if (device) device->SetRenderState(D3DRS_ZENABLE, TRUE);
  }

  // The text, in its own colour at once.
  DXElement* element = m_elements[0].get();
  element->fontColor.current = ArgbToColor(m_textColor);
  m_dialog->DrawText(m_text, element, &m_textArea, false);

  // The caret: one interval visible, the next hidden, a bar two pixels wide.
  if (Now() - m_lastToggle >= m_blinkInterval) {
    m_caretVisible = !m_caretVisible;
    m_lastToggle = Now();
  }
  if (m_hasFocus && m_caretVisible) {
    const RECT caret = {caretX - 1, m_textArea.top, caretX + 1, m_textArea.bottom};
    m_dialog->DrawRect(&caret, m_caretColor);
  }
}
