// EthernetBrowseTask: the discovery worker. It broadcasts discover requests for one
// controller model at a time (alternating VXC-B, VXC-A), asks every controller it
// found for its identity and IP settings, and posts each new or changed record and
// each vanished controller to the registered windows.
//
// Owned by the device list of the "Select Controller" dialog (constructed and
// destroyed on the UI thread); every browse step runs on the task's own thread.
// Posted objects belong to the receiving window, which deletes them:
//   WM_DEVICE_UPDATED  lParam = new EthernetDevice (delete)
//   WM_DEVICE_REMOVED  lParam = new uint8_t[6], the controller's MAC (delete[])
#pragma once

#include <winsock2.h>

#include "DiscoveryProtocol.h"
#include "Thread.h"
#include "WinHandles.h"

#include <cstdint>
#include <vector>

constexpr UINT WM_DEVICE_UPDATED = WM_USER + 3;
constexpr UINT WM_DEVICE_REMOVED = WM_USER + 4;

// Link type of the most recent discover broadcast of the process (3 at first, so the
// first broadcast asks for 4). Not locked: only one task runs at a time.
extern int32_t g_discoveryLinkType;

class EthernetBrowseTask : public CTaskThread {
 public:
  EthernetBrowseTask();
  ~EthernetBrowseTask() override;

  int32_t Tick() override;

 protected:
  void BrowseStep();
  void SendDiscovery();
  bool QueryDevice(size_t index);  // index into m_devices; false: removed
  void AddDevice(int32_t linkType, const MacAddress& mac);
  bool OpenSocket();
  bool ReceivePacket(uint8_t* buffer, uint32_t timeoutMs, size_t* size, uint32_t* senderIp);

  uint32_t m_position = 0;  // 0: next step broadcasts; k: next step queries record k
  uint16_t m_sequence = 0;  // of the next request; wraps
  UniqueSocket m_socket;
  MacAddress m_localMac = BROADCAST_MAC;
  std::vector<EthernetDevice> m_devices;  // in the order first found
  bool m_winsockStarted = false;          // one WSACleanup per granted WSAStartup

 private:
  void DrainSocket();
  bool SendRequest(const std::vector<uint8_t>& request);
  void PostUpdated(const EthernetDevice& record);
  void PostRemoved(const MacAddress& mac);
};
