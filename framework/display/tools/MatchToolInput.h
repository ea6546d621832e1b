// The matching tool's input: adapter descriptions for the fake Direct3D object and
// requests (an input DeviceSettings or none, and MatchOptions or none), read from the
// line format of README.md. Any thread.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "DeviceMatching.h"
#include "FakeDirect3D9.h"

// An adapter's current display mode for one request only.
struct RequestDesktop {
  UINT ordinal = 0;
  D3DDISPLAYMODE mode = {};
  HRESULT result = D3D_OK;  // a failure: GetAdapterDisplayMode fails during the call
};

struct MatchRequest {
  std::string name;
  // The adapters' desktops for this call, in the order given; a later one wins.
  std::vector<RequestDesktop> desktops;
  bool hasInput = false;  // false: FindValidDeviceSettings gets no input
  DeviceSettings input = {};
  bool hasOptions = false;  // false: no MatchOptions
  MatchOptions options = {};
};

struct MatchToolInput {
  std::vector<FakeAdapter> adapters;  // ordinals in the order described
  std::vector<MatchRequest> requests;
};

// Adds what the text describes to input. False on the first malformed line, with
// error "<source>:<line>: <what>".
bool ReadMatchToolInput(std::istream& text, const std::string& source, MatchToolInput* input,
                        std::string* error);
