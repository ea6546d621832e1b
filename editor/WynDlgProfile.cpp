// CWynDlg, profile side: the grid of up to 15 steps, its transfer to and from the
// MotionProfile, the "+" and "-" buttons, the total, the window title and the file
// commands Load, Save and Save As. UI thread only.
#include "WynDlg.h"

#include "NumberText.h"

#include <string>

namespace {

const wchar_t kWindowTitle[] = L"Wyn - Tavro Profile Editor";
const wchar_t kSettingsSection[] = L"Wyn";
const wchar_t kFileDefaultExt[] = L"tavro";
const wchar_t kFileInitialName[] = L"*.tavro";
const wchar_t kFileFilter[] = L"Tavro Files (*.tavro)|*.tavro|All Files (*.*)|*.*||";

// The 16 controls of a grid row: id = base + row.
const int kRowControls[] = {
    IDC_STEP_NUMBER, IDC_STEP_TIME,        IDC_STEP_X,      IDC_STEP_X_INTERP,
    IDC_STEP_Y,      IDC_STEP_Y_INTERP,    IDC_STEP_Z,      IDC_STEP_Z_INTERP,
    IDC_STEP_YAW,    IDC_STEP_YAW_INTERP,  IDC_STEP_PITCH,  IDC_STEP_PITCH_INTERP,
    IDC_STEP_ROLL,   IDC_STEP_ROLL_INTERP, IDC_INSERT_STEP, IDC_DELETE_STEP,
};

// The number boxes of a row and the step field each one shows.
struct NumberColumn {
  int base;
  float ProfileStep::*field;
};
const NumberColumn kNumberColumns[] = {
    {IDC_STEP_TIME, &ProfileStep::time}, {IDC_STEP_X, &ProfileStep::x},
    {IDC_STEP_Y, &ProfileStep::y},       {IDC_STEP_Z, &ProfileStep::z},
    {IDC_STEP_YAW, &ProfileStep::yaw},   {IDC_STEP_PITCH, &ProfileStep::pitch},
    {IDC_STEP_ROLL, &ProfileStep::roll},
};

// The interpolation lists of a row and the step code each one shows.
struct CodeColumn {
  int base;
  InterpCode ProfileStep::*field;
};
const CodeColumn kCodeColumns[] = {
    {IDC_STEP_X_INTERP, &ProfileStep::xInterp},
    {IDC_STEP_Y_INTERP, &ProfileStep::yInterp},
    {IDC_STEP_Z_INTERP, &ProfileStep::zInterp},
    {IDC_STEP_YAW_INTERP, &ProfileStep::yawInterp},
    {IDC_STEP_PITCH_INTERP, &ProfileStep::pitchInterp},
    {IDC_STEP_ROLL_INTERP, &ProfileStep::rollInterp},
};

// The list item texts and the codes they stand for, in the order they are tried.
struct CodeName {
  const wchar_t* text;
  InterpCode code;
};
const CodeName kCodeNames[] = {{L"Sin", INTERP_SIN},
                               {L"Cos", INTERP_COS},
                               {L"Cubic", INTERP_CUBIC},
                               {L"Linear", INTERP_LINEAR}};

// As the .tavro file writes it: one decimal, and a text that reads back as an
// infinity for a value that is not finite.
CString FormatNumber(float value) { return CString(FormatProfileNumber(value).c_str()); }

// Read as the .tavro file reads a number. Characters beyond ASCII end the number.
float ParseNumber(const CString& text) {
  std::string ascii;
  for (const wchar_t* p = text; *p; ++p) ascii += *p < 0x80 ? static_cast<char>(*p) : '?';
  return ParseDecimal(ascii.c_str());
}

std::string ToAnsi(const CString& path) { return CStringA(path).str(); }

}  // namespace

InterpCode CWynDlg::InterpolationCode(const wchar_t* text) {
  const CString value(text);
  for (const CodeName& name : kCodeNames)
    if (value.CompareNoCase(name.text) == 0) return name.code;
  return static_cast<InterpCode>(' ');
}

void CWynDlg::SelectInterpolation(int listId, InterpCode code) {
  CComboBox* list = static_cast<CComboBox*>(GetDlgItem(listId));
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    CString text;
    list->GetLBText(i, text);
    if (InterpolationCode(text) == code) {
      list->SetCurSel(i);
      return;
    }
  }
  // No item fits: the list keeps its previous selection.
}

