// ClassLibrary.h: our own minimal class-library layer over Win32.
//
// It offers the names and signatures of the usual C++ class library for Windows
// (CWnd, CDialog, message maps, DDX, CString, CWinApp, ...) for exactly what this
// project's programs use, so their dialog code reads like ordinary class-library
// code. It is written by us from the public names and their documented behaviour;
// nothing here is copied. Everything runs on the UI thread that owns the windows;
// worker threads only post messages. Windows only (static library tavro_classlib).
//
// How it works, in short:
//  - A CWnd is attached to a window by SubclassWindow (DDX_Control does that for
//    dialog controls; a modal CDialog attaches itself in WM_INITDIALOG). From then on
//    the window's messages go through AfxWndProc -> WindowProc -> OnWndMsg, which
//    searches the message maps from the most derived class down to CCmdTarget, and
//    whatever no entry handles goes to the window's previous procedure (Default).
//  - Objects returned by GetDlgItem/FromHandle for windows that no CWnd owns are
//    temporary wrappers kept by the layer; do not delete or keep them.
//  - CDialog::OnInitDialog fills combo boxes from the template's initialisation data
//    (resource type 240 under the dialog's id, as the resource editor writes it) and
//    then runs UpdateData(FALSE). Templates may name the styled button class
//    "MFCButton"; it is registered before the first dialog (a plain push button).
//  - Message boxes go through the message-box seam (g_messageBox, PlatformSeams.h), so
//    a test can record texts instead of blocking on a box; the file dialogs go through
//    g_getOpenFileName and g_getSaveFileName. A box without a caption gets the
//    application name (the program file's name without a CWinApp).
//  - Users get -Werror=conditionally-supported: a CString passed to Format's "..."
//    does not compile (pass s.GetString()).
//  - A program with a CWinApp gets its entry point (wWinMain) from this library; it
//    must link with -municode -mwindows. Programs with their own wWinMain call
//    AfxWinInit instead and have no application object.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "PlatformSeams.h"
#include "WinHandles.h"

#include <cstdarg>
#include <cstddef>
#include <string>

// ---------------------------------------------------------------------------------
// Basics

#define afx_msg
#ifndef ASSERT
#define ASSERT(f) ((void)sizeof(!(f)))  // not evaluated, as in a release build
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif

#define ID_HELP 0xE146  // the class library's help command (57670)

#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01

// Positions of the selection iteration of CListCtrl (index + 1; null = end).
struct __POSITION {};
typedef __POSITION* POSITION;

class CObject;
class CCmdTarget;
class CWnd;
class CDataExchange;
class CWinApp;

// ---------------------------------------------------------------------------------
// CString: a wide string (std::wstring inside). CStringA: 8-bit text.
// Conversions between the two use the thread's ANSI code page (CP_THREAD_ACP).
// Never pass a CString itself to Format's "..."; pass (LPCTSTR)s or s.GetString().

class CStringA;

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) = default;
  CString(LPCWSTR text) : m_text(text ? text : L"") {}
  CString(LPCWSTR text, int length) : m_text(text, text ? length : 0) {}
  CString(const char* text);  // converted from 8-bit text
  CString(const CStringA& text);
  CString(wchar_t ch, int repeat = 1) : m_text(repeat > 0 ? repeat : 0, ch) {}
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) = default;
  CString& operator=(LPCWSTR text) {
    m_text = text ? text : L"";
    return *this;
  }
  CString& operator=(wchar_t ch) {
    m_text.assign(1, ch);
    return *this;
  }

  operator LPCWSTR() const { return m_text.c_str(); }
  LPCWSTR GetString() const { return m_text.c_str(); }
  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  wchar_t GetAt(int index) const { return m_text.at(static_cast<size_t>(index)); }
  wchar_t operator[](int index) const { return GetAt(index); }

  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  void AppendFormat(LPCWSTR format, ...);
  BOOL LoadString(UINT id);  // from AfxGetResourceHandle(); FALSE when absent

  int Compare(LPCWSTR other) const;        // ordinal
  int CompareNoCase(LPCWSTR other) const;  // as _wcsicmp

  CString& operator+=(const CString& text) {
    m_text += text.m_text;
    return *this;
  }
  CString& operator+=(LPCWSTR text) {
    if (text) m_text += text;
    return *this;
  }
  CString& operator+=(wchar_t ch) {
    m_text += ch;
    return *this;
  }

  // Direct access to the characters, as the class library offers it.
  LPWSTR GetBuffer(int minLength);  // at least minLength characters (+ terminator)
  LPWSTR GetBuffer() { return GetBuffer(0); }
  void ReleaseBuffer(int newLength = -1);  // -1: up to the first NUL

  const std::wstring& str() const { return m_text; }

 private:
  std::wstring m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCWSTR b);
