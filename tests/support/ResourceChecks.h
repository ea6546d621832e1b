// Checks of a program's own resources, shared by the programs' resource tests: the
// raw bytes of a resource, an icon group's images, the version block and the
// manifest, read from the test program's file (which links the program's
// resources). Under Wine, on the test's thread.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace resource_checks {

// The bytes of a resource of the running program; empty when it has none.
std::vector<BYTE> ResourceBytes(LPCWSTR type, LPCWSTR name);

// Icon group `id` holds 16, 24, 32 and 48 pixels at 4 and 8 bits a pixel and 16, 24,
// 32, 48 and 256 pixels at 32 bits a pixel, each image one the system can load.
::testing::AssertionResult HasEveryIconSizeAndDepth(int id);

// The version block: file and product version (e.g. 1, 0, 6, 0) and the named values
// of its US English string table ("ProductName", ...); missing values are empty.
struct VersionBlock {
  bool found = false;
  WORD file[4] = {}, product[4] = {};
  std::map<std::wstring, std::wstring> values;
};
VersionBlock ReadVersionBlock(const std::vector<std::wstring>& names);

// Manifest 1 asks for the invoker's rights, DPI awareness and common controls 6, and
// the system applied it (the process runs DPI-aware).
::testing::AssertionResult HasProgramManifest();

}  // namespace resource_checks
