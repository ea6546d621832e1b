// CFileDialog of our class-library layer (ClassLibrary.h): the platform's open and
// save dialogs (explorer style), run modally on the UI thread.
#include "ClassLibrary.h"

#include <cwchar>

// Fills the platform's file dialog structure in the constructor; DoModal then passes it to the
// open or save call and turns the answer into IDOK or IDCANCEL. The structure points into this
// object's own strings and name buffer, so these must stay unchanged while it is in use.
IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defExt, LPCWSTR fileName, DWORD flags,
                         LPCWSTR filter, CWnd* parentWnd, DWORD size, BOOL vistaStyle)
    : CDialog(0, parentWnd), m_ofn(), m_bOpenFileDialog(openFileDialog), m_szFileName() {
  if (defExt) m_defExt = defExt;
  if (filter) {
    m_filter = filter;
    // Turns "Text|*.txt||" into NUL-separated pairs closed by an empty string, the form
    // lpstrFilter needs.
    for (wchar_t& ch : m_filter)
      if (ch == L'|') ch = L'\0';
  }
  if (fileName) wcsncpy(m_szFileName, fileName, _countof(m_szFileName) - 1);

  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.hInstance = AfxGetInstanceHandle();
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = _countof(m_szFileName);
  m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  m_ofn.Flags = flags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = GetSafeOwner_(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
  BOOL chosen = m_bOpenFileDialog ? g_getOpenFileName(&m_ofn) : g_getSaveFileName(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
  size_t offset = m_ofn.nFileOffset;
  return offset < wcslen(m_szFileName) ? CString(m_szFileName + offset) : CString(m_szFileName);
}
