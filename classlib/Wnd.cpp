// CObject, CCmdTarget and CWnd of our class-library layer (ClassLibrary.h): run-time
// class information, message-map dispatch, the window procedure that routes an
// attached window's messages to its object, and the handle maps. UI thread only;
// the maps are guarded so that a second UI thread (a test) does no harm.
#include "ClassLibrary.h"

#include <map>
#include <memory>
#include <mutex>

// ---------------------------------------------------------------------------------
// Run-time classes

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
    if (cls == base) return TRUE;
  return FALSE;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

// ---------------------------------------------------------------------------------
// Message maps

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

namespace {

bool EntryMatches(const AFX_MSGMAP_ENTRY& entry, UINT message, WPARAM wParam, LPARAM lParam) {
  if (entry.nMessage != message) return false;
  if (message == WM_COMMAND) {
    UINT id = LOWORD(wParam);
    return entry.nCode == HIWORD(wParam) && id >= entry.nID && id <= entry.nLastID;
  }
  if (message == WM_NOTIFY) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    return header && entry.nCode == header->code && header->idFrom >= entry.nID &&
           header->idFrom <= entry.nLastID;
  }
  return true;
}

}  // namespace

bool CCmdTarget::DispatchMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
      if (EntryMatches(*entry, message, wParam, lParam))
        return entry->pfn(this, wParam, lParam, result);
    }
  }
  return false;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------
// Handle maps: the permanent objects (attached by SubclassWindow) and the temporary
// wrappers handed out for windows and menus that no object owns. A temporary wrapper
// carries only its handle, so it is kept and reused for that handle; wrappers of
// windows that are gone are swept when the map grows.

namespace {

std::mutex g_mapLock;
std::map<HWND, CWnd*> g_permanentWindows;
std::map<HWND, std::unique_ptr<CWnd>> g_temporaryWindows;
std::map<HMENU, std::unique_ptr<CMenu>> g_temporaryMenus;

constexpr size_t kSweepThreshold = 1024;

void SweepTemporaryWindows() {
  // Called with g_mapLock held: the wrapper's handle is cleared first, so that its
  // destructor does not look itself up.
  for (auto it = g_temporaryWindows.begin(); it != g_temporaryWindows.end();) {
    if (IsWindow(it->first)) {
      ++it;
    } else {
      it->second->m_hWnd = nullptr;
      it = g_temporaryWindows.erase(it);
    }
  }
}

}  // namespace

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_permanentWindows.find(hWnd);
  return it == g_permanentWindows.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto permanent = g_permanentWindows.find(hWnd);
  if (permanent != g_permanentWindows.end()) return permanent->second;
  auto temporary = g_temporaryWindows.find(hWnd);
  if (temporary != g_temporaryWindows.end()) return temporary->second.get();
  if (g_temporaryWindows.size() >= kSweepThreshold) SweepTemporaryWindows();
  CWnd* wnd = new CWnd;
  wnd->m_hWnd = hWnd;
  g_temporaryWindows[hWnd].reset(wnd);
  return wnd;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto& temporary = g_temporaryMenus[menu];
  if (!temporary) {
    temporary.reset(new CMenu);
    temporary->m_hMenu = menu;
  }
  return temporary.get();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  return ::AppendMenuW(m_hMenu, flags, idNewItem, newItem);
}

void CWnd::Attach_(HWND hWnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  m_hWnd = hWnd;
  g_permanentWindows[hWnd] = this;
}

void CWnd::Detach_() {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = g_permanentWindows.find(m_hWnd);
  if (it != g_permanentWindows.end() && it->second == this) g_permanentWindows.erase(it);
  m_hWnd = nullptr;
}

// ---------------------------------------------------------------------------------
// Attaching and the window procedure

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!hWnd || m_hWnd || !IsWindow(hWnd) || FromHandlePermanent(hWnd)) return FALSE;
  Attach_(hWnd);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  HWND hWnd = m_hWnd;
  if (!hWnd) return nullptr;
  if (m_pfnSuper &&
      GetWindowLongPtrW(hWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc))
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Detach_();
  return hWnd;
}

CWnd::~CWnd() {
  // A window that outlives its object is destroyed with it, as the class library does.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
  if (m_hWnd) UnsubclassWindow();
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (!wnd) return ::DefWindowProcW(hWnd, message, wParam, lParam);

  MSG previous = wnd->m_currentMsg;
  wnd->m_currentMsg = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
  LRESULT result = wnd->WindowProc(message, wParam, lParam);
  wnd->m_currentMsg = previous;

  if (message == WM_NCDESTROY) {
    // The window is gone: give back its procedure, forget the handle, and let the
    // object know (it may delete itself there).
    wnd->UnsubclassWindow();
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return DispatchMessageMap(message, wParam, lParam, result) ? TRUE : FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

// ---------------------------------------------------------------------------------
// Window operations

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) {
    text.Empty();
    return 0;
  }
  CWnd* wnd = FromHandle(item);
  wnd->GetWindowText(text);
  return text.GetLength();
}

void CWnd::GetWindowText(CString& text) const {
  int length = ::GetWindowTextLengthW(m_hWnd);
  ::GetWindowTextW(m_hWnd, text.GetBuffer(length), length + 1);
  text.ReleaseBuffer();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetStyle();
  DWORD newStyle = (style & ~remove) | add;
  if (style == newStyle) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}

HWND CWnd::GetSafeOwner_(HWND parent) {
  HWND owner = parent;
  if (!owner) owner = AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr;
  // A pop-up cannot be owned by a child window.
  while (owner && (GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  if (!parent && owner) owner = ::GetLastActivePopup(owner);
  return owner;
}

// ---------------------------------------------------------------------------------
// Message boxes and painting

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  return g_messageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT helpId) {
  // Without an icon of its own a box gets the one that fits its buttons.
  if ((type & MB_ICONMASK) == 0) {
    switch (type & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
      case MB_YESNO:
      case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
      default: break;
    }
  }
  return g_messageBox(CWnd::GetSafeOwner_(nullptr), text, AfxGetAppName(), type);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
