// GetLocalAdapters and SelectLocalAdapter over the IP Helper tables (Windows build).
// Every failing call makes its step contribute nothing; nothing is reported.
#include "LocalAdapters.h"

// winsock2.h before windows.h, as iphlpapi.h requires.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include "WinHandles.h"

#include <map>
#include <memory>
#include <new>

namespace {

// The buffer rule of every table: the first size, then at most once the size the
// call asked for; only a final NO_ERROR counts. Null on failure.
template <typename Call>
std::unique_ptr<uint8_t[]> ReadTable(ULONG firstSize, Call call) {
  ULONG size = firstSize;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) return nullptr;
  DWORD result = call(buffer.get(), &size);
  if (result == ERROR_INSUFFICIENT_BUFFER) {
    buffer.reset(new (std::nothrow) uint8_t[size]);
    if (!buffer) return nullptr;
    result = call(buffer.get(), &size);
  }
  if (result != NO_ERROR) return nullptr;
  return buffer;
}

using AdapterMap = std::map<uint32_t, LocalAdapter>;

void ReadInterfaces(AdapterMap& adapters) {
  auto buffer = ReadTable(864, [](uint8_t* table, ULONG* size) {
    return GetIfTable(reinterpret_cast<MIB_IFTABLE*>(table), size, FALSE);
  });
  if (!buffer) return;
  const MIB_IFTABLE* table = reinterpret_cast<const MIB_IFTABLE*>(buffer.get());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IFROW& row = table->table[i];
    LocalAdapter& adapter = adapters[row.dwIndex];
    adapter = LocalAdapter();
    adapter.interfaceIndex = row.dwIndex;
    if (row.dwPhysAddrLen == 6) std::copy(row.bPhysAddr, row.bPhysAddr + 6, adapter.mac.begin());
    adapter.type = static_cast<int32_t>(row.dwType);
    if (row.dwDescrLen != 0) {
      // The length comes from the table; never read past the row's own array.
      size_t length = row.dwDescrLen < sizeof row.bDescr ? row.dwDescrLen : sizeof row.bDescr;
      std::wstring text = DecodeAnsiText(row.bDescr, length);
      size_t nul = text.find(L'\0');
      if (nul != std::wstring::npos) text.resize(nul);
      adapter.description = text;
    }
    adapter.operStatus = static_cast<int32_t>(row.dwOperStatus);
  }
}

void ReadAddresses(AdapterMap& adapters) {
  auto buffer = ReadTable(28, [](uint8_t* table, ULONG* size) {
    return GetIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(table), size, FALSE);
  });
  if (!buffer) return;
  const MIB_IPADDRTABLE* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.get());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IPADDRROW& row = table->table[i];
    auto entry = adapters.find(row.dwIndex);
    if (entry == adapters.end()) continue;
    LocalAdapter& adapter = entry->second;
    adapter.ipAddress = ntohl(row.dwAddr);
    if (adapter.ipAddress != 0) {
      adapter.hasIPv4 = 1;
      adapter.subnetMask = ntohl(row.dwMask);
    }
  }
}

// Metrics from the IP interface table, looked up at run time; false when that is
// not available.
bool ReadInterfaceMetrics(AdapterMap& adapters) {
  using GetTableFn = NETIO_STATUS(WINAPI*)(ADDRESS_FAMILY, MIB_IPINTERFACE_TABLE**);
  using FreeTableFn = VOID(WINAPI*)(PVOID);
  const UniqueModule library(LoadLibraryW(L"iphlpapi.dll"));
  if (!library) return false;
  // Through the generic function type, which converts to any other without warning.
  using AnyFn = void (*)();
  auto getTable = reinterpret_cast<GetTableFn>(
      reinterpret_cast<AnyFn>(GetProcAddress(library.get(), "GetIpInterfaceTable")));
  auto freeTable = reinterpret_cast<FreeTableFn>(
      reinterpret_cast<AnyFn>(GetProcAddress(library.get(), "FreeMibTable")));
  MIB_IPINTERFACE_TABLE* table = nullptr;
  if (!getTable || !freeTable || getTable(AF_INET, &table) != NO_ERROR || !table) return false;
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    const MIB_IPINTERFACE_ROW& row = table->Table[i];
    auto entry = adapters.find(row.InterfaceIndex);
    if (entry != adapters.end()) entry->second.metric = row.Metric;
  }
  freeTable(table);
  return true;
}

// Fallback: the first metric of the multicast route (224.0.0.0 with mask 240.0.0.0
// or 224.0.0.0) of each interface; a later route overwrites an earlier one.
void ReadMulticastRouteMetrics(AdapterMap& adapters) {
  auto buffer = ReadTable(60, [](uint8_t* table, ULONG* size) {
    return GetIpForwardTable(reinterpret_cast<MIB_IPFORWARDTABLE*>(table), size, FALSE);
  });
  if (!buffer) return;
  const MIB_IPFORWARDTABLE* table = reinterpret_cast<const MIB_IPFORWARDTABLE*>(buffer.get());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_IPFORWARDROW& row = table->table[i];
    uint32_t destination = ntohl(row.dwForwardDest);
    uint32_t mask = ntohl(row.dwForwardMask);
    if (destination != 0xE0000000u || (mask != 0xF0000000u && mask != 0xE0000000u)) continue;
    auto entry = adapters.find(row.dwForwardIfIndex);
    if (entry != adapters.end()) entry->second.metric = row.dwForwardMetric1;
  }
}

void MarkBroadcastInterface(AdapterMap& adapters) {
  DWORD index = 0;
  if (GetBestInterface(0xFFFFFFFFu, &index) != NO_ERROR) return;
  auto entry = adapters.find(index);
  if (entry != adapters.end()) entry->second.bestForBroadcast = true;
}

}  // namespace

std::vector<LocalAdapter> GetLocalAdapters() {
  AdapterMap adapters;
  ReadInterfaces(adapters);
  ReadAddresses(adapters);
  if (!ReadInterfaceMetrics(adapters)) ReadMulticastRouteMetrics(adapters);
  MarkBroadcastInterface(adapters);

  std::vector<LocalAdapter> result;
  for (const auto& entry : adapters) {
    if (entry.second.hasIPv4 && entry.second.type != ADAPTER_TYPE_LOOPBACK) {
      result.push_back(entry.second);
    }
  }
  return result;
}

void SelectLocalAdapter(MacAddress& localMac) {
  std::vector<LocalAdapter> adapters = GetLocalAdapters();
  if (const LocalAdapter* chosen = ChooseLocalAdapter(adapters)) localMac = chosen->mac;
}
