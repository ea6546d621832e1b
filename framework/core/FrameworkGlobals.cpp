// The framework's plain process-wide values (FrameworkGlobals.h).
#include "FrameworkGlobals.h"

#include "DXState.h"

// Defines the framework's process-wide values with their start values, which ResetFrameworkGlobals
// repeats by hand. A start value changed here must be changed there too, as with g_ShowHelp, which
// starts at 1.
DXState* g_DXState = nullptr;
DeviceCallbacks g_DeviceCallbacks = {};
int g_ExitCode = 0;

bool g_ApplyingSettings = false;
HMONITOR g_AdapterMonitor = nullptr;
DWORD g_WindowedStyle = 0;
bool g_WindowedTopmost = false;
UINT g_WindowedWidth = 0, g_WindowedHeight = 0;
UINT g_FullScreenWidth = 0, g_FullScreenHeight = 0;
bool g_InSizeMove = false;
bool g_ClickActivated = false;
ClickRefocus g_ClickRefocus;

BYTE g_ShowHelp = 1;
BYTE g_ShowDetails = 0;

EnumerationSlot g_Enumeration = {};
RuntimeLookups g_RuntimeLookups = {};

// Leaves g_Enumeration alone, since overwriting its owned catalogue pointer would lose the object.
void ResetFrameworkGlobals() {
  g_ExitCode = 0;
  g_ApplyingSettings = false;
  g_AdapterMonitor = nullptr;
  g_WindowedStyle = 0;
  g_WindowedTopmost = false;
  g_WindowedWidth = g_WindowedHeight = 0;
  g_FullScreenWidth = g_FullScreenHeight = 0;
  g_InSizeMove = false;
  g_ClickActivated = false;
  g_ClickRefocus = ClickRefocus();
  g_ShowHelp = 1;
  g_ShowDetails = 0;
  g_RuntimeLookups = {};
}
