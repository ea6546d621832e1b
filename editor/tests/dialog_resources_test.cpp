// The editor's resources as the program loads them: the main dialog's layout and
// list items, the About box, the system-menu string, the icon images, the delete
// bitmap, the version block and the manifest. Runs under Wine.
#include "ResourceChecks.h"
#include "dialog_support.h"

#include "AboutDlg.h"
#include "WynDlg.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace dialog_test;
using resource_checks::ResourceBytes;

namespace {

// Opens a dialog through RunModal and hands its window to a lambda, which compares the live
// controls with values written out here; the icon, bitmap, version and manifest tests need no
// dialog. Expected positions are in dialog units and pass through DialogRect, so the dialog under
// test scales them itself and the numbers do not depend on the font's pixel size. The grid tests
// share the row and column tables below, where a control's id is its column's base plus a row from
// 1 to 15. Tests of the main dialog call ClearSettings before they construct CWynDlg, and a new
// one should keep that order.
const auto* const g_environment = RegisterEnvironment(true);

// A control's rectangle in the dialog's client area against the template's, in
// dialog units converted by the dialog itself.
struct Layout {
  int x, y, width, height;
};

// The dialog manager converts position and size each on its own.
RECT DialogRect(HWND dialog, Layout layout) {
  // Right and bottom carry the width and height until after the conversion. With base units 6
  // pixels wide, x 7 rounds to 11 and width 23 to 35, giving a right edge of 46; converting the
  // edge 30 directly would give 45, one pixel off.
  RECT r = {layout.x, layout.y, layout.width, layout.height};
  MapDialogRect(dialog, &r);
  r.right += r.left;
  r.bottom += r.top;
  return r;
}

::testing::AssertionResult PlacedAt(HWND dialog, int id, Layout expected, bool checkHeight = true) {
  HWND control = GetDlgItem(dialog, id);
  // Stops here with the id in the message, since there is no window to measure.
  if (!control) return ::testing::AssertionFailure() << "no control " << id;
  RECT want = DialogRect(dialog, expected);
  RECT have;
  GetWindowRect(control, &have);
  // GetWindowRect answers in screen coordinates. The RECT is mapped as two points, its corners,
  // into the dialog's client area, which is where template positions are measured from.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&have), 2);
  // With checkHeight false the bottom edge is left out. Drop-down lists need that: their template
  // height includes the opened list, while the window rectangle covers only the closed box.
  const bool same = have.left == want.left && have.top == want.top && have.right == want.right &&
                    (!checkHeight || have.bottom == want.bottom);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "control " << id << " at (" << have.left << "," << have.top << ")-(" << have.right
         << "," << have.bottom << "), expected (" << want.left << "," << want.top << ")-("
         << want.right << "," << want.bottom << ")";
}

// Names longer than 63 characters are cut, and a failed call gives an empty string.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// A missing control reads as style 0, so a check that a bit is clear says nothing about existence;
// PlacedAt is what reports an absent id.
LONG StyleOf(HWND dialog, int id) { return GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE); }

// Tops of the rows in dialog units, indexed by row minus 1. The spacing varies between 13 and 15
// units, so no formula can replace the table.
const int kRowTop[15] = {22, 36, 51, 65, 79, 92, 106, 120, 134, 148, 162, 176, 191, 205, 219};
// Tops of the step numbers. They sit 4 units below the row's top, except 5 in row 2 and 2 in rows
// 6 and 11.
const int kTextTop[15] = {26, 41, 55, 69, 83, 94, 110, 124, 138, 152, 164, 180, 195, 209, 223};

// One column of the grid. The control of row r has the id base + r, so the ids of a column must be
// consecutive and base itself belongs to no row.
struct GridColumn {
  int base, x, width;
};
// The time column has no interpolation list, hence one more entry here than in kLists.
const GridColumn kEdits[] = {{IDC_STEP_TIME, 40, 26}, {IDC_STEP_X, 91, 27},
                             {IDC_STEP_Y, 165, 27},   {IDC_STEP_Z, 240, 27},
                             {IDC_STEP_YAW, 336, 27}, {IDC_STEP_PITCH, 409, 27},
                             {IDC_STEP_ROLL, 481, 27}};
