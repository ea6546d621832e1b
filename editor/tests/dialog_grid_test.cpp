// The main dialog's profile grid and file commands, driven from code under Wine:
// insert and delete (first, middle and last rows, and the limits of 15 and 1), the
// total, the title after Save As, loading a missing file, the one-decimal redraw and
// its ties (the same in the grid and the file), number reading (as the file reads),
// shown texts that read back as the values they show (also beyond the float range), a
// last step that ends the file, blank codes and the transfer between the grid and the
// profile.
#include "dialog_support.h"

#include "WynDlg.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace dialog_test;

namespace {

const auto* const g_environment = RegisterEnvironment(true);

const wchar_t kTitle[] = L"Wyn - Tavro Profile Editor";

// A .tavro file of n steps: step i has time 0.5 * (i + 1), x = i and the codes given.
std::wstring WriteSteps(const std::wstring& path, int n, char code = 'L') {
  std::ofstream out(Narrow(path));
  for (int i = 0; i < n; ++i)
    out << i << ' ' << 0.5 * (i + 1) << ' ' << i << ' ' << code << " 0.0 " << code << " 0.0 "
        << code << " 0.0 " << code << " 0.0 " << code << " 0.0 " << code << " \n";
  return path;
}

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::wstring Title(HWND d) {
  wchar_t text[512] = L"";
  GetWindowTextW(d, text, 512);
  return text;
}

int ShownRows(HWND d) {
  int n = 0;
  for (int r = 1; r <= 15; ++r) n += Shown(d, IDC_STEP_TIME + r);
  return n;
}

// What a row shows: step number, time and x; the six lists' selections.
struct RowView {
  std::wstring number, time, x;
  std::vector<int> lists;
};
RowView Row(HWND d, int r) {
  RowView v{Text(d, IDC_STEP_NUMBER + r), Text(d, IDC_STEP_TIME + r), Text(d, IDC_STEP_X + r), {}};
  for (int base : {IDC_STEP_X_INTERP, IDC_STEP_Y_INTERP, IDC_STEP_Z_INTERP, IDC_STEP_YAW_INTERP,
                   IDC_STEP_PITCH_INTERP, IDC_STEP_ROLL_INTERP})
    v.lists.push_back(Selection(d, base + r));
  return v;
}

std::wstring Tenth(double v) {
  wchar_t text[32];
  swprintf(text, 32, L"%0.1f", v);
  return text;
}

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSettings();
    ClearBoxes();
    ClearFileDialogCalls();
    folder = TestFolder(L"wyn_grid_");
  }
  std::wstring folder;
};

TEST_F(GridTest, FirstStartShowsOneEmptyRowAndSaveAsksForAFile) {
  CWynDlg dlg;
  const std::wstring path = folder + L"new.tavro";
  RunModal(dlg, [&](HWND d) {
    EXPECT_EQ(ShownRows(d), 1);
    EXPECT_EQ(Title(d), kTitle);
    EXPECT_EQ(Row(d, 1).time, L"");
    EXPECT_EQ(Row(d, 1).lists, std::vector<int>(6, CB_ERR));

    // Without a profile "+" and "-" do nothing.
    Click(d, IDC_INSERT_STEP + 1);
    Click(d, IDC_DELETE_STEP + 1);
    EXPECT_EQ(ShownRows(d), 1);
    EXPECT_EQ(dlg.m_profile, nullptr);

    SetText(d, IDC_STEP_TIME + 1, L"2");
    ScriptFileDialog(path);
    Click(d, IDC_SAVE);
  });
  ASSERT_EQ(FileDialogCalls().size(), 1u);
  EXPECT_FALSE(FileDialogCalls()[0].open);
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Profile saved."});
  // One step; the blank codes of the unselected lists are stored as the hold mark.
  EXPECT_EQ(ReadFile(path), "0 2.0 0.0 - 0.0 - 0.0 - 0.0 - 0.0 - 0.0 - \r\n");
  std::wstring stored;
  EXPECT_TRUE(GetSettingString(L"ProfileFile", &stored));
  EXPECT_EQ(stored, path);
}

struct EditCase {
  const char* name;
  int steps;
  int row;      // the row whose button is clicked
  bool insert;  // "+" or "-"
  int expectedRows;
};

