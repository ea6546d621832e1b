// A stand-in program for the system library test: run beside DLLs named like the
// system's (PlantedFolder), it loads one and says which it got.
//   system_library_probe <bare|system> <file name>
// loads the file with LoadLibraryW (bare) or LoadSystemLibrary (system) and prints
// "planted" when the module is the test's DLL, "system" for a module from the system
// folder, "elsewhere <path>" for any other and "none <error>" when nothing was loaded.
#include <cstdio>
#include <cstring>
#include <string>

#include "PlantedLibraries.h"
#include "PlatformSeams.h"

namespace {

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, length) + L"\\";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string file = argv[2];
  const std::wstring name(file.begin(), file.end());
  const HMODULE library =
      strcmp(argv[1], "bare") == 0 ? LoadLibraryW(name.c_str()) : LoadSystemLibrary(name.c_str());
  if (!library) {
    const DWORD error = GetLastError();
    printf("none %lu\n", error);
    return 0;
  }
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(library, path, MAX_PATH);
  const std::wstring folder = SystemFolder();
  if (IsPlantedLibrary(library)) {
    printf("planted\n");
  } else if (_wcsnicmp(path, folder.c_str(), folder.size()) == 0) {
    printf("system\n");
  } else {
    printf("elsewhere %ls\n", path);
  }
  return 0;
}