// Each list starts 30 units right of its edit box: X has its edit at 91, 27 wide, and its list at
// 121, leaving a gap of 3.
const GridColumn kLists[] = {{IDC_STEP_X_INTERP, 121, 36},     {IDC_STEP_Y_INTERP, 195, 36},
                             {IDC_STEP_Z_INTERP, 270, 36},     {IDC_STEP_YAW_INTERP, 366, 36},
                             {IDC_STEP_PITCH_INTERP, 439, 36}, {IDC_STEP_ROLL_INTERP, 511, 36}};

TEST(MainDialogTemplate, EveryGridRowSitsWhereTheLayoutPutsIt) {
  ClearSettings();
  CWynDlg dlg;
  RunModal(dlg, [](HWND d) {
    // Hidden rows are measured too, because a hidden window still has its rectangle.
    for (int r = 1; r <= 15; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const int top = kRowTop[r - 1];
      EXPECT_TRUE(PlacedAt(d, IDC_STEP_NUMBER + r, {7, kTextTop[r - 1], 23, 8}));
      for (const GridColumn& c : kEdits)
        EXPECT_TRUE(PlacedAt(d, c.base + r, {c.x, top, c.width, 12}));
      for (const GridColumn& c : kLists) {
        // The roll lists of rows 3 to 5 lie one unit above their row, so row 3 expects 50 where
        // the row's top is 51.
        const int listTop = (c.base == IDC_STEP_ROLL_INTERP && r >= 3 && r <= 5) ? top - 1 : top;
        EXPECT_TRUE(PlacedAt(d, c.base + r, {c.x, listTop, c.width, 54}, false));
      }
      // Row 6 is the exception for both buttons: they sit at 93, one unit below the row's top of
      // 92.
      const int buttonTop = r == 6 ? 93 : top;
      EXPECT_TRUE(PlacedAt(d, IDC_INSERT_STEP + r, {579, buttonTop, 13, 12}));
      EXPECT_TRUE(PlacedAt(d, IDC_DELETE_STEP + r, {563, buttonTop, 13, 12}));
    }
  });
}

