// The program file's name without folder and extension ("TavroProfileEditor"): the
// class library's default application name and the caption of the workers' start-up
// messages. Windows only; header-only; any thread.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring ProgramName() {
  wchar_t path[MAX_PATH * 4] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring name(path, length);
  const size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}