CString operator+(LPCWSTR a, const CString& b);
CString operator+(const CString& a, wchar_t b);
inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
inline bool operator!=(LPCWSTR a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }

class CStringA {
 public:
  CStringA() = default;
  CStringA(const char* text) : m_text(text ? text : "") {}
  CStringA(LPCWSTR text);  // converted with CP_THREAD_ACP
  CStringA(const CString& text) : CStringA(text.GetString()) {}
  operator const char*() const { return m_text.c_str(); }
  const char* GetString() const { return m_text.c_str(); }
  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  const std::string& str() const { return m_text; }

 private:
  std::string m_text;
};

// ---------------------------------------------------------------------------------
// Small value types

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
};

// ---------------------------------------------------------------------------------
// Run-time class information: DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC / RUNTIME_CLASS.

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  const CRuntimeClass* m_pBaseClass;  // null for CObject
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)             \
 public:                                        \
  static const CRuntimeClass class##class_name; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                    \
  const CRuntimeClass class_name::class##class_name = {                                   \
      #class_name, static_cast<int>(sizeof(class_name)), RUNTIME_CLASS(base_class_name)}; \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  BOOL IsKindOf(const CRuntimeClass* cls) const;

 protected:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

// ---------------------------------------------------------------------------------
// Message maps.
//
// Each entry names a message (WM_COMMAND and WM_NOTIFY with a notification code and
// an id range) and a small generated function that calls the handler with the
// message's arguments. The macros below expand inside BEGIN_MESSAGE_MAP, where
// ThisClass names the class whose map it is.

typedef bool (*AFX_PMSG_CALL)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message; 0 ends the map
  UINT nCode;     // notification code for WM_COMMAND and WM_NOTIFY
  UINT nID;       // first control or command id
  UINT nLastID;   // last id of the range
  AFX_PMSG_CALL pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static_assert(sizeof(ThisClass) > 0, "");                                       \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  { 0, 0, 0, 0, nullptr }                                                                       \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

// The generated caller: T is the map's class, BODY uses t, wParam, lParam, result.
#define AFX_MSG_CALL_(BODY)                                                        \
  [](CCmdTarget* target_, WPARAM wParam, LPARAM lParam, LRESULT* result) -> bool { \
    ThisClass* t = static_cast<ThisClass*>(target_);                               \
    (void)t;                                                                       \
    (void)wParam;                                                                  \
    (void)lParam;                                                                  \
    (void)result;                                                                  \
    BODY;                                                                          \
    return true;                                                                   \
  }

// Commands and control notifications (WM_COMMAND). Handlers: void (), or void (UINT id)
// for the ranges.
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AFX_MSG_CALL_((t->*(memberFxn))())},
#define ON_CONTROL(code, id, memberFxn) \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AFX_MSG_CALL_((t->*(memberFxn))())},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast),   \
   AFX_MSG_CALL_((t->*(memberFxn))((UINT)LOWORD(wParam)))},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn)    \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), \
   AFX_MSG_CALL_((t->*(memberFxn))((UINT)LOWORD(wParam)))},

// Notifications (WM_NOTIFY). Handler: void (NMHDR* header, LRESULT* result).
#define ON_NOTIFY(code, id, memberFxn)              \
  {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), \
   AFX_MSG_CALL_((t->*(memberFxn))(reinterpret_cast<NMHDR*>(lParam), result))},

// Any message. Handler: LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  {(UINT)(message), 0, 0, 0, AFX_MSG_CALL_(*result = (t->*(memberFxn))(wParam, lParam))},

