// TextWriter: lines of 8-bit text written into the back buffer one under the other
// through a D3DX font (the viewer's text overlay). UI thread only. A plain record that
// its user fills before it writes; the font and the sprite belong to the user.
#pragma once

#include <d3dx9.h>

struct TextWriter {
  ID3DXFont* m_font;      // not owned
  ID3DXSprite* m_sprite;  // not owned; may be null
  D3DXCOLOR m_color;      // r, g, b, a; clamped to 0..1 when drawn
  int m_x;                // top-left of the next line, back-buffer pixels
  int m_y;
  int m_lineHeight;  // pixels by which m_y moves down after each line drawn

  // Formats at most 511 characters (a longer text is cut there) and draws them as one
  // line; DrawLine's result, or E_FAIL when the format cannot be applied.
  HRESULT DrawFormattedLine(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

  // Draws the text at the insertion point and moves it down one line height: S_OK.
  // When the font fails: its failure code, and the insertion point stays. A text with
  // line breaks is drawn on several lines but counts as one.
  HRESULT DrawLine(const char* text);
};