// One dialog for the whole table: each case loads its profile, clicks, and checks.
TEST_F(GridTest, InsertAndDeleteMoveTheRowsAndRenumber) {
  const EditCase cases[] = {
      {"InsertAfterRow1Of3", 3, 1, true, 4},        {"InsertAfterRow13Of14", 14, 13, true, 15},
      {"InsertAfterLastRow14", 14, 14, true, 15},   {"InsertAt15IsIgnored", 15, 15, true, 15},
      {"InsertRow1At15IsIgnored", 15, 1, true, 15}, {"DeleteRow1Of3", 3, 1, false, 2},
      {"DeleteRow13Of13", 13, 13, false, 12},       {"DeleteRow15Of15", 15, 15, false, 14},
      {"DeleteRow7Of15", 15, 7, false, 14},         {"DeleteTheOnlyRowIsIgnored", 1, 1, false, 1},
  };
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(c.name);
      dlg.LoadProfile(
          WriteSteps(folder + L"p" + std::to_wstring(c.steps) + L".tavro", c.steps).c_str());
      ASSERT_EQ(ShownRows(d), c.steps);
      Click(d, (c.insert ? IDC_INSERT_STEP : IDC_DELETE_STEP) + c.row);
      ASSERT_EQ(ShownRows(d), c.expectedRows);
      for (int r = c.expectedRows + 1; r <= 15; ++r)
        EXPECT_FALSE(Shown(d, IDC_DELETE_STEP + r)) << r;

      // Which original step each shown row holds (-1: the new default step).
      for (int r = 1; r <= c.expectedRows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        int original = r - 1;
        if (c.expectedRows > c.steps) {
          if (r == c.row + 1) original = -1;
          if (r > c.row + 1) original = r - 2;
        } else if (c.expectedRows < c.steps && r >= c.row) {
          original = r;
        }
        const RowView v = Row(d, r);
        EXPECT_EQ(v.number, std::to_wstring(r - 1));
        if (original < 0) {
          EXPECT_EQ(v.time, L"1.0");
          EXPECT_EQ(v.x, L"0.0");
          EXPECT_EQ(v.lists, std::vector<int>(6, 3));  // "Linear"
        } else {
          EXPECT_EQ(v.time, Tenth(0.5 * (original + 1)));
          EXPECT_EQ(v.x, Tenth(original));
        }
      }
      ASSERT_EQ(dlg.m_profile->m_steps.size(), size_t(c.expectedRows));
      for (size_t i = 0; i < dlg.m_profile->m_steps.size(); ++i)
        EXPECT_EQ(dlg.m_profile->m_steps[i].index, int(i));
    }
  });
}

TEST_F(GridTest, TotalIsTheSingleSumWithOneDecimal) {
  const std::wstring path = folder + L"t.tavro";
  {
    std::ofstream out(Narrow(path));
    out << "0 1.0 0 L 0 L 0 L 0 L 0 L 0 L \n"
           "1 2.0 0 L 0 L 0 L 0 L 0 L 0 L \n"
           "2 0.5 0 L 0 L 0 L 0 L 0 L 0 L \n";
  }
  SetSettingString(L"ProfileFile", path);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    EXPECT_EQ(Text(d, IDC_TOTAL_TIME), L"3.5");
    // The starts are the running sums.
    dlg.ReadProfileFromControls();
    ASSERT_EQ(dlg.m_profile->m_steps.size(), 3u);
    EXPECT_EQ(dlg.m_profile->m_steps[0].start, 0.0f);
    EXPECT_EQ(dlg.m_profile->m_steps[1].start, 1.0f);
    EXPECT_EQ(dlg.m_profile->m_steps[2].start, 3.0f);
    // A deletion redraws the total.
    Click(d, IDC_DELETE_STEP + 2);
    EXPECT_EQ(Text(d, IDC_TOTAL_TIME), L"1.5");
  });
}

