// CDXEditBox: the control panel's single-line text entry (the viewer's address box):
// an 8-bit text of at most 21 typed characters with a caret and a selection anchor,
// insert and overwrite, a caret that blinks at the system's rate, nine skin pieces,
// and the change and Enter events. No clipboard, no scrolling. Owned by its DXDialog;
// UI thread only.
#pragma once

#include "DXControl.h"

class CDXEditBox : public DXControl {
 public:
  // Belongs to the given dialog (the viewer's panel when none is given).
  explicit CDXEditBox(DXDialog* dialog = nullptr);

  // Replaces the text (shorter than 255 characters; not cut to the length limit) and
  // puts caret and anchor at its end, at most at the limit.
  void SetText(const char* text);
  const char* GetText() const { return m_text; }

  void Draw(float elapsed) override;
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HandleKey(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool HandleMouseEvent(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
  bool AcceptsFocus() override { return m_visible && m_enabled; }
  void GainFocus() override;
  void SetTextColor(D3DCOLOR color) override { m_textColor = color; }
  void LayoutRects() override;

  // Width in pixels of the first n characters in element 0's font; 0 without a font.
  int MeasureText(int count) const;
  // The caret position for a point x pixels right of the text area's left edge.
  int CharIndexAtX(int x) const;
  void InsertCharAt(int p, char c);
  void RemoveCharAt(int p);
  // Caret and anchor to the selection's start; no character is removed.
  void CollapseSelection();
  void RestartCaretBlink();

  char m_text[256];
  int m_maxLength;  // 21
  int m_border;     // frame width, 5
  int m_margin;     // between frame and text, 4
  RECT m_textArea;
  RECT m_frameRects[9];    // centre, then the corners and edges from top left to bottom right
  double m_blinkInterval;  // seconds between caret toggles
  double m_lastToggle;     // clock at the last toggle or restart
  bool m_caretVisible;
  int m_caretPos;  // characters before the caret
  bool m_insertMode;
  int m_anchorPos;  // the selection's fixed end
  D3DCOLOR m_textColor;
  D3DCOLOR m_selectionColor;
  D3DCOLOR m_caretColor;

 private:
  int Clamp(int p) const;
  bool HasSelection() const { return m_caretPos != m_anchorPos; }
  void EnterChar(char c);
  void Backspace();
  void AfterCaretMove();
};
