// The text writer: what it hands the font (a recording fake), the line advance, a
// failing draw, the formatted line, and real text through Wine's D3DX font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDevice.h"
#include "TextWriter.h"

namespace {

// An ID3DXFont that records each DrawTextA and answers with a chosen result.
class RecordingFont : public ID3DXFont {
 public:
  // The text and the rectangle are copies, because the pointers handed to DrawTextA need to stay
  // valid only during the call.
  struct Call {
    ID3DXSprite* sprite;
    std::string text;
    INT count;
    RECT rect;
    DWORD format;
    D3DCOLOR color;
  };
  std::vector<Call> calls;
  INT result = 15;  // the height of one line drawn

  // The text is copied up to its terminating null whatever count says, so count is recorded
  // separately for the tests to check.
  INT STDMETHODCALLTYPE DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect,
                                  DWORD format, D3DCOLOR color) override {
    calls.push_back({sprite, text, count, *rect, format, color});
    return result;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The count is constant and nothing is deleted: the tests keep the font on the stack, and its
  // scope ends its life.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescW(D3DXFONT_DESCW*) override { return E_NOTIMPL; }
  WINBOOL STDMETHODCALLTYPE GetTextMetricsA(TEXTMETRICA*) override { return FALSE; }
  WINBOOL STDMETHODCALLTYPE GetTextMetricsW(TEXTMETRICW*) override { return FALSE; }
  HDC STDMETHODCALLTYPE GetDC() override { return nullptr; }
  HRESULT STDMETHODCALLTYPE GetGlyphData(UINT, IDirect3DTexture9**, RECT*, POINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PreloadCharacters(UINT, UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PreloadGlyphs(UINT, UINT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PreloadTextA(const char*, INT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PreloadTextW(const WCHAR*, INT) override { return E_NOTIMPL; }
  INT STDMETHODCALLTYPE DrawTextW(ID3DXSprite*, const WCHAR*, INT, RECT*, DWORD,
                                  D3DCOLOR) override {
    return 0;
  }
  HRESULT STDMETHODCALLTYPE OnLostDevice() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnResetDevice() override { return E_NOTIMPL; }
};

// A made-up address, good for comparing only: the fake stores the pointer and does not follow it.
ID3DXSprite* const kSprite = reinterpret_cast<ID3DXSprite*>(0x5150);

TEST(TextWriter, DrawsAtTheInsertionPointAndMovesDownOneLine) {
  RecordingFont font;
  // The starting point is x 6, y 2 and the line height is 15, so the two lines have their tops at
  // 2 and 17 and leave m_y at 2 + 2 * 15 = 32.
  TextWriter writer = {&font, kSprite, D3DXCOLOR(1.2f, -0.1f, 0.5f, 1.0f), 6, 2, 15};
  EXPECT_EQ(S_OK, writer.DrawLine("first"));
  EXPECT_EQ(S_OK, writer.DrawLine("second"));
  EXPECT_EQ(32, writer.m_y);
  EXPECT_EQ(6, writer.m_x);

  // An assertion that ends the test, since the loop below indexes both calls.
  ASSERT_EQ(2u, font.calls.size());
  const int tops[] = {2, 17};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(font.calls[i].text);
    const RecordingFont::Call& call = font.calls[i];
    EXPECT_EQ(kSprite, call.sprite);
    EXPECT_EQ(-1, call.count);  // the whole text
    EXPECT_EQ(6, call.rect.left);
    EXPECT_EQ(tops[i], call.rect.top);
    // The rectangle serves as an insertion point: right and bottom stay 0, so it has no area, and
    // DT_NOCLIP is what keeps the text from being clipped away.
    EXPECT_EQ(0, call.rect.right);
    EXPECT_EQ(0, call.rect.bottom);
    EXPECT_EQ(static_cast<DWORD>(DT_NOCLIP), call.format);
    EXPECT_EQ(0xFFFF0080u, call.color);  // alpha 255, red 255, green 0, blue 128
  }
}

// The sign of the font's result decides: zero or more is success and moves down one line height,
// whatever height was reported; a negative value is returned unchanged as the HRESULT and leaves
// the insertion point alone.
TEST(TextWriter, EachResultOfTheFontDecidesTheAdvance) {
  const struct {
    const char* name;
    INT result;
    HRESULT expected;
    int y;
  } cases[] = {
      {"a line drawn", 15, S_OK, 17},
      {"several lines drawn count as one", 45, S_OK, 17},
      {"nothing drawn (an empty text)", 0, S_OK, 17},
      {"failure", E_FAIL, E_FAIL, 2},
      {"invalid call", D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new font and writer for each case, so that y starts at 2 again: 17 means one advance, 2
    // means none.
    RecordingFont font;
    font.result = c.result;
    TextWriter writer = {&font, nullptr, D3DXCOLOR(1, 1, 1, 1), 6, 2, 15};
    // The text contains a line break, yet a successful draw still advances by a single line
    // height, 2 + 15 = 17.
    EXPECT_EQ(c.expected, writer.DrawLine("Move:   W,S,A,D\nRotate: Right mouse"));
    EXPECT_EQ(c.y, writer.m_y);
  }
}

TEST(TextWriter, FormattedLinesAreFormattedThenDrawn) {
  RecordingFont font;
  TextWriter writer = {&font, nullptr, D3DXCOLOR(0.1f, 1.0f, 0.1f, 1.0f), 6, 2, 15};
  EXPECT_EQ(S_OK,
            writer.DrawFormattedLine("Camera Position: <%0.1f, %0.1f, %0.1f>", 0.0, 1.0, 5.0));
  // Both fields are padded to six characters: -0.5 fills them as "-0.500", and 150.0 takes five
  // and gets a leading blank from the space flag. With the blank between the fields, two blanks
  // stand before 150.0.
  EXPECT_EQ(S_OK, writer.DrawFormattedLine("% 06.3f % 06.1f", -0.5, 150.0));
  EXPECT_EQ(S_OK, writer.DrawFormattedLine("%s", ""));  // an empty line still moves down
  ASSERT_EQ(3u, font.calls.size());
  EXPECT_EQ("Camera Position: <0.0, 1.0, 5.0>", font.calls[0].text);
  EXPECT_EQ("-0.500  150.0", font.calls[1].text);
  EXPECT_EQ("", font.calls[2].text);
  // 0.1 * 255 = 25.5 rounds up to 26, which is 0x1A in red and blue.
  EXPECT_EQ(0xFF1AFF1Au, font.calls[0].color);
  // Three lines from y 2, the empty one included: 2 + 3 * 15 = 47.
  EXPECT_EQ(47, writer.m_y);

  // A failing draw behaves the same through the formatting path: the font's code comes back and y
  // stays at 47.
  font.result = E_FAIL;
  EXPECT_EQ(E_FAIL, writer.DrawFormattedLine("%d", 1));
  EXPECT_EQ(47, writer.m_y);
}

// 511 characters and the terminating null make 512 bytes. A text of exactly 511 passes whole; the
// 601 characters of the second one lose their tail, the exclamation mark included, and the call
// still returns S_OK.
TEST(TextWriter, AFormattedLineIsCutAt511Characters) {
  RecordingFont font;
  TextWriter writer = {&font, nullptr, D3DXCOLOR(1, 1, 1, 1), 0, 0, 15};
  const std::string exact(511, 'x'), longer(600, 'y');
  EXPECT_EQ(S_OK, writer.DrawFormattedLine("%s", exact.c_str()));
  EXPECT_EQ(S_OK, writer.DrawFormattedLine("%s!", longer.c_str()));
  ASSERT_EQ(2u, font.calls.size());
  EXPECT_EQ(exact, font.calls[0].text);
  EXPECT_EQ(std::string(511, 'y'), font.calls[1].text);
}

// Real text on Wine's device: the second line lies one line height under the first,
// both start at x, and the colour is the writer's.
TEST(TextWriter, RealFontDrawsLinesWhereTheWriterSays) {
  TestDevice device(320, 120);
  ASSERT_TRUE(device.Ok()) << device.Why();
  ID3DXFont* font = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateFontA(device.Device(), 16, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                  "Arial", &font));
  IDirect3DDevice9* d3d = device.Device();
  // On a black target any pixel that is not black belongs to the text, which the scan below relies
  // on.
  ASSERT_EQ(S_OK, d3d->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0));
  ASSERT_EQ(S_OK, d3d->BeginScene());
  // A line height of 40 with a font 16 pixels high leaves dark rows between the two lines, so that
  // the advance can be measured.
  TextWriter writer = {font, nullptr, D3DXCOLOR(0.0f, 1.0f, 0.0f, 1.0f), 40, 10, 40};
  EXPECT_EQ(S_OK, writer.DrawLine("HHHH"));
  EXPECT_EQ(S_OK, writer.DrawLine("HHHH"));
  d3d->EndScene();
  const std::vector<uint32_t> pixels = device.ReadBackBuffer();
  // Released before the next assertion, which may leave the test early.
  font->Release();
  // The scan below would index an empty vector.
  ASSERT_FALSE(pixels.empty());

  // Rows and columns that hold lit pixels, and whether any is not pure green.
  int top = -1, bottom = -1, left = -1;
  bool otherColour = false;
  std::vector<bool> litRow(device.Height(), false);
  for (UINT y = 0; y < device.Height(); ++y) {
    for (UINT x = 0; x < device.Width(); ++x) {
      // The top byte is masked off, so that only red, green and blue decide whether a pixel is
      // lit.
      const uint32_t p = PixelAt(pixels, device.Width(), x, y) & 0xFFFFFF;
      if (!p) continue;
      litRow[y] = true;
      // Rows are visited from the top down, so the first lit row is the top and the latest one the
      // bottom; the left edge needs a true minimum, as each row starts again at x 0.
      if (top < 0) top = static_cast<int>(y);
      bottom = static_cast<int>(y);
      if (left < 0 || static_cast<int>(x) < left) left = static_cast<int>(x);
      // Green smoothed against black gives darker greens, so any red or blue bit means a wrong
      // colour.
      if (p & 0xFF00FF) otherColour = true;
    }
  }
  ASSERT_GE(top, 0) << "nothing drawn";
  EXPECT_GE(top, 10);
  // The capitals may start a few rows below the insertion point, as the font's cell has room above
  // them.
  EXPECT_LT(top, 10 + 8);
  EXPECT_GE(left, 40 - 2);  // the glyphs' smoothed edges may start a pixel early
  EXPECT_LT(left, 40 + 6);
  EXPECT_FALSE(otherColour);
  // The second line: lit rows again 40 below the first, and a gap between them.
  EXPECT_TRUE(litRow[top + 40]);
  // With top from 10 to 17 this row lies between 35 and 42: below the first line's cell, which
  // ends near 26, and above the second's, which starts at 50.
  EXPECT_FALSE(litRow[top + 25]);
  // The second cell spans about 50 to 66, so lit rows from 70 on would mean a third line or too
  // large an advance.
  EXPECT_LT(bottom, 10 + 40 + 20);
}

}  // namespace