TEST_F(GridTest, LoadOfAMissingFileShowsNoRowsAndKeepsThePath) {
  const std::wstring missing = folder + L"missing.tavro";
  SetSettingString(L"ProfileFile", WriteSteps(folder + L"p.tavro", 3));
  CWynDlg dlg;
  HWND shown = nullptr;
  RunModal(dlg, [&](HWND d) {
    shown = d;
    ASSERT_EQ(ShownRows(d), 3);
    ScriptFileDialog(missing);
    Click(d, IDC_LOAD);
    EXPECT_EQ(ShownRows(d), 0);
    for (int r = 1; r <= 15; ++r) EXPECT_FALSE(Shown(d, IDC_INSERT_STEP + r)) << r;
    EXPECT_EQ(Text(d, IDC_TOTAL_TIME), L"0.0");
    EXPECT_EQ(Title(d), std::wstring(kTitle) + L" - ");
  });
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(FileDialogCalls().size(), 1u);
  const FileDialogCall call = FileDialogCalls()[0];
  EXPECT_TRUE(call.open);
  EXPECT_EQ(call.flags & (OFN_HIDEREADONLY | OFN_FILEMUSTEXIST),
            DWORD(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
  EXPECT_EQ(call.defExt, L"tavro");
  EXPECT_EQ(call.initialFile, L"*.tavro");
  EXPECT_EQ(call.filter, L"Tavro Files (*.tavro)|*.tavro|All Files (*.*)|*.*|");
  EXPECT_EQ(call.owner, shown);
  std::wstring stored;
  EXPECT_TRUE(GetSettingString(L"ProfileFile", &stored));
  EXPECT_EQ(stored, missing);
}

TEST_F(GridTest, SaveAsRetitlesAndSaveThenWritesThere) {
  const std::wstring first = WriteSteps(folder + L"first.tavro", 2);
  const std::wstring second = folder + L"second.tavro";
  const std::string firstBefore = ReadFile(first);
  SetSettingString(L"ProfileFile", first);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    EXPECT_EQ(Title(d), std::wstring(kTitle) + L" - " + first);
    ScriptFileDialog(second);
    Click(d, IDC_SAVE_AS);
    EXPECT_EQ(Title(d), std::wstring(kTitle) + L" - " + second);
    SetText(d, IDC_STEP_X + 1, L"7.5");
    Click(d, IDC_SAVE);
    // Cancel in the save dialog changes nothing.
    Click(d, IDC_SAVE_AS);
    EXPECT_EQ(Title(d), std::wstring(kTitle) + L" - " + second);
  });
  const std::vector<FileDialogCall> calls = FileDialogCalls();
  ASSERT_EQ(calls.size(), 2u);  // "Save" asked for nothing
  EXPECT_FALSE(calls[0].open);
  EXPECT_EQ(calls[0].flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
            DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_EQ(calls[0].defExt, L"tavro");
  EXPECT_EQ(calls[0].initialFile, L"*.tavro");
  EXPECT_EQ(calls[0].filter, L"Tavro Files (*.tavro)|*.tavro|All Files (*.*)|*.*|");
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Profile saved.", L"Profile saved."}));
  for (const Box& box : Boxes()) {
    EXPECT_EQ(box.caption, AfxGetAppName());
    EXPECT_EQ(box.type, UINT(MB_OK));
  }
  EXPECT_EQ(ReadFile(first), firstBefore);
  EXPECT_EQ(ReadFile(second).substr(0, 13), "0 0.5 7.5 L 0");
  std::wstring stored;
  EXPECT_TRUE(GetSettingString(L"ProfileFile", &stored));
  EXPECT_EQ(stored, second);
}

TEST_F(GridTest, SaveWithoutRowsFailsAndKeepsTitleAndSetting) {
  const std::wstring missing = folder + L"missing.tavro";
  SetSettingString(L"ProfileFile", missing);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    ASSERT_EQ(ShownRows(d), 0);
    Click(d, IDC_SAVE);  // the profile's path is empty
    ScriptFileDialog(folder + L"other.tavro");
    Click(d, IDC_SAVE_AS);  // no rows: nothing to write
    EXPECT_EQ(Title(d), std::wstring(kTitle) + L" - ");
  });
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::wstring>{L"Unable to save profile", L"Unable to save profile"}));
  EXPECT_EQ(GetFileAttributesW((folder + L"other.tavro").c_str()), INVALID_FILE_ATTRIBUTES);
  std::wstring stored;
  EXPECT_TRUE(GetSettingString(L"ProfileFile", &stored));
  EXPECT_EQ(stored, missing);
}

