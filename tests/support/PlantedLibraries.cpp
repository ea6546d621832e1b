// The planted-library folder and its probe runs.
#include "PlantedLibraries.h"

#include "ProgramOutput.h"

namespace {

// A null module means the running program. Cutting at the last backslash drops that backslash too,
// so callers add their own.
std::wstring OwnFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\'));
}

std::wstring AppKey(const std::wstring& probe) { return L"Software\\Wine\\AppDefaults\\" + probe; }

// Wine's per-program load order: native (beside the program) before builtin.
bool SetNativeFirst(const std::wstring& probe, const std::vector<std::wstring>& libraries) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (AppKey(probe) + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const wchar_t value[] = L"native,builtin";
  bool ok = true;
  for (const std::wstring& library : libraries) {
    // Wine names an override without its extension: xinput1_3.dll is set as the value xinput1_3.
    const std::wstring name = library.substr(0, library.rfind(L'.'));
    // REG_SZ wants the size in bytes with the terminator, which sizeof of the array gives. After
    // one failure no further value is written, but the key is still closed.
    ok = ok && RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                              sizeof value) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

}  // namespace

PlantedFolder::PlantedFolder(const std::wstring& probe, const std::vector<std::wstring>& libraries)
    : m_probe(probe) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its path with a backslash. The process id keeps test processes that run side
  // by side out of each other's folder.
  m_folder = std::wstring(temp) + L"tavro-planted-" + m_probe.substr(0, m_probe.rfind(L'.')) +
             L"-" + std::to_wstring(GetCurrentProcessId());
  // Process ids come round again, and CreateDirectoryW fails on a folder that is already there.
  Remove();
  m_ok = SetNativeFirst(m_probe, libraries) && CreateDirectoryW(m_folder.c_str(), nullptr) &&
         CopyFileW((OwnFolder() + L"\\" + m_probe).c_str(), (m_folder + L"\\" + m_probe).c_str(),
                   FALSE);
  for (const std::wstring& library : libraries) {
    m_ok = m_ok && CopyFileW((OwnFolder() + L"\\planted_library.dll").c_str(),
                             (m_folder + L"\\" + library).c_str(), FALSE);
  }
}

// Deletes the probe's whole AppDefaults key, DllOverrides included, whether or not the setup
// succeeded. A second object for the same probe would lose its setting and folder here, hence one
// at a time.
PlantedFolder::~PlantedFolder() {
  Remove();
  RegDeleteTreeW(HKEY_CURRENT_USER, AppKey(m_probe).c_str());
}

// The folder and every file in it (also those of an earlier run that was cut short).
void PlantedFolder::Remove() const {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((m_folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Skips the "." and ".." entries too. RemoveDirectoryW below takes only an empty folder, so
      // the files must go first.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW((m_folder + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(m_folder.c_str());
}

std::string PlantedFolder::Run(const std::wstring& arguments) const {
  return ProgramOutput(L"\"" + m_folder + L"\\" + m_probe + L"\" " + arguments, m_folder,
                       30000);
}