TEST(MainDialogTemplate, RowsCarryTheirKindsTextsAndStartState) {
  ClearSettings();
  CWynDlg dlg;
  RunModal(dlg, [](HWND d) {
    for (int r = 1; r <= 15; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      // The dialog starts with a single visible row; the other fourteen exist with their texts and
      // items but stay hidden.
      const bool shown = r == 1;
      HWND number = GetDlgItem(d, IDC_STEP_NUMBER + r);
      EXPECT_EQ(ClassOf(number), L"Static");
      // The kind of a static control is a number in the masked bits, not a set of flags, so it is
      // masked out and compared whole.
      EXPECT_EQ(StyleOf(d, IDC_STEP_NUMBER + r) & SS_TYPEMASK, SS_RIGHT);
      // Steps are numbered from 0: row 1 shows "0" and row 15 shows "14".
      EXPECT_EQ(Text(d, IDC_STEP_NUMBER + r), std::to_wstring(r - 1));
      EXPECT_EQ(Shown(d, IDC_STEP_NUMBER + r), shown);
      for (const GridColumn& c : kEdits) {
        const LONG style = StyleOf(d, c.base + r);
        EXPECT_EQ(ClassOf(GetDlgItem(d, c.base + r)), L"Edit");
        // The dialog manager turns a border into a sunken client edge.
        const bool border =
            (style & WS_BORDER) ||
            (GetWindowLongW(GetDlgItem(d, c.base + r), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_TRUE(border && (style & ES_AUTOHSCROLL) && (style & WS_TABSTOP))
            << c.base << std::hex << " " << style;
        EXPECT_EQ(Shown(d, c.base + r), shown) << c.base;
        EXPECT_EQ(Text(d, c.base + r), L"") << c.base;
      }
      for (const GridColumn& c : kLists) {
        const int id = c.base + r;
        // The low two bits hold the combo box kind, and CBS_DROPDOWNLIST is the value with both
        // set, so testing for a nonzero result would also accept the other kinds.
        EXPECT_EQ(StyleOf(d, id) & 3, CBS_DROPDOWNLIST) << id;
        EXPECT_TRUE(StyleOf(d, id) & WS_TABSTOP) << id;
        EXPECT_EQ(Shown(d, id), shown) << id;
        // CB_ERR here means that no item is selected yet.
        EXPECT_EQ(Selection(d, id), CB_ERR) << id;
        std::vector<std::wstring> items;
        const int count = int(SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
          // CB_GETLBTEXT takes no buffer length, so this array must stay larger than the longest
          // item, now "Linear" with 6 characters.
          wchar_t text[32] = L"";
          SendDlgItemMessageW(d, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
          items.push_back(text);
        }
        // The order counts as well as the contents; a sorting list would put "Cos" first and fail.
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Sin", L"Cos", L"Cubic", L"Linear"})) << id;
      }
      for (int id : {IDC_INSERT_STEP + r, IDC_DELETE_STEP + r}) {
        // The row buttons are kept out of the tab order, unlike the edits and lists of the same
        // row.
        EXPECT_EQ(StyleOf(d, id) & WS_TABSTOP, 0) << id;
        EXPECT_EQ(StyleOf(d, id) & BS_TYPEMASK, BS_PUSHBUTTON) << id;
        EXPECT_EQ(Shown(d, id), shown) << id;
      }
      EXPECT_EQ(Text(d, IDC_INSERT_STEP + r), L"+");
      EXPECT_EQ(Text(d, IDC_DELETE_STEP + r), L"-");
    }
    // Only row 1's "-" carries the bitmap.
    EXPECT_NE(SendDlgItemMessageW(d, IDC_DELETE_STEP + 1, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_DELETE_STEP + 2, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  });
}

TEST(MainDialogTemplate, FixedControlsAndTheWindow) {
  ClearSettings();
  CWynDlg dlg;
  RunModal(dlg, [](HWND d) {
    struct Fixed {
      int id;
      Layout layout;
      const wchar_t* text;  // null: not compared (set by the dialog)
    };
    const Fixed fixed[] = {
        {IDC_TOTAL_TIME, {40, 237, 32, 12}, L""},
        {IDC_LOAD, {14, 282, 62, 18}, L"Load ..."},
        {IDC_SAVE, {77, 282, 62, 18}, L"Save"},
        {IDC_SAVE_AS, {141, 282, 62, 18}, L"Save As ..."},
        {IDC_GAME_CONTROLLER, {217, 282, 78, 18}, L"Game Controller"},
        {IDC_MOTION_PROFILE, {297, 282, 77, 18}, L"Motion Profile"},
        {IDC_CONTROLLER_ADDRESS, {395, 282, 79, 12}, L""},
        {IDC_BROWSE_CONTROLLER, {476, 282, 44, 12}, L"browse ..."},
        {IDC_CONNECT_CONTROLLER, {524, 282, 60, 18}, L"Connect"},
        {IDC_CONTROLLER_MODEL, {396, 294, 76, 8}, nullptr},
    };
    for (const Fixed& f : fixed) {
      EXPECT_TRUE(PlacedAt(d, f.id, f.layout));
      if (f.text) {
        EXPECT_EQ(Text(d, f.id), f.text) << f.id;
      }
    }
    EXPECT_FALSE(Enabled(d, IDC_TOTAL_TIME));
    // The MFC class name also keeps this button out of the default-button scan below, which looks
    // for exactly "Button".
    EXPECT_EQ(ClassOf(GetDlgItem(d, IDC_GAME_CONTROLLER)), L"MFCButton");

    // The unnamed texts and group boxes, by their captions.
    struct Label {
      const wchar_t* text;
      Layout layout;
    };
    const Label labels[] = {
        {L"Step #", {7, 7, 23, 8}},
        {L"Time (s)", {40, 7, 26, 8}},
        {L"X (meters)", {91, 7, 34, 8}},
        {L"Y (meters)", {163, 7, 34, 8}},
        {L"Z (meters)", {241, 7, 63, 11}},
        {L"Yaw (degrees)", {336, 7, 48, 8}},
        {L"Pitch (degrees)", {411, 7, 50, 8}},
        {L"Roll (degrees)", {481, 7, 46, 8}},
        {L"Total:", {7, 239, 20, 8}},
        {L"Profile Editor ", {7, 267, 201, 40}},
        {L"Input Source ", {212, 267, 169, 40}},
        {L"VXC ", {391, 269, 201, 38}},
    };
    // These controls share the id IDC_STATIC, so GetDlgItem cannot tell them apart and the
    // children are searched by caption. The trailing spaces of the group box captions are part of
    // the match.
    for (const Label& label : labels) {
      SCOPED_TRACE(std::string(label.text, label.text + wcslen(label.text)));
      HWND found = nullptr;
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t text[64] = L"";
        GetWindowTextW(c, text, 64);
        if (GetDlgCtrlID(c) == IDC_STATIC && wcscmp(text, label.text) == 0) found = c;
      }
      // A failed ASSERT leaves only the lambda, so the remaining checks of this dialog are
      // skipped.
      ASSERT_TRUE(found);
      RECT want = DialogRect(d, label.layout);
      RECT have;
      GetWindowRect(found, &have);
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&have), 2);
      EXPECT_TRUE(EqualRect(&want, &have));
    }

    // No button of the template is the default one.
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      // Group boxes are of class "Button" too; they pass because their type value differs from
      // BS_DEFPUSHBUTTON.
      if (ClassOf(c) == L"Button") {
        EXPECT_NE(GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << GetDlgCtrlID(c);
      }
    }

    const LONG style = GetWindowLongW(d, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongW(d, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    wchar_t title[128] = L"";
    GetWindowTextW(d, title, 128);
    EXPECT_STREQ(title, L"Wyn - Tavro Profile Editor");
    // With the origin at zero, the converted right and bottom are the client width and height
    // themselves, so they compare directly.
    RECT client, want = {0, 0, 599, 314};
    GetClientRect(d, &client);
    MapDialogRect(d, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
  });
}

TEST(AboutBox, TemplateStringAndSystemMenuText) {
  wchar_t text[64] = L"";
  // LoadStringW returns the length without the terminator: 13 characters, counting the ampersand
  // and the three dots.
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 64), 13);
  EXPECT_STREQ(text, L"&About Wyn...");

  CAboutDlg about;
  RunModal(about, [](HWND d) {
    wchar_t caption[64] = L"";
    GetWindowTextW(d, caption, 64);
    EXPECT_STREQ(caption, L"About Wyn");
    EXPECT_TRUE(GetWindowLongW(d, GWL_STYLE) & WS_SYSMENU);
    RECT client, want = {0, 0, 170, 62};
    GetClientRect(d, &client);
    MapDialogRect(d, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);

    EXPECT_TRUE(PlacedAt(d, IDOK, {113, 41, 50, 14}));
    const LONG ok = StyleOf(d, IDOK);
    EXPECT_EQ(ok & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(ok & WS_GROUP);
    EXPECT_EQ(Text(d, IDOK), L"OK");

    // The icon and the two lines of text, told apart by their kind.
    int icons = 0;
    std::vector<std::wstring> lines;
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      // The OK button was checked above; what remains is read as static controls, whose type bits
      // would mean something else on a button.
      if (GetDlgCtrlID(c) == IDOK) continue;
      const LONG style = GetWindowLongW(c, GWL_STYLE);
      RECT have;
      GetWindowRect(c, &have);
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&have), 2);
      if ((style & SS_TYPEMASK) == SS_ICON) {
        ++icons;
        // Only the corner is compared, since an icon control takes its size from its image and not
        // from the template.
        RECT at = {14, 14, 0, 0};
        MapDialogRect(d, &at);
        EXPECT_EQ(have.left, at.left);
        EXPECT_EQ(have.top, at.top);
        EXPECT_NE(SendMessageW(c, STM_GETICON, 0, 0), 0);
        continue;
      }
      wchar_t line[128] = L"";
      GetWindowTextW(c, line, 128);
      lines.push_back(line);
      // The line was just added, so a size of 1 means the first text, at 14, and later ones are
      // expected at 26. This relies on the children being enumerated in template order.
      RECT want = DialogRect(d, {42, lines.size() == 1 ? 14 : 26, 114, 8});
      EXPECT_TRUE(EqualRect(&want, &have)) << lines.size();
      if (lines.size() == 1) {
        // Without the prefix style an ampersand in this line would be drawn as an underline.
        EXPECT_TRUE(style & SS_NOPREFIX);
      }
    }
    EXPECT_EQ(icons, 1);
    // Must be an ASSERT, because the next lines index both elements.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"Wyn, Version 1.0.6");
    EXPECT_FALSE(lines[1].empty());
  });
}

// Icon group 128: every size at every depth, each image loadable.
TEST(ProgramIcon, HasEachSizeAtEachDepth) {
  EXPECT_TRUE(resource_checks::HasEveryIconSizeAndDepth(IDR_MAINFRAME));
}

// Bitmap 133: 13 x 13 at 16 colours, a red cross with black edges on magenta.
TEST(DeleteBitmap, RedCrossWithBlackEdgesOnMagenta) {
  // A bitmap resource has no file header, so the data starts directly with the BITMAPINFOHEADER.
  const std::vector<BYTE> data = ResourceBytes(RT_BITMAP, MAKEINTRESOURCEW(IDB_DELETE_STEP));
  ASSERT_GE(data.size(), sizeof(BITMAPINFOHEADER));
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(data.data());
  ASSERT_EQ(info->biWidth, 13);
  ASSERT_EQ(info->biHeight, 13);
  ASSERT_EQ(info->biBitCount, 4);
  ASSERT_EQ(info->biCompression, DWORD(BI_RGB));
  const auto* palette = reinterpret_cast<const RGBQUAD*>(data.data() + info->biSize);
  // A biClrUsed of zero means the full palette, 16 entries at 4 bits per pixel; the pixels follow
  // whichever count applies.
  const BYTE* pixels =
      reinterpret_cast<const BYTE*>(palette + (info->biClrUsed ? info->biClrUsed : 16));
  auto at = [&](int x, int y) {  // y = 0 at the top
    // Rows are stored bottom up and padded to 4 bytes: 13 pixels of 4 bits need 7 bytes, so each
    // row takes 8. The top row, y = 0, starts at byte 96.
    const BYTE b = pixels[(12 - y) * 8 + x / 2];
    // The high half of a byte is the left pixel. For x = 5 the byte is 2 and the low half is used.
    const RGBQUAD& c = palette[x % 2 ? (b & 15) : (b >> 4)];
    return RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  };
  const COLORREF magenta = RGB(255, 0, 255), red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  int reds = 0;
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 13; ++x) {
      const COLORREF c = at(x, y);
      ASSERT_TRUE(c == magenta || c == red || c == black) << x << "," << y;
      EXPECT_EQ(c, at(12 - x, y)) << "mirrored " << x << "," << y;
      EXPECT_EQ(c, at(x, 12 - y)) << "flipped " << x << "," << y;
      if (c != red) continue;
      ++reds;
      // Red may lie on either diagonal or one pixel beside it.
      EXPECT_TRUE(x == y || x + y == 12 || std::abs(x - y) == 1 || std::abs(x + y - 12) == 1)
          << x << "," << y;
      // Red never touches the background: a black edge lies between.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // Neighbours outside the bitmap are skipped, so red at the border is not compared with
          // anything there.
          if (x + dx >= 0 && x + dx < 13 && y + dy >= 0 && y + dy < 13) {
            EXPECT_NE(at(x + dx, y + dy), magenta) << x << "," << y;
          }
        }
      }
    }
  }
  EXPECT_EQ(at(6, 6), red);
  EXPECT_EQ(at(0, 0), magenta);
  EXPECT_EQ(at(6, 0), magenta);
  // Needs at least 13 red pixels. A lone red dot with a black rim would satisfy the symmetry and
  // edge checks but fails here.
  EXPECT_GT(reds, 12);
}

TEST(VersionBlock, VersionsAndNames) {
  const resource_checks::VersionBlock block = resource_checks::ReadVersionBlock(
      {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion"});
  ASSERT_TRUE(block.found);
  // The four numbers are copied into vectors so that they compare by value and a failure prints
  // them.
  EXPECT_EQ((std::vector<WORD>{1, 0, 6, 0}), std::vector<WORD>(block.file, block.file + 4));
  EXPECT_EQ((std::vector<WORD>{1, 0, 6, 0}), std::vector<WORD>(block.product, block.product + 4));
  // The whole map is compared, so a missing or additional name fails as well as a wrong value. The
  // version texts are separate strings from the numbers above and must be changed together with
  // them.
  EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"ProductName", L"Tavro Profile Editor"},
                                                  {L"FileDescription", L"Wyn"},
                                                  {L"FileVersion", L"1.0.6.0"},
                                                  {L"ProductVersion", L"1.0.6.0"}}),
            block.values);
}

TEST(Manifest, InvokerLevelDpiAwarenessAndCommonControls) {
  EXPECT_TRUE(resource_checks::HasProgramManifest());
}

}  // namespace