void CWynDlg::ShowProfile() {
  const int count = static_cast<int>(m_profile->m_steps.size());
  for (int i = 0; i < count && i < MAX_PROFILE_STEPS; ++i) {
    const ProfileStep& step = m_profile->m_steps[i];
    const int row = i + 1;
    CString number;
    number.Format(L"%d", i);
    SetDlgItemText(IDC_STEP_NUMBER + row, number);
    for (const NumberColumn& column : kNumberColumns)
      SetDlgItemText(column.base + row, FormatNumber(step.*column.field));
    for (const CodeColumn& column : kCodeColumns)
      SelectInterpolation(column.base + row, step.*column.field);
    for (int base : kRowControls) GetDlgItem(base + row)->ShowWindow(SW_SHOW);
  }
  for (int row = count + 1; row <= MAX_PROFILE_STEPS; ++row)
    for (int base : kRowControls) GetDlgItem(base + row)->ShowWindow(SW_HIDE);

  float total = 0.0f;
  for (const ProfileStep& step : m_profile->m_steps) total += step.time;
  m_totalTime = FormatNumber(total);

  UpdateData(FALSE);
  UpdateTitle();
}

void CWynDlg::ReadProfileFromControls() {
  if (!m_profile) m_profile = std::make_unique<MotionProfile>();
  m_profile->m_steps.clear();

  float start = 0.0f;
  for (int row = 1; row <= MAX_PROFILE_STEPS; ++row) {
    // A row counts when its time box is shown; hidden rows are skipped.
    CWnd* timeBox = GetDlgItem(IDC_STEP_TIME + row);
    if (!timeBox || !(timeBox->GetStyle() & WS_VISIBLE)) continue;

    m_profile->InsertStep(-1);  // appends a default step and renumbers
    ProfileStep& step = m_profile->m_steps.back();
    for (const NumberColumn& column : kNumberColumns) {
      CString text;
      GetDlgItemText(column.base + row, text);
      step.*column.field = ParseNumber(text);
    }
    for (const CodeColumn& column : kCodeColumns) {
      CString text;  // empty for a list without a selection: a blank code
      GetDlgItemText(column.base + row, text);
      step.*column.field = InterpolationCode(text);
    }
    step.start = start;
    start += step.time;
  }
}

void CWynDlg::OnInsertStep(UINT id) {
  if (!m_profile || m_profile->m_steps.size() >= static_cast<size_t>(MAX_PROFILE_STEPS)) return;
  ReadProfileFromControls();
  // The new step follows the clicked row's step.
  const int position = static_cast<int>(id) - IDC_INSERT_STEP;
  if (position > static_cast<int>(m_profile->m_steps.size())) return;
  m_profile->InsertStep(position);
  ShowProfile();
}

void CWynDlg::OnDeleteStep(UINT id) {
  if (!m_profile || m_profile->m_steps.size() <= 1) return;
  ReadProfileFromControls();
  const int position = static_cast<int>(id) - (IDC_DELETE_STEP + 1);
  if (position >= 0 && position < static_cast<int>(m_profile->m_steps.size())) {
    m_profile->m_steps.erase(m_profile->m_steps.begin() + position);
    m_profile->RenumberSteps();
  }
  ShowProfile();
}

void CWynDlg::LoadProfile(const CString& path) {
  m_profile = std::make_unique<MotionProfile>(ToAnsi(path).c_str());  // unreadable: no steps
  ShowProfile();
  AfxGetApp()->WriteProfileString(kSettingsSection, L"ProfileFile", path);
}

void CWynDlg::SaveProfile(const CString& path) {
  ReadProfileFromControls();
  if (m_profile->WriteProfileFile(ToAnsi(path).c_str())) {
    AfxGetApp()->WriteProfileString(kSettingsSection, L"ProfileFile", path);
    UpdateTitle();
    MessageBox(L"Profile saved.");
  } else {
    MessageBox(L"Unable to save profile");
  }
}

void CWynDlg::UpdateTitle() {
  CString title(kWindowTitle);
  title += L" - ";
  title += CString(m_profile->GetPath().c_str());
  SetWindowText(title);
}

void CWynDlg::OnLoad() {
  CFileDialog dialog(TRUE, kFileDefaultExt, kFileInitialName, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     kFileFilter, this);
  if (dialog.DoModal() != IDOK) return;
  DisconnectController();
  LoadProfile(dialog.GetPathName());
  UpdateControls();
}

void CWynDlg::OnSave() {
  if (!m_profile) {
    OnSaveAs();
    return;
  }
  SaveProfile(CString(m_profile->GetPath().c_str()));
}

void CWynDlg::OnSaveAs() {
  CFileDialog dialog(FALSE, kFileDefaultExt, kFileInitialName,
                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
  if (dialog.DoModal() == IDOK) SaveProfile(dialog.GetPathName());
}
