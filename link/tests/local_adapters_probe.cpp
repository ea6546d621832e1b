// A stand-in program for the adapters' library test: run beside a planted iphlpapi.dll
// (PlantedFolder), it lists the local adapters and prints "planted" when the planted
// DLL was taken (as an import at start, or by GetLocalAdapters), else "system".
//   local_adapters_probe          GetLocalAdapters
//   local_adapters_probe bare     LoadLibraryW("iphlpapi.dll") instead, for comparison
#include <cstdio>
#include <cstring>

#include "LocalAdapters.h"
#include "PlantedLibraries.h"
#include "PlatformSeams.h"

namespace {

bool g_planted = false;

HMODULE WINAPI WatchingLoad(LPCWSTR name, HANDLE reserved, DWORD flags) {
  const HMODULE library = LoadLibraryExW(name, reserved, flags);
  g_planted = g_planted || IsPlantedLibrary(library);
  return library;
}

}  // namespace

int main(int argc, char** argv) {
  g_planted = IsPlantedLibrary(GetModuleHandleW(L"iphlpapi.dll"));
  if (argc > 1 && strcmp(argv[1], "bare") == 0) {
    g_planted = g_planted || IsPlantedLibrary(LoadLibraryW(L"iphlpapi.dll"));
  } else {
    ScopedSeam<LoadLibraryFn> watch(g_loadLibrary, &WatchingLoad);
    GetLocalAdapters();
  }
  printf("%s\n", g_planted ? "planted" : "system");
  return 0;
}
