// The choice among the local adapters (portable); the tables are read in
// LocalAdapters.win.cpp.
#include "LocalAdapters.h"

const LocalAdapter* ChooseLocalAdapter(const std::vector<LocalAdapter>& adapters) {
  if (adapters.empty()) return nullptr;
  for (const LocalAdapter& adapter : adapters) {
    if (adapter.bestForBroadcast) return &adapter;
  }
  // Only a strictly smaller metric replaces the choice, so the first of equals wins;
  // with no metric below "none known" the first adapter stays chosen.
  const LocalAdapter* chosen = &adapters.front();
  for (const LocalAdapter& adapter : adapters) {
    if (adapter.metric < chosen->metric) chosen = &adapter;
  }
  return chosen;
}
