// The request with which the framework asks the settings matching for its start-up
// device: a windowed 640 x 480 wish, the windowed mode binding and the size a
// preference. For tests and benchmarks of the matching. Any thread.
#pragma once

#include "DeviceMatching.h"

inline DeviceSettings StartupRequestInput() {
  DeviceSettings input = {};
  input.presentParams.Windowed = 1;
  input.presentParams.BackBufferWidth = 640;
  input.presentParams.BackBufferHeight = 480;
  return input;
}

inline MatchOptions StartupRequestOptions() { return StartupMatchOptions(); }
