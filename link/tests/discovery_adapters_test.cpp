// The choice of the local adapter among the listed ones (pure; no network).
#include "LocalAdapters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The index also becomes the last MAC byte, so adapters in one case stay distinguishable; type and
// hasIPv4 are the same for all, which leaves metric and broadcast flag to decide.
LocalAdapter Adapter(uint32_t index, uint32_t metric, bool broadcast = false) {
  LocalAdapter adapter;
  adapter.interfaceIndex = index;
  adapter.type = 6;
  adapter.hasIPv4 = 1;
  adapter.metric = metric;
  adapter.bestForBroadcast = broadcast;
  adapter.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(index)};
  return adapter;
}

// The order of the adapters in a case matters, because ties go to the earlier one. In the last
// case 0x80000000 would be negative, and so win, if metrics were compared as signed numbers.
TEST(LocalAdapterChoice, Table) {
  const uint32_t none = ADAPTER_NO_METRIC;
  struct Case {
    const char* name;
    std::vector<LocalAdapter> adapters;
    uint32_t chosenIndex;  // interface index of the choice
  } cases[] = {
      {"single", {Adapter(3, 10)}, 3},
      {"smallest metric", {Adapter(2, 20), Adapter(5, 10), Adapter(7, 30)}, 5},
      {"equal metrics: first wins", {Adapter(2, 10), Adapter(5, 10)}, 2},
      {"broadcast flag beats a lower metric", {Adapter(2, 1), Adapter(5, 500, true)}, 5},
      {"first broadcast flag wins", {Adapter(2, 1, true), Adapter(5, 0, true)}, 2},
      {"missing metrics: first", {Adapter(4, none), Adapter(9, none)}, 4},
      {"a metric beats a missing one", {Adapter(4, none), Adapter(9, 0xFFFFFFFE)}, 9},
      {"metric compared unsigned", {Adapter(4, 0x80000000u), Adapter(9, 0x7FFFFFFFu)}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result is used only while c.adapters is alive and unchanged, so it may point into that
    // vector.
    const LocalAdapter* chosen = ChooseLocalAdapter(c.adapters);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->interfaceIndex, c.chosenIndex);
  }
}

TEST(LocalAdapterChoice, EmptyListChoosesNothing) { EXPECT_EQ(ChooseLocalAdapter({}), nullptr); }

}  // namespace