TEST_F(GridTest, TypedValuesRoundToOneDecimalOnTheNextRedraw) {
  SetSettingString(L"ProfileFile", WriteSteps(folder + L"p.tavro", 2));
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    SetText(d, IDC_STEP_TIME + 1, L"0.26");
    SetText(d, IDC_STEP_X + 2, L"1.04");
    dlg.ReadProfileFromControls();
    EXPECT_EQ(dlg.m_profile->m_steps[0].time, 0.26f);  // kept until the redraw
    Click(d, IDC_INSERT_STEP + 2);
    EXPECT_EQ(Text(d, IDC_STEP_TIME + 1), L"0.3");
    EXPECT_EQ(Text(d, IDC_STEP_X + 2), L"1.0");
    dlg.ReadProfileFromControls();
    EXPECT_EQ(dlg.m_profile->m_steps[0].time, 0.3f);
    EXPECT_EQ(dlg.m_profile->m_steps[1].x, 1.0f);
  });
}

// Grid text reads as the .tavro file reads a token: the same number either way.
TEST_F(GridTest, NumbersAreReadAsTheFileReadsThem) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const wchar_t* text;
    float value;
  };
  const Case cases[] = {
      {L" 2.5", 2.5f},   {L"2.5abc", 2.5f},  {L"abc", 0.0f}, {L"", 0.0f},
      {L"-1.5", -1.5f},  {L"1e1", 10.0f},    {L"0.1", 0.1f}, {L"inf", 0.0f},
      {L"-inf", 0.0f},   {L"nan", 0.0f},     {L"1e39", inf}, {L"-1e39", -inf},
      {L"0x10", 0.0f},   {L"1e", 1.0f},      {L"+.5", 0.5f}, {L"3.4028235e38", 3.4028235e38f},
      {L"\u0661", 0.0f}, {L"1\u00b75", 1.0f}};
  SetSettingString(L"ProfileFile", WriteSteps(folder + L"p.tavro", 1));
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    for (const Case& c : cases) {
      const std::string name = Narrow(c.text);
      SetText(d, IDC_STEP_PITCH + 1, c.text);
      dlg.ReadProfileFromControls();
      EXPECT_EQ(dlg.m_profile->m_steps[0].pitch, c.value) << name;

      const std::wstring text(c.text);
      if (text.empty() || text[0] == L' ' ||
          text.find_first_not_of(L"+-.0123456789abcdefinptx") != text.npos)
        continue;  // not one ASCII token of a file
      const std::wstring path = folder + L"token.tavro";
      std::ofstream(Narrow(path)) << "0 1.0 0 L 0 L 0 L 0 L " << name << " L 0 L \n";
      MotionProfile read(Narrow(path).c_str());
      ASSERT_EQ(read.m_steps.size(), 1u) << name;
      EXPECT_EQ(read.m_steps[0].pitch, c.value) << name << " from the file";
    }
  });
}

// Every value shows as a text that the collection reads back as that value: one
// decimal for a finite value, a number beyond the float range for an infinity. NaN,
// which no text reads back as, shows as an infinity, which a run refuses as well.
TEST_F(GridTest, ShownTextsReadBackAsTheValuesTheyShow) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Column {
    int base;
    float ProfileStep::*field;
  } const columns[] = {{IDC_STEP_TIME, &ProfileStep::time}, {IDC_STEP_X, &ProfileStep::x},
                       {IDC_STEP_Y, &ProfileStep::y},       {IDC_STEP_Z, &ProfileStep::z},
                       {IDC_STEP_YAW, &ProfileStep::yaw},   {IDC_STEP_PITCH, &ProfileStep::pitch},
                       {IDC_STEP_ROLL, &ProfileStep::roll}};
  struct Case {
    const char* name;
    float value;
    const wchar_t* shown;
    float readBack;
  } const cases[] = {
      {"a tenth", -2.5f, L"-2.5", -2.5f},
      {"largest float", 3.4028235e38f, L"340282346638528859811704183484516925440.0", 3.4028235e38f},
      {"infinity", inf, L"1e39", inf},
      {"minus infinity", -inf, L"-1e39", -inf},
      {"NaN", nan, L"1e39", inf},
  };
  SetSettingString(L"ProfileFile", WriteSteps(folder + L"p.tavro", 1));
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (const Column& column : columns) dlg.m_profile->m_steps[0].*column.field = c.value;
      dlg.ShowProfile();
      for (const Column& column : columns) EXPECT_EQ(Text(d, column.base + 1), c.shown);
      EXPECT_EQ(Text(d, IDC_TOTAL_TIME), c.shown);
      dlg.ReadProfileFromControls();
      for (const Column& column : columns)
        EXPECT_EQ(dlg.m_profile->m_steps[0].*column.field, c.readBack) << column.base;
      dlg.ShowProfile();  // shown again: the same text
      for (const Column& column : columns) EXPECT_EQ(Text(d, column.base + 1), c.shown);
    }
  });
}

