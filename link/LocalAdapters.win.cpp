// GetLocalAdapters and SelectLocalAdapter over the IP Helper tables (Windows build).
// The IP Helper functions are looked up in the system folder's iphlpapi.dll, which is
// loaded for the length of one GetLocalAdapters; the programs do not import it, since
// the loader would look for an import beside the program first. Every failing call,
// and every missing function, makes its step contribute nothing; nothing is reported.
#include "LocalAdapters.h"

// winsock2.h before windows.h, as iphlpapi.h requires.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include "PlatformSeams.h"
#include "WinHandles.h"

#include <map>
#include <memory>
#include <new>

namespace {

// The IP Helper functions that the steps call, each null when missing.
struct IpHelper {
  using GetIfTableFn = DWORD(WINAPI*)(PMIB_IFTABLE, PULONG, BOOL);
  using GetIpAddrTableFn = DWORD(WINAPI*)(PMIB_IPADDRTABLE, PULONG, BOOL);
  using GetIpForwardTableFn = DWORD(WINAPI*)(PMIB_IPFORWARDTABLE, PULONG, BOOL);
  using GetIpInterfaceTableFn = NETIO_STATUS(WINAPI*)(ADDRESS_FAMILY, PMIB_IPINTERFACE_TABLE*);
  using FreeMibTableFn = VOID(WINAPI*)(PVOID);
  using GetBestInterfaceFn = DWORD(WINAPI*)(IPAddr, PDWORD);

  UniqueModule library;
  GetIfTableFn getIfTable = nullptr;
  GetIpAddrTableFn getIpAddrTable = nullptr;
  GetIpForwardTableFn getIpForwardTable = nullptr;
  GetIpInterfaceTableFn getIpInterfaceTable = nullptr;  // not before Windows Vista
  FreeMibTableFn freeMibTable = nullptr;
  GetBestInterfaceFn getBestInterface = nullptr;
};

template <class Fn>
void FindFunction(HMODULE library, const char* name, Fn* function) {
  // Through the generic function type, which converts to any other without warning.
  using AnyFn = void (*)();
  *function = reinterpret_cast<Fn>(reinterpret_cast<AnyFn>(GetProcAddress(library, name)));
}

void LoadIpHelper(IpHelper& ip) {
  ip.library.reset(LoadSystemLibrary(L"iphlpapi.dll"));
  if (!ip.library) return;
  const HMODULE library = ip.library.get();
  FindFunction(library, "GetIfTable", &ip.getIfTable);
  FindFunction(library, "GetIpAddrTable", &ip.getIpAddrTable);
  FindFunction(library, "GetIpForwardTable", &ip.getIpForwardTable);
  FindFunction(library, "GetIpInterfaceTable", &ip.getIpInterfaceTable);
  FindFunction(library, "FreeMibTable", &ip.freeMibTable);
  FindFunction(library, "GetBestInterface", &ip.getBestInterface);
}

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

void ReadInterfaces(const IpHelper& ip, AdapterMap& adapters) {
  if (!ip.getIfTable) return;
  auto buffer = ReadTable(864, [&](uint8_t* table, ULONG* size) {
    return ip.getIfTable(reinterpret_cast<MIB_IFTABLE*>(table), size, FALSE);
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

void ReadAddresses(const IpHelper& ip, AdapterMap& adapters) {
  if (!ip.getIpAddrTable) return;
  auto buffer = ReadTable(28, [&](uint8_t* table, ULONG* size) {
    return ip.getIpAddrTable(reinterpret_cast<MIB_IPADDRTABLE*>(table), size, FALSE);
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

// Metrics from the IP interface table; false when that is not available.
bool ReadInterfaceMetrics(const IpHelper& ip, AdapterMap& adapters) {
  MIB_IPINTERFACE_TABLE* table = nullptr;
  if (!ip.getIpInterfaceTable || !ip.freeMibTable ||
      ip.getIpInterfaceTable(AF_INET, &table) != NO_ERROR || !table) {
    return false;
  }
  for (ULONG i = 0; i < table->NumEntries; ++i) {
    const MIB_IPINTERFACE_ROW& row = table->Table[i];
    auto entry = adapters.find(row.InterfaceIndex);
    if (entry != adapters.end()) entry->second.metric = row.Metric;
  }
  ip.freeMibTable(table);
  return true;
}

// Fallback: the first metric of the multicast route (224.0.0.0 with mask 240.0.0.0
// or 224.0.0.0) of each interface; a later route overwrites an earlier one.
void ReadMulticastRouteMetrics(const IpHelper& ip, AdapterMap& adapters) {
  if (!ip.getIpForwardTable) return;
  auto buffer = ReadTable(60, [&](uint8_t* table, ULONG* size) {
    return ip.getIpForwardTable(reinterpret_cast<MIB_IPFORWARDTABLE*>(table), size, FALSE);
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

void MarkBroadcastInterface(const IpHelper& ip, AdapterMap& adapters) {
  DWORD index = 0;
  if (!ip.getBestInterface || ip.getBestInterface(0xFFFFFFFFu, &index) != NO_ERROR) return;
  auto entry = adapters.find(index);
  if (entry != adapters.end()) entry->second.bestForBroadcast = true;
}

}  // namespace

std::vector<LocalAdapter> GetLocalAdapters() {
  IpHelper ip;
  LoadIpHelper(ip);
  AdapterMap adapters;
  ReadInterfaces(ip, adapters);
  ReadAddresses(ip, adapters);
  if (!ReadInterfaceMetrics(ip, adapters)) ReadMulticastRouteMetrics(ip, adapters);
  MarkBroadcastInterface(ip, adapters);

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
