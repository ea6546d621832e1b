// The planted-library folder and its probe runs.
#include "PlantedLibraries.h"

namespace {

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
    const std::wstring name = library.substr(0, library.rfind(L'.'));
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
  m_folder = std::wstring(temp) + L"tavro-planted-" + m_probe.substr(0, m_probe.rfind(L'.')) +
             L"-" + std::to_wstring(GetCurrentProcessId());
  Remove();
  m_ok = SetNativeFirst(m_probe, libraries) && CreateDirectoryW(m_folder.c_str(), nullptr) &&
         CopyFileW((OwnFolder() + L"\\" + m_probe).c_str(), (m_folder + L"\\" + m_probe).c_str(),
                   FALSE);
  for (const std::wstring& library : libraries) {
    m_ok = m_ok && CopyFileW((OwnFolder() + L"\\planted_library.dll").c_str(),
                             (m_folder + L"\\" + library).c_str(), FALSE);
  }
}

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
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW((m_folder + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(m_folder.c_str());
}

std::string PlantedFolder::Run(const std::wstring& arguments) const {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "no pipe";
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process;
  std::wstring command = L"\"" + m_folder + L"\\" + m_probe + L"\" " + arguments;
  const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      m_folder.c_str(), &startup, &process);
  CloseHandle(writeEnd);
  std::string output;
  if (started) {
    // The probe writes one short line, which the pipe holds; read only what is there,
    // so that nothing that inherited the pipe (Wine's debugger after a crash in a
    // planted DLL) can hold the test.
    const bool ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    char chunk[256];
    DWORD available = 0, got = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available &&
           ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got) {
      output.append(chunk, got);
    }
    if (!ended) output += " (timed out)";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return started ? output : "not started";
}