// A number of the file beyond the float range shows, saves and loads again as a
// text that reads back as the same infinity.
TEST_F(GridTest, ValuesBeyondTheFloatRangeSurviveASave) {
  const std::wstring path = folder + L"huge.tavro";
  std::ofstream(Narrow(path)) << "0 1.0 1e300 L 0.0 L 0.0 L -1e39 L 0.0 L 0.0 L \n";
  SetSettingString(L"ProfileFile", path);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "as read" : "as saved");
    ClearBoxes();
    CWynDlg dlg;
    RunModal(dlg, [&](HWND d) {
      EXPECT_EQ(Text(d, IDC_STEP_X + 1), L"1e39");
      EXPECT_EQ(Text(d, IDC_STEP_YAW + 1), L"-1e39");
      dlg.ReadProfileFromControls();
      EXPECT_EQ(dlg.m_profile->m_steps[0].x, std::numeric_limits<float>::infinity());
      EXPECT_EQ(dlg.m_profile->m_steps[0].yaw, -std::numeric_limits<float>::infinity());
      Click(d, IDC_SAVE);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Profile saved."});
    EXPECT_EQ(ReadFile(path), "0 1.0 1e39 L 0.0 L 0.0 L -1e39 L 0.0 L 0.0 L \r\n");
  }
}

// A last step whose code ends the file, with no blank or line end after it, is shown
// like any other, and a Save writes it back.
TEST_F(GridTest, ALastStepEndingTheFileIsShownAndSaved) {
  const std::wstring path = folder + L"last.tavro";
  std::ofstream(Narrow(path), std::ios::binary)
      << "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \r\n1 2.5 3.0 S 0.0 L 0.0 L 0.0 L 0.0 L 0.0 C";
  SetSettingString(L"ProfileFile", path);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    ASSERT_EQ(ShownRows(d), 2);
    EXPECT_EQ(Row(d, 2).time, L"2.5");
    EXPECT_EQ(Row(d, 2).x, L"3.0");
    EXPECT_EQ(Row(d, 2).lists, (std::vector<int>{0, 3, 3, 3, 3, 1}));  // Sin ... Cos
    EXPECT_EQ(Text(d, IDC_TOTAL_TIME), L"3.5");
    Click(d, IDC_SAVE);
  });
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Profile saved."});
  EXPECT_EQ(ReadFile(path),
            "0 1.0 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \r\n"
            "1 2.5 3.0 S 0.0 L 0.0 L 0.0 L 0.0 L 0.0 C \r\n");
}

