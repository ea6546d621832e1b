// The viewer's control panel as its start-up lays it out, for tests and benchmarks:
// "Toggle full screen" (1), "Connect to VXC" (2), the address box (3) and "Browse ..."
// (4), all at x 34 and 125 pixels wide, no hotkey, not default. Test thread only.
#pragma once

#include "DXDialog.h"

inline void AddViewerControls(DXDialog* dialog, const char* address) {
  dialog->AddButton(1, "Toggle full screen", 34, 10, 125, 22, 0, false);
  dialog->AddButton(2, "Connect to VXC", 34, 34, 125, 22, 0, false);
  dialog->AddEditBox(3, address, 34, 68, 125, 32, false);
  dialog->AddButton(4, "Browse ...", 34, 104, 125, 22, 0, false);
}
