// A message box without an owner, captioned with the program's name: the workers'
// start-up failures, shown on the owner's thread through the message-box seam.
#pragma once

#include <windows.h>

#include "PlatformSeams.h"
#include "ProgramName.h"

inline int ShowProgramMessage(const wchar_t* text, UINT type) {
  return g_messageBox(nullptr, text, ProgramName().c_str(), type);
}
