// Loading the system's libraries from the system folder only.
#include <cwchar>

#include "PlatformSeams.h"

HMODULE LoadSystemLibrary(const wchar_t* name) {
  HMODULE library = g_loadLibrary(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library || GetLastError() != ERROR_INVALID_PARAMETER) return library;

  // A system without the search flags refuses them: name the file in the system folder.
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  wcscpy(path + length + 1, name);
  return g_loadLibrary(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
