// PlantedFolder: a probe program of the build copied into a fresh folder of its own
// beside copies of planted_library.dll named like system libraries, and run there, to
// show which of them a way of loading takes. Test (UI) thread; one folder per probe at
// a time in a process; the folder and its Wine setting go with the object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The planted DLL's export, which no system library has.
constexpr char kPlantedExport[] = "TavroPlantedLibrary";

inline bool IsPlantedLibrary(HMODULE module) {
  return module && GetProcAddress(module, kPlantedExport) != nullptr;
}

class PlantedFolder {
 public:
  // probe: the program's file name in the test's own folder; libraries: the file names
  // that the planted DLL gets beside it. Wine takes its builtin d3d9, xinput1_3,
  // iphlpapi, user32 (and others) before a DLL beside the program, so that a bare name
  // never reaches a planted one; for this probe only, the Wine prefix is told to take
  // the planted names from beside the program first, as Windows does apart from its
  // known DLLs (such as user32). The setting is a key of HKCU\Software\Wine, which
  // Windows ignores.
  PlantedFolder(const std::wstring& probe, const std::vector<std::wstring>& libraries);
  ~PlantedFolder();

  bool Ok() const { return m_ok; }

  // The probe's output for the arguments, run with the folder as its current folder;
  // trailing line ends cut. At most 30 seconds.
  std::string Run(const std::wstring& arguments) const;

  PlantedFolder(const PlantedFolder&) = delete;
  PlantedFolder& operator=(const PlantedFolder&) = delete;

 private:
  void Remove() const;

  std::wstring m_probe;  // file name
  std::wstring m_folder;
  bool m_ok = false;
};
