// CEthernetDeviceList: see EthernetDeviceList.h. UI thread only; the discovery thread
// reaches the list through posted messages whose objects the handlers take over.
#include "EthernetDeviceList.h"

#include <memory>

IMPLEMENT_DYNAMIC(CEthernetDeviceList, CListCtrl)

BEGIN_MESSAGE_MAP(CEthernetDeviceList, CListCtrl)
  ON_MESSAGE(WM_DEVICE_UPDATED, &CEthernetDeviceList::OnDeviceUpdated)
  ON_MESSAGE(WM_DEVICE_REMOVED, &CEthernetDeviceList::OnDeviceRemoved)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

enum Column { COLUMN_PART_NUMBER, COLUMN_NAME, COLUMN_ADDRESS, COLUMN_MAC };

struct ColumnSpec {
  const wchar_t* heading;
  int percent;  // of the client width
};

const ColumnSpec kColumns[] = {
    {L"Part Number", 30},
    {L"Controller Name", 20},
    {L"IP Address", 20},
    {L"Ethernet (MAC) Address", 30},
};

}  // namespace

CEthernetDeviceList::CEthernetDeviceList() = default;

// m_rowDevices goes first, then m_browseTask (its thread is stopped and waited for).
CEthernetDeviceList::~CEthernetDeviceList() = default;

CString CEthernetDeviceList::FormatAddress(uint32_t address) {
  CString text;
  text.Format(L"%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
              address & 0xFF);
  return text;
}

CString CEthernetDeviceList::FormatMac(const MacAddress& mac) {
  CString text;
  text.Format(L"%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

void CEthernetDeviceList::Initialize() {
  SetUpColumns();
  m_browseTask.AddListener(m_hWnd);
  m_browseTask.Start();
}

void CEthernetDeviceList::SetUpColumns() {
  ModifyStyle(0, LVS_SINGLESEL);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect client;
  GetClientRect(&client);
  int column = 0;
  for (const ColumnSpec& spec : kColumns)
    InsertColumn(column++, spec.heading, LVCFMT_LEFT, client.Width() * spec.percent / 100);
}

int CEthernetDeviceList::FindRow(int32_t key) {
  int rows = GetItemCount();
  for (int row = 0; row < rows; ++row)
    if (static_cast<int32_t>(GetItemData(row)) == key) return row;
  return -1;
}

LRESULT CEthernetDeviceList::OnDeviceUpdated(WPARAM, LPARAM lParam) {
  std::unique_ptr<EthernetDevice> record(reinterpret_cast<EthernetDevice*>(lParam));
  if (!record) return 1;
  CString address = FormatAddress(record->ipAddress);
  CString mac = FormatMac(record->mac);

  auto known = m_rowDevices.begin();
  while (known != m_rowDevices.end() && known->second.mac != record->mac) ++known;

  if (known != m_rowDevices.end()) {
    int row = FindRow(known->first);
    int selected = GetNextItem(-1, LVNI_SELECTED);
    SetItemText(row, COLUMN_PART_NUMBER, record->partNumber.c_str());
    SetItemText(row, COLUMN_NAME, record->controllerName.c_str());
    SetItemText(row, COLUMN_ADDRESS, address);
    SetItemText(row, COLUMN_MAC, mac);
    known->second = *record;
    // Selecting the row again keeps it selected with its new texts. (Row -1 would
    // address every row, so a missing row is left alone.)
    if (row >= 0 && row == selected) {
      SetItemState(row, 0, LVIS_SELECTED);
      SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    return 1;
  }

  int32_t key = 0;
  while (m_rowDevices.count(key)) ++key;
  m_rowDevices[key] = *record;
  int row = InsertItem(GetItemCount(), record->partNumber.c_str());
  SetItemText(row, COLUMN_NAME, record->controllerName.c_str());
  SetItemText(row, COLUMN_ADDRESS, address);
  SetItemText(row, COLUMN_MAC, mac);
  SetItemData(row, static_cast<DWORD_PTR>(key));
  return 1;
}

LRESULT CEthernetDeviceList::OnDeviceRemoved(WPARAM, LPARAM lParam) {
  std::unique_ptr<uint8_t[]> bytes(reinterpret_cast<uint8_t*>(lParam));
  if (!bytes) return 1;
  MacAddress mac;
  std::copy(bytes.get(), bytes.get() + mac.size(), mac.begin());
  for (auto entry = m_rowDevices.begin(); entry != m_rowDevices.end(); ++entry) {
    if (entry->second.mac != mac) continue;
    int row = FindRow(entry->first);
    if (row >= 0) DeleteItem(row);
    m_rowDevices.erase(entry);
    break;
  }
  return 1;
}

void CEthernetDeviceList::OnDestroy() {
  m_browseTask.RemoveListener(m_hWnd);
  // No post reaches the window from now on; the objects of the posts still queued
  // would be dropped with the window, so they are freed here.
  MSG msg;
  while (PeekMessageW(&msg, m_hWnd, WM_DEVICE_UPDATED, WM_DEVICE_REMOVED, PM_REMOVE)) {
    if (msg.message == WM_DEVICE_UPDATED)
      delete reinterpret_cast<EthernetDevice*>(msg.lParam);
    else
      delete[] reinterpret_cast<uint8_t*>(msg.lParam);
  }
  CListCtrl::OnDestroy();
}

bool CEthernetDeviceList::GetDevice(int row, EthernetDevice& device) {
  if (row < 0 || row >= GetItemCount()) return false;
  auto entry = m_rowDevices.find(static_cast<int32_t>(GetItemData(row)));
  if (entry == m_rowDevices.end()) return false;
  device = entry->second;
  return true;
}
