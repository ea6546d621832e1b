// The entry point of TavroViewer.exe. UI thread. Its arguments have no meaning to the
// viewer: InitApp takes the module handle and the command line from the system.
#include <windows.h>

#include "ViewerApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunViewer(); }
