// GetLocalAdapters and SelectLocalAdapter on the interfaces of the test bed's pc
// namespace, as tests/netns/discovery_adapters.sh sets them up and describes them:
//   TAVRO_EXPECT_ADAPTERS   names of the listed adapters, comma-separated ("" = none)
//   TAVRO_EXPECT_BROADCAST  the adapter flagged for 255.255.255.255
//   TAVRO_EXPECT_METRICS    name=metric,... ("none" for no metric known)
//   TAVRO_EXPECT_MAC        MAC that SelectLocalAdapter takes (aa:bb:cc:dd:ee:ff)
// Windows build, under Wine, inside the bed only.
#include "LocalAdapters.h"
#include "PlatformSeams.h"
#include "TestBedGuard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string MacText(const MacAddress& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  return text;
}

class AdaptersInBed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!InDiscoveryTestBed(&why)) GTEST_SKIP() << why;
    adapters = GetLocalAdapters();
    for (const LocalAdapter& adapter : adapters) byName[Narrow(adapter.description)] = &adapter;
  }
  std::vector<LocalAdapter> adapters;
  std::map<std::string, const LocalAdapter*> byName;
};

TEST_F(AdaptersInBed, ListsOnlyInterfacesWithIPv4AndNoLoopback) {
  std::vector<std::string> names;
  for (const LocalAdapter& adapter : adapters) {
    names.push_back(Narrow(adapter.description));
    EXPECT_NE(adapter.type, ADAPTER_TYPE_LOOPBACK) << names.back();
    EXPECT_TRUE(adapter.hasIPv4) << names.back();
    EXPECT_NE(adapter.ipAddress, 0u) << names.back();
    EXPECT_EQ(adapter.subnetMask, 0xFFFFFF00u) << names.back();
  }
  EXPECT_EQ(names, Split(Env("TAVRO_EXPECT_ADAPTERS"), ','));
  for (size_t i = 1; i < adapters.size(); ++i) {
    EXPECT_LT(adapters[i - 1].interfaceIndex, adapters[i].interfaceIndex) << "ascending index";
  }
}

TEST_F(AdaptersInBed, FlagsTheBroadcastInterfaceAndReadsMetrics) {
  if (adapters.empty()) GTEST_SKIP() << "no adapters in this set-up";
  for (const LocalAdapter& adapter : adapters) {
    std::string name = Narrow(adapter.description);
    EXPECT_EQ(adapter.bestForBroadcast, name == Env("TAVRO_EXPECT_BROADCAST")) << name;
  }
  for (const std::string& pair : Split(Env("TAVRO_EXPECT_METRICS"), ',')) {
    std::string name = pair.substr(0, pair.find('='));
    std::string metric = pair.substr(pair.find('=') + 1);
    ASSERT_TRUE(byName.count(name)) << name;
    uint32_t expected = metric == "none" ? ADAPTER_NO_METRIC : std::stoul(metric);
    EXPECT_EQ(byName[name]->metric, expected) << name;
  }
}

// The IP Helper library that the tables are read with, loaded once and from the
// system folder only; the list read through the seam is the same.
std::vector<std::pair<std::wstring, DWORD>> g_loads;
HMODULE WINAPI RecordingLoader(LPCWSTR name, HANDLE reserved, DWORD flags) {
  g_loads.push_back({name, flags});
  return LoadLibraryExW(name, reserved, flags);
}

TEST_F(AdaptersInBed, LoadsTheIpHelperFromTheSystemFolder) {
  g_loads.clear();
  std::vector<LocalAdapter> again;
  {
    ScopedSeam<LoadLibraryFn> loader(g_loadLibrary, &RecordingLoader);
    again = GetLocalAdapters();
  }
  ASSERT_EQ(g_loads.size(), 1u);
  EXPECT_EQ(Narrow(g_loads[0].first), "iphlpapi.dll");
  EXPECT_EQ(g_loads[0].second, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
  ASSERT_EQ(again.size(), adapters.size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].description, adapters[i].description);
    EXPECT_EQ(again[i].metric, adapters[i].metric);
  }
}

TEST_F(AdaptersInBed, SelectTakesTheChosenAdaptersMac) {
  MacAddress mac = BROADCAST_MAC;
  SelectLocalAdapter(mac);
  std::string expected = Env("TAVRO_EXPECT_MAC");
  EXPECT_EQ(MacText(mac), expected.empty() ? MacText(BROADCAST_MAC) : expected);
}

}  // namespace