// Ties and near-ties at the first decimal show, save and load as one text: typed in
// the grid, redrawn by an insert, written to the file and shown again after a load.
// The total is the same formatter's; C's own "%0.1f" is the reference.
TEST_F(GridTest, TiesRoundAlikeInTheGridTheTotalAndTheFile) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* shown;
  } const cases[] = {{L"0.25", L"0.2"}, {L"1.25", L"1.2"}, {L"-0.25", L"-0.2"},
                     {L"0.05", L"0.1"}, {L"2.45", L"2.5"}, {L"0.75", L"0.8"}};
  for (const Case& c : cases) {
    const std::string name = Narrow(c.typed);
    const std::wstring path = WriteSteps(folder + L"ties.tavro", 1);
    SetSettingString(L"ProfileFile", path);
    ClearBoxes();
    {
      CWynDlg dlg;
      RunModal(dlg, [&](HWND d) {
        SetText(d, IDC_STEP_TIME + 1, c.typed);
        SetText(d, IDC_STEP_X + 1, c.typed);
        Click(d, IDC_INSERT_STEP + 1);  // collects the grid and redraws it
        EXPECT_EQ(Text(d, IDC_STEP_TIME + 1), c.shown) << name;
        EXPECT_EQ(Text(d, IDC_STEP_X + 1), c.shown) << name;
        char total[32];
        std::snprintf(total, sizeof total, "%0.1f",
                      static_cast<double>(wcstof(c.typed, nullptr) + 1.0f));
        EXPECT_EQ(Narrow(Text(d, IDC_TOTAL_TIME)), total) << name;
        Click(d, IDC_SAVE);
      });
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Profile saved."}) << name;
    const std::string shown = Narrow(c.shown);
    EXPECT_EQ(ReadFile(path).rfind("0 " + shown + " " + shown + " L ", 0), 0u)
        << name << ": " << ReadFile(path);

    CWynDlg reloaded;
    RunModal(reloaded, [&](HWND d) {
      EXPECT_EQ(Text(d, IDC_STEP_TIME + 1), c.shown) << name;
      EXPECT_EQ(Text(d, IDC_STEP_X + 1), c.shown) << name;
    });
  }
}

TEST(InterpolationCode, ListTextsGiveTheirCodesAnythingElseABlank) {
  struct Case {
    const wchar_t* text;
    InterpCode code;
  };
  const Case cases[] = {{L"Sin", INTERP_SIN},
                        {L"Cos", INTERP_COS},
                        {L"Cubic", INTERP_CUBIC},
                        {L"Linear", INTERP_LINEAR},
                        {L"LINEAR", INTERP_LINEAR},
                        {L"cubic", INTERP_CUBIC},
                        {L"", ' '},
                        {L"Sine", ' '},
                        {L"Lin", ' '},
                        {L" Sin", ' '}};
  for (const Case& c : cases)
    EXPECT_EQ(CWynDlg::InterpolationCode(c.text), c.code) << Narrow(c.text);
}

TEST_F(GridTest, UnknownCodesKeepTheListsSelectionAndUnselectedListsGiveBlanks) {
  const std::wstring sin = WriteSteps(folder + L"sin.tavro", 1, 'S');
  const std::wstring odd = WriteSteps(folder + L"odd.tavro", 2, 'Q');
  SetSettingString(L"ProfileFile", sin);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    EXPECT_EQ(Row(d, 1).lists, std::vector<int>(6, 0));  // "Sin"
    dlg.LoadProfile(odd.c_str());
    // Row 1 keeps "Sin" from the earlier redraw; row 2 never had a selection.
    EXPECT_EQ(Row(d, 1).lists, std::vector<int>(6, 0));
    EXPECT_EQ(Row(d, 2).lists, std::vector<int>(6, CB_ERR));
    dlg.ReadProfileFromControls();
    const ProfileStep& first = dlg.m_profile->m_steps[0];
    const ProfileStep& second = dlg.m_profile->m_steps[1];
    for (InterpCode code : {first.xInterp, first.yInterp, first.zInterp, first.yawInterp,
                            first.pitchInterp, first.rollInterp})
      EXPECT_EQ(code, INTERP_SIN);
    for (InterpCode code : {second.xInterp, second.yInterp, second.zInterp, second.yawInterp,
                            second.pitchInterp, second.rollInterp})
      EXPECT_EQ(code, ' ');
  });
}

TEST_F(GridTest, CollectionSkipsHiddenRowsWithoutStopping) {
  SetSettingString(L"ProfileFile", WriteSteps(folder + L"p.tavro", 3));
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    ShowWindow(GetDlgItem(d, IDC_STEP_TIME + 2), SW_HIDE);
    dlg.ReadProfileFromControls();
    ASSERT_EQ(dlg.m_profile->m_steps.size(), 2u);
    EXPECT_EQ(dlg.m_profile->m_steps[1].x, 2.0f);
    EXPECT_EQ(dlg.m_profile->m_steps[1].index, 1);
    EXPECT_EQ(dlg.m_profile->m_steps[1].start, 0.5f);
  });
}

}  // namespace
