// ControllerSelDlg: the modal "Select Controller" dialog of both programs. It lists
// the controllers found on the local network beside a search animation and returns
// the confirmed row's IP address text and link type in m_address and m_linkType.
//
// Callers construct it as a local object on the UI thread, run DoModal and read the
// two members on IDOK. The discovery task (inside m_deviceList) exists exactly as long
// as the object: its thread and socket are made by the constructor and ended by the
// destructor. The template and clip ids are the linking program's
// (g_SelectionDialogIds, SelectionDialogIds.h).
#pragma once

#include "EthernetDeviceList.h"

#include "ClassLibrary.h"

#include <cstdint>

class ControllerSelDlg : public CDialogEx {
  DECLARE_DYNAMIC(ControllerSelDlg)
 public:
  // The owner is disabled while the dialog runs; without one the class library picks
  // the program's main window.
  explicit ControllerSelDlg(CWnd* pParent = nullptr);
  ~ControllerSelDlg() override;

  CString m_address;                 // "IP Address" text of the confirmed row; empty at first
  int32_t m_linkType = 0;            // LinkType of the confirmed row; 0 at first
  CEthernetDeviceList m_deviceList;  // control 1000
  CAnimateCtrl m_searchAnimation;    // control 1001

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void ReadSelection();  // the first selected row into m_address and m_linkType

  afx_msg void OnOkClicked();
  afx_msg void OnDeviceDblClk(NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()
};
