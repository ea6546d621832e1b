// The text writer over ID3DXFont::DrawTextA.
#include "TextWriter.h"

#include <cstdarg>
#include <cstdio>

#include "TextColor.h"

HRESULT TextWriter::DrawFormattedLine(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return E_FAIL;
  return DrawLine(text);
}

HRESULT TextWriter::DrawLine(const char* text) {
  // The rectangle is a starting point only: DT_NOCLIP draws past its empty extent.
  RECT rect = {m_x, m_y, 0, 0};
  const D3DCOLOR color = TextColorArgb(m_color.r, m_color.g, m_color.b, m_color.a);
  // DrawTextA gives the height drawn (0 for an empty text) or a failure code.
  const INT result = m_font->DrawTextA(m_sprite, text, -1, &rect, DT_NOCLIP, color);
  if (FAILED(result)) return result;
  m_y += m_lineHeight;
  return S_OK;
}
