// CDialog, dialog data exchange, the combo-box initialisation data of a template and
// the styled button class of our class-library layer (ClassLibrary.h). UI thread.
//
// A modal dialog is run by the platform's own modal loop (DialogBoxIndirectParamW);
// in WM_INITDIALOG the object attaches itself to the window, so every later message
// goes through the object's message map before the platform's dialog procedure.
#include "ClassLibrary.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

namespace {

void InitControlClasses() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  AfxRegisterStyledButtonClass();
  done = true;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

INT_PTR CDialog::DoModal() {
  HINSTANCE instance = AfxGetResourceHandle();
  HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(m_nIDTemplate), RT_DIALOG);
  HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
  auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(loaded ? LockResource(loaded) : nullptr);
  if (!dialogTemplate) return -1;

  InitControlClasses();
  HWND owner = GetSafeOwner_(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
  return DialogBoxIndirectParamW(instance, dialogTemplate, owner, &CDialog::DialogProc,
                                 reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;  // the object's map has seen it already
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  if (!dialog->SubclassWindow(hWnd)) return TRUE;
  return dialog->OnInitDialog();
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  AfxExecuteDlgInit(m_hWnd, AfxGetResourceHandle(), m_nIDTemplate);
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// ---------------------------------------------------------------------------------
// Data exchange

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

HWND CDataExchange::PrepareCtrl(int id) { return ::GetDlgItem(m_pDlgWnd->m_hWnd, id); }

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (control.m_hWnd) return;  // attached by an earlier exchange
  HWND item = pDX->PrepareCtrl(id);
  if (item) control.SubclassWindow(item);
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  HWND item = pDX->PrepareCtrl(id);
  if (!item) return;
  CString shown;
  CWnd::FromHandle(item)->GetWindowText(shown);
  if (pDX->m_bSaveAndValidate) {
    value = shown;
  } else if (shown != value) {
    // Only a changed text is set, so an unchanged box keeps its caret and selection.
    ::SetWindowTextW(item, value);
  }
}

// ---------------------------------------------------------------------------------
// Initialisation data: records of WORD control id, WORD message, DWORD length and
// `length` bytes of data, up to a WORD 0. Message 0x403 (CB_ADDSTRING in the 16-bit
// numbering the data keeps) adds the 8-bit text of its data to a combo box.

namespace {

constexpr WORD kDlgInitType = 240;
constexpr WORD kDlgInitComboAddString = 0x403;

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD ReadDword(const BYTE* p) {
  return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24));
}

}  // namespace

BOOL AfxExecuteDlgInit(HWND dialog, HINSTANCE instance, UINT templateId) {
  HRSRC resource =
      FindResourceW(instance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(kDlgInitType));
  if (!resource) return TRUE;  // nothing to do
  HGLOBAL loaded = LoadResource(instance, resource);
  const BYTE* data = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  size_t size = SizeofResource(instance, resource);
  if (!data) return FALSE;

  size_t pos = 0;
  while (pos + 2 <= size) {
    WORD control = ReadWord(data + pos);
    if (control == 0) return TRUE;
    if (size - pos < 8) return FALSE;
    WORD message = ReadWord(data + pos + 2);
    DWORD length = ReadDword(data + pos + 4);
    pos += 8;
    if (length > size - pos) return FALSE;
    if (message == kDlgInitComboAddString) {
      const char* text = reinterpret_cast<const char*>(data + pos);
      int count = static_cast<int>(strnlen(text, length));  // up to the terminator
      CString item(CStringA(std::string(text, count).c_str()));
      SendDlgItemMessageW(dialog, control, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(item.GetString()));
    }
    pos += length;
  }
  return FALSE;  // no terminating 0
}

// ---------------------------------------------------------------------------------
// The styled button: a push button under the class name that templates use.

BOOL AfxRegisterStyledButtonClass() {
  WNDCLASSEXW cls = {};
  cls.cbSize = sizeof(cls);
  if (GetClassInfoExW(AfxGetInstanceHandle(), L"MFCButton", &cls)) return TRUE;
  if (!GetClassInfoExW(nullptr, L"Button", &cls)) return FALSE;
  cls.cbSize = sizeof(cls);
  cls.hInstance = AfxGetInstanceHandle();
  cls.lpszClassName = L"MFCButton";
  cls.style |= CS_GLOBALCLASS;
  return RegisterClassExW(&cls) != 0;
}
