// CEthernetDeviceList: the report list of the "Select Controller" dialog, one row per
// controller found on the local network. It owns the discovery task: the task posts
// each new or changed record (WM_DEVICE_UPDATED) and each vanished controller
// (WM_DEVICE_REMOVED) to the list's window, and the list turns them into rows.
//
// Owned by ControllerSelDlg (a member); everything here runs on the UI thread. Each
// row stores its key (the smallest non-negative integer free at its creation) as
// its item data; m_rowDevices maps the key to the record shown.
#pragma once

#include "EthernetBrowseTask.h"

#include "ClassLibrary.h"

#include <cstdint>
#include <map>

class CEthernetDeviceList : public CListCtrl {
  DECLARE_DYNAMIC(CEthernetDeviceList)
 public:
  CEthernetDeviceList();  // constructs the task: thread suspended, socket open
  ~CEthernetDeviceList() override;

  // Once the window is bound: styles, the four columns, then the list's window as the
  // task's listener, and the task's start (browsing begins).
  void Initialize();

  // The record of a row; false for a row that does not exist or has no record.
  bool GetDevice(int row, EthernetDevice& device);

  // The column texts of a record's address and MAC.
  static CString FormatAddress(uint32_t address);
  static CString FormatMac(const MacAddress& mac);

 protected:
  void SetUpColumns();       // the styles and columns of Initialize
  int FindRow(int32_t key);  // the first row whose item data is key, or -1

  afx_msg LRESULT OnDeviceUpdated(WPARAM wParam, LPARAM lParam);  // takes the record
  afx_msg LRESULT OnDeviceRemoved(WPARAM wParam, LPARAM lParam);  // takes the MAC
  afx_msg void OnDestroy();

  EthernetBrowseTask m_browseTask;
  std::map<int32_t, EthernetDevice> m_rowDevices;

  DECLARE_MESSAGE_MAP()
};
