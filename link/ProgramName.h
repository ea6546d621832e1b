// The program file's name without its extension: the caption the class library gives
// a message box without one. Used by the workers' start-up messages, which are shown
// on the owner's thread through the message-box seam.
#pragma once

#include <windows.h>

#include "PlatformSeams.h"

#include <string>

inline std::wstring ProgramName() {
  wchar_t path[MAX_PATH] = L"";
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* name = path;
  for (DWORD i = 0; i < length; ++i) {
    if (path[i] == L'\\' || path[i] == L'/') name = path + i + 1;
  }
  std::wstring caption(name);
  size_t dot = caption.rfind(L'.');
  if (dot != std::wstring::npos) caption.resize(dot);
  return caption;
}

// A box without an owner, captioned with the program's name.
inline int ShowProgramMessage(const wchar_t* text, UINT type) {
  return g_messageBox(nullptr, text, ProgramName().c_str(), type);
}