// Window messages with fixed handler names.
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, 0, AFX_MSG_CALL_(t->OnSysCommand((UINT)wParam, lParam))},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_MSG_CALL_(t->OnPaint())},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, 0, AFX_MSG_CALL_(*result = (LRESULT)t->OnQueryDragIcon())},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_MSG_CALL_(t->OnDestroy())},
#define ON_WM_ACTIVATE()                                                               \
  {WM_ACTIVATE, 0, 0, 0,                                                               \
   AFX_MSG_CALL_(t->OnActivate((UINT)LOWORD(wParam), CWnd::FromHandle((HWND)lParam), \
                               (BOOL)HIWORD(wParam)))},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_MSG_CALL_(t->OnTimer((UINT_PTR)wParam))},

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // Finds the entry for a message in this object's maps and calls it.
  bool DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

// ---------------------------------------------------------------------------------
// Message boxes, shown through g_messageBox.

// Owner: the main window's last active pop-up; caption: the application name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);

// ---------------------------------------------------------------------------------
// Windows

class CMenu {
 public:
  HMENU m_hMenu = nullptr;
  static CMenu* FromHandle(HMENU menu);  // a temporary wrapper
  BOOL AppendMenu(UINT flags, UINT_PTR idNewItem = 0, LPCWSTR newItem = nullptr);
  HMENU GetSafeHmenu() const { return m_hMenu; }
};

class CDC {
 public:
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC();
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd() = default;
  ~CWnd() override;  // destroys a window still attached

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }  // never call it through a null pointer
  operator HWND() const { return m_hWnd; }

  // The permanent object attached to a window, or else a temporary wrapper.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Attach routes the window's messages to this object (subclassing its procedure).
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // Window operations.
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  int GetDlgItemText(int id, CString& text) const;
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrW(m_hWnd, GWL_STYLE); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  HICON SetIcon(HICON icon, BOOL bigIcon);
  CMenu* GetSystemMenu(BOOL revert) const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  // Caption null: the application name. Owned by this window.
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

  // Dialog data exchange (members <-> controls): FALSE fills the controls.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // The owner of a modal window when none is given: the main window's last active
  // pop-up (null without a main window).
  static HWND GetSafeOwner_(HWND parent);

  // Message processing.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy() {}
  LRESULT Default();  // the current message to the previous window procedure

 protected:
  virtual void DoDataExchange(CDataExchange* pDX) {}

  // Base handlers for the messages of the map macros: the default processing.
  afx_msg void OnSysCommand(UINT id, LPARAM lParam) { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized) { Default(); }
  afx_msg void OnTimer(UINT_PTR id) { Default(); }

  DECLARE_MESSAGE_MAP()

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  void Attach_(HWND hWnd);
  void Detach_();
  WNDPROC m_pfnSuper = nullptr;  // the window's previous procedure
  MSG m_currentMsg = {};         // the message being handled, for Default()
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------
// Dialogs and data exchange

class CDataExchange {
 public:
  CDataExchange(CWnd* dlgWnd, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}
  BOOL m_bSaveAndValidate;  // TRUE: controls -> members
  CWnd* m_pDlgWnd;
  HWND PrepareCtrl(int id);  // the control's window (null when absent)
};

void DDX_Control(CDataExchange* pDX, int id, CWnd& control);  // subclasses once
void DDX_Text(CDataExchange* pDX, int id, CString& value);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Runs the dialog modally: IDOK, IDCANCEL, the value given to EndDialog, or -1
  // when the template is missing or the window cannot be created.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  // Called from WM_INITDIALOG: fills combo boxes from the template's
  // initialisation data, then UpdateData(FALSE). TRUE: the focus goes to the
  // first control.
  virtual BOOL OnInitDialog();

 protected:
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
  virtual void OnCancel();  // EndDialog(IDCANCEL)

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
};

class CDialogEx : public CDialog {
  DECLARE_DYNAMIC(CDialogEx)
 public:
  explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

 protected:
  DECLARE_MESSAGE_MAP()
};

// Combo-box initialisation data of a dialog template (resource type 240 with the
// dialog's id): each record adds one string to one combo box. Returns FALSE for
// malformed data (records read before the fault stay applied).
BOOL AfxExecuteDlgInit(HWND dialog, HINSTANCE instance, UINT templateId);

