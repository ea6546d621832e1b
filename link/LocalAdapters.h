// Local IPv4 network adapters: the list the IP Helper tables give (GetLocalAdapters)
// and the choice of the adapter whose Ethernet address the discovery task uses as
// its own (SelectLocalAdapter). Called by the discovery task's constructor on the
// UI thread; nothing is cached between calls.
#pragma once

#include "DiscoveryProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

struct LocalAdapter {
  bool bestForBroadcast = false;  // the routing's interface for 255.255.255.255
  uint32_t interfaceIndex = 0;
  int32_t type = -1;  // IANA ifType; 24 is the software loopback
  std::wstring description = L"<unknown>";
  int32_t hasIPv4 = 0;      // 32-bit boolean: a non-zero IPv4 address was found
  uint32_t ipAddress = 0;   // host order
  uint32_t subnetMask = 0;  // host order
  MacAddress mac = {};      // all zero without a 6-byte physical address
  int32_t operStatus = -1;
  uint32_t metric = 0xFFFFFFFF;  // none known
};

constexpr int32_t ADAPTER_TYPE_LOOPBACK = 24;
constexpr uint32_t ADAPTER_NO_METRIC = 0xFFFFFFFF;

// Every interface with a non-zero IPv4 address that is not a loopback, in ascending
// interface index; possibly empty. Windows build only.
std::vector<LocalAdapter> GetLocalAdapters();

// The adapter to take: the first one flagged for broadcast; else the first with the
// smallest metric; else (no metric known) the first. Null for an empty list.
const LocalAdapter* ChooseLocalAdapter(const std::vector<LocalAdapter>& adapters);

// localMac := the chosen adapter's MAC; unchanged when there is no adapter.
// Windows build only.
void SelectLocalAdapter(MacAddress& localMac);
