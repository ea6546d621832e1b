// The test programs' folders.
#include "TestMedia.h"

#include <windows.h>

// Builds the tests' file paths from the running executable's own location, so the current
// directory does not matter.
std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  path[MAX_PATH - 1] = '\0';
  const std::string program = path;
  return program.substr(0, program.rfind('\\'));
}

std::string ViewerMedia(const char* file) { return ProgramFolder() + "\\..\\media\\" + file; }