// ---------------------------------------------------------------------------------
// Controls (no data of their own: a temporary CWnd* may be cast to them)

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
  }
  HBITMAP GetBitmap() const {
    return (HBITMAP)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0);
  }
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  int GetCount() const { return (int)::SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0); }
  int GetCurSel() const { return (int)::SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0); }
  int SetCurSel(int index) { return (int)SendMessage(CB_SETCURSEL, index, 0); }
  int AddString(LPCWSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
  int GetLBTextLen(int index) const {
    return (int)::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, index, 0);
  }
  void GetLBText(int index, CString& text) const;  // empty for a bad index
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  int InsertColumn(int col, LPCWSTR heading, int format = LVCFMT_LEFT, int width = -1,
                   int subItem = -1);
  int InsertItem(int item, LPCWSTR text);
  BOOL SetItemText(int item, int subItem, LPCWSTR text);
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  int GetItemCount() const;
  int GetNextItem(int item, int flags) const;
  UINT GetSelectedCount() const;
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  DWORD SetExtendedStyle(DWORD exStyle);  // returns the previous styles
  DWORD GetExtendedStyle() const;
};

class CAnimateCtrl : public CWnd {
  DECLARE_DYNAMIC(CAnimateCtrl)
 public:
  BOOL Open(UINT resourceId);  // clip of type AVI from AfxGetResourceHandle()
  BOOL Play(UINT from, UINT to, UINT repeat);
  BOOL Stop();
  BOOL Close();
};

// The window class name of the styled button ("MFCButton") that dialog templates may
// name; registered before any dialog of the layer is created. It behaves and looks
// like a push button.
BOOL AfxRegisterStyledButtonClass();

// ---------------------------------------------------------------------------------
// File dialogs (GetOpenFileNameW / GetSaveFileNameW, explorer style)

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  // filter: "Name|pattern|Name|pattern||".
  CFileDialog(BOOL openFileDialog, LPCWSTR defExt = nullptr, LPCWSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
              CWnd* parentWnd = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
  INT_PTR DoModal() override;  // IDOK or IDCANCEL
  CString GetPathName() const { return CString(m_szFileName); }
  CString GetFileName() const;

  OPENFILENAMEW m_ofn;

 private:
  BOOL m_bOpenFileDialog;
  std::wstring m_defExt;
  std::wstring m_filter;  // with NULs in place of '|'
  wchar_t m_szFileName[MAX_PATH * 4];
};

// ---------------------------------------------------------------------------------
// The application object and the process-wide functions

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // Without a name the application name is the program file's name without its
  // extension.
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  LPCWSTR m_pszAppName = nullptr;
  LPCWSTR m_pszExeName = nullptr;
  LPCWSTR m_pszRegistryKey = nullptr;  // set by SetRegistryKey
  LPCWSTR m_pszProfileName = nullptr;  // the application key under the registry key
  HINSTANCE m_hInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CWnd* m_pMainWnd = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;

  // Start-up: registers for a restart when the restart flag is set; TRUE.
  virtual BOOL InitInstance();
  virtual int ExitInstance();  // the program's exit code (0)
  virtual int Run();           // message loop until WM_QUIT, then ExitInstance

  // The settings live under HKCU\Software\<registry key>\<application name>\<section>.
  void SetRegistryKey(LPCWSTR registryKey);
  CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
  // An unsigned value as the class library returns it; cast to int for signed ones.
  UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
  BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);  // null: delete
  BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);

  HICON LoadIcon(UINT resourceId) const;

  afx_msg void OnHelp() {}

  // Called by AfxWinInit: instance, command line and the names.
  void SetCurrentHandles(HINSTANCE instance, LPWSTR cmdLine, int cmdShow);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  UniqueKey OpenSectionKey(LPCWSTR section, bool create);
  CString m_appName, m_exeName, m_registryKey, m_profileName;
  int m_quitCode = 0;  // wParam of the WM_QUIT that ended Run
};

CWinApp* AfxGetApp();     // null without an application object
CWnd* AfxGetMainWnd();    // the application's m_pMainWnd, or null
LPCWSTR AfxGetAppName();  // the application name, or the program file's name
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

// Initialises the layer for this process (instance and resource handle, the
// application object's handles and names when there is one). TRUE on success.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow);

// The program entry of an application object: AfxWinInit, InitInstance, and then
// ExitInstance when InitInstance returns FALSE, or else Run.
int AfxWinMain(HINSTANCE instance, HINSTANCE prevInstance, LPWSTR cmdLine, int cmdShow);
