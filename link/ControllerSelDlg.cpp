// ControllerSelDlg: see ControllerSelDlg.h. UI thread, inside DoModal's modal loop.
// The template and clip ids are the linking program's (SelectionDialogIds.h).
#include "ControllerSelDlg.h"

#include "SelectionDialogIds.h"

namespace {

constexpr int kDeviceListId = 1000;       // IDC_DEVICE_LIST
constexpr int kSearchAnimationId = 1001;  // IDC_SEARCH_ANIMATION
constexpr int kAddressColumn = 2;         // "IP Address"

}  // namespace

IMPLEMENT_DYNAMIC(ControllerSelDlg, CDialogEx)

BEGIN_MESSAGE_MAP(ControllerSelDlg, CDialogEx)
  ON_BN_CLICKED(IDOK, &ControllerSelDlg::OnOkClicked)
  ON_NOTIFY(NM_DBLCLK, kDeviceListId, &ControllerSelDlg::OnDeviceDblClk)
END_MESSAGE_MAP()

// The owner, or without one the window that the class library picks when it runs.
ControllerSelDlg::ControllerSelDlg(CWnd* pParent)
    : CDialogEx(g_SelectionDialogIds.dialogTemplate, pParent) {}

// The animation, then the list (its task's thread is stopped and waited for), then
// the address and the base part.
ControllerSelDlg::~ControllerSelDlg() = default;

void ControllerSelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, kDeviceListId, m_deviceList);
  DDX_Control(pDX, kSearchAnimationId, m_searchAnimation);
}

BOOL ControllerSelDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  m_deviceList.Initialize();
  // The control plays the clip in a loop as soon as it is open; a clip that cannot
  // be opened leaves the area empty.
  m_searchAnimation.Open(g_SelectionDialogIds.searchClip);
  return TRUE;
}

void ControllerSelDlg::ReadSelection() {
  POSITION position = m_deviceList.GetFirstSelectedItemPosition();
  if (!position) return;
  int row = m_deviceList.GetNextSelectedItem(position);
  EthernetDevice record;
  m_deviceList.GetDevice(row, record);  // a row without a record gives link type 0
  m_linkType = record.linkType;
  m_address = m_deviceList.GetItemText(row, kAddressColumn);
}

void ControllerSelDlg::OnOkClicked() {
  ReadSelection();
  CDialogEx::OnOK();
}

void ControllerSelDlg::OnDeviceDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* activate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
  if (activate->iItem >= 0 && activate->iItem < m_deviceList.GetItemCount()) {
    ReadSelection();
    OnOK();
  }
  *pResult = 0;
}
