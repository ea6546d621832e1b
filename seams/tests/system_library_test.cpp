// LoadSystemLibrary: what it asks the loader through the seam (the system folder only,
// and the full path where the system refuses the search flag), and, with the probe
// program run beside DLLs named like the system's, that none of those is loaded while
// a bare LoadLibraryW takes each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlantedLibraries.h"
#include "PlatformSeams.h"

namespace {

struct LoadCall {
  std::wstring name;
  HANDLE reserved;
  DWORD flags;
};

std::vector<LoadCall> g_calls;
// Answers of the steered loader, one a call; the real loader once they run out.
std::vector<DWORD> g_refusals;

HMODULE WINAPI SteeredLoad(LPCWSTR name, HANDLE reserved, DWORD flags) {
  g_calls.push_back({name, reserved, flags});
  if (g_calls.size() <= g_refusals.size()) {
    SetLastError(g_refusals[g_calls.size() - 1]);
    return nullptr;
  }
  return LoadLibraryExW(name, reserved, flags);
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, length);
}

TEST(SystemLibrary, AsksTheLoaderForTheSystemFolderOnly) {
  const std::wstring inSystemFolder = SystemFolder() + L"\\d3d9.dll";
  const struct {
    const char* name;
    std::vector<DWORD> refusals;
    bool loaded;
    std::vector<std::wstring> names;  // asked for, in order
    std::vector<DWORD> flags;
  } cases[] = {
      {"the search flag", {}, true, {L"d3d9.dll"}, {LOAD_LIBRARY_SEARCH_SYSTEM32}},
      {"a system without the flag: the full path",
       {ERROR_INVALID_PARAMETER},
       true,
       {L"d3d9.dll", inSystemFolder},
       {LOAD_LIBRARY_SEARCH_SYSTEM32, LOAD_WITH_ALTERED_SEARCH_PATH}},
      {"not in the system folder: nothing else is tried",
       {ERROR_MOD_NOT_FOUND},
       false,
       {L"d3d9.dll"},
       {LOAD_LIBRARY_SEARCH_SYSTEM32}},
      {"neither way",
       {ERROR_INVALID_PARAMETER, ERROR_MOD_NOT_FOUND},
       false,
       {L"d3d9.dll", inSystemFolder},
       {LOAD_LIBRARY_SEARCH_SYSTEM32, LOAD_WITH_ALTERED_SEARCH_PATH}},
  };
  ScopedSeam<LoadLibraryFn> seam(g_loadLibrary, &SteeredLoad);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    g_refusals = c.refusals;
    const HMODULE library = LoadSystemLibrary(L"d3d9.dll");
    EXPECT_EQ(c.loaded, library != nullptr);
    if (library) {
      EXPECT_EQ(library, GetModuleHandleW(L"d3d9.dll"));
      FreeLibrary(library);
    }
    ASSERT_EQ(c.names.size(), g_calls.size());
    for (size_t i = 0; i < g_calls.size(); ++i) {
      EXPECT_EQ(Narrow(c.names[i]), Narrow(g_calls[i].name)) << i;
      EXPECT_EQ(nullptr, g_calls[i].reserved) << i;
      EXPECT_EQ(c.flags[i], g_calls[i].flags) << i;
    }
  }
}

TEST(SystemLibrary, ADllOfThatNameBesideTheProgramIsNotLoaded) {
  PlantedFolder folder(L"system_library_probe.exe", {L"d3d9.dll", L"xinput1_3.dll", L"iphlpapi.dll",
                                                     L"user32.dll", L"tavro_planted.dll"});
  ASSERT_TRUE(folder.Ok());
  const struct {
    const wchar_t* file;
    const char* bare;    // what LoadLibraryW takes: the planted DLL beside the probe
    const char* system;  // what LoadSystemLibrary takes
  } cases[] = {
      {L"d3d9.dll", "planted", "system"},
      {L"xinput1_3.dll", "planted", "system"},
      {L"iphlpapi.dll", "planted", "system"},
      {L"user32.dll", "planted", "system"},
      {L"tavro_planted.dll", "planted", "none 126"},  // no system library of that name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    EXPECT_EQ(c.bare, folder.Run(std::wstring(L"bare ") + c.file));
    EXPECT_EQ(c.system, folder.Run(std::wstring(L"system ") + c.file));
  }
}

}  // namespace
