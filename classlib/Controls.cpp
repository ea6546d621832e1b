// The control classes of our class-library layer (ClassLibrary.h): thin wrappers that
// send the controls' own messages. UI thread.
#include "ClassLibrary.h"

// Wraps the common controls by turning each call into one or more window messages to m_hWnd; the
// objects hold no state, so the control itself is the only store. Parameter structures live on the
// stack, which works because sending returns only after the control has handled the message. Const
// methods call ::SendMessageW directly, as CWnd::SendMessage is not const. List rows are addressed
// by index, so an index or POSITION kept by a caller goes stale when rows are inserted, deleted or
// sorted.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)

void CComboBox::GetLBText(int index, CString& text) const {
  int length = GetLBTextLen(index);
  if (length == CB_ERR) {
    text.Empty();
    return;
  }
  ::SendMessageW(m_hWnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.GetBuffer(length)));
  // Cuts at the terminator the control wrote, which also removes the tail of a longer previous
  // value, since GetBuffer never shrinks.
  text.ReleaseBuffer();
}

// ---------------------------------------------------------------------------------
// CListCtrl

int CListCtrl::InsertColumn(int col, LPCWSTR heading, int format, int width, int subItem) {
  LVCOLUMNW column = {};
  // The control reads only the fields named in the mask, so a width or subitem left at -1 is not
  // passed on at all.
  column.mask = LVCF_FMT | LVCF_TEXT;
  column.fmt = format;
  column.pszText = const_cast<LPWSTR>(heading);
  if (width != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = width;
  }
  if (subItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = subItem;
  }
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, col, reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int item, LPCWSTR text) {
  LVITEMW row = {};
  row.mask = LVIF_TEXT;
  row.iItem = item;
  row.pszText = const_cast<LPWSTR>(text);
  // Use the returned index for later calls on the row: a sorting list may place it elsewhere than
  // asked. -1 means failure.
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
  LVITEMW row = {};
  row.iSubItem = subItem;
  row.pszText = const_cast<LPWSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&row)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  CString text;
  // The control truncates silently, so a completely filled buffer is taken as a cut and the read
  // repeats at twice the size. With 300 characters the first pass copies 255, which is not below
  // 255; the second, with 512, copies 300 and ends the loop. A failed read copies 0 and gives
  // empty text.
  for (int size = 256;; size *= 2) {
    LVITEMW row = {};
    row.iSubItem = subItem;
    row.cchTextMax = size;
    row.pszText = text.GetBuffer(size);
    int copied = static_cast<int>(
        ::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&row)));
    if (copied < size - 1) break;  // it fitted
  }
  text.ReleaseBuffer();
  return text;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMW row = {};
  row.mask = LVIF_PARAM;
  row.iItem = item;
  row.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&row)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMW row = {};
  row.mask = LVIF_PARAM;
  row.iItem = item;
  // Failure returns 0, which a caller cannot tell from a stored 0.
  if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row))) return 0;
  return static_cast<DWORD_PTR>(row.lParam);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW row = {};
  // Only bits set in mask change: state 0 with mask LVIS_SELECTED deselects the row and leaves its
  // focus alone.
  row.state = state;
  row.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&row)));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  return static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETITEMSTATE, item, mask));
}

int CListCtrl::GetItemCount() const {
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

int CListCtrl::GetNextItem(int item, int flags) const {
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, item, MAKELPARAM(flags, 0)));
}

UINT CListCtrl::GetSelectedCount() const {
  return static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

// A position is the row index + 1, so the end (no further selected row) is null.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // Searching from -1 includes row 0, and a result of -1 for no selection becomes null.
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(GetNextItem(-1, LVNI_SELECTED) + 1));
}

// Returns the row pos stands for and moves pos to the next selected one. With rows 2 and 5
// selected, pos runs 3, 6, null while the calls return 2 and 5. Test pos for null first: a null
// one returns -1 and restarts at the first selected row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int row = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
  pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(GetNextItem(row, LVNI_SELECTED) + 1));
  return row;
}

BOOL CListCtrl::DeleteItem(int item) {
  // Later rows move up by one, so delete several from the highest index down.
  return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, item, 0));
}

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  // A zero mask in wParam replaces the whole set of extended styles; to add one, combine it with
  // GetExtendedStyle() first.
  return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
}

DWORD CListCtrl::GetExtendedStyle() const {
  return static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

// ---------------------------------------------------------------------------------
// CAnimateCtrl

BOOL CAnimateCtrl::Open(UINT resourceId) {
  return static_cast<BOOL>(SendMessage(ACM_OPENW, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                                       reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(resourceId))));
}

BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  // Both frame numbers are packed into 16 bits each, so (UINT)-1 for to arrives as 0xFFFF, which
  // the control takes as the last frame.
  return static_cast<BOOL>(SendMessage(ACM_PLAY, repeat, MAKELPARAM(from, to)));
}

BOOL CAnimateCtrl::Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }

// Opening a null clip is how the control unloads the current one.
BOOL CAnimateCtrl::Close() { return static_cast<BOOL>(SendMessage(ACM_OPENW, 0, 0)); }
