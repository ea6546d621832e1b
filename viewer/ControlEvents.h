// The viewer's answer to its control panel: the full-screen toggle, Connect (a link
// to the controller named in the address box, of the model chosen by the last
// Browse) and Browse (the "Select Controller" dialog, then Connect). UI thread, inside
// the panel's message handling; the results are g_Link, g_ControllerType and
// g_ControllerAddress (ViewerGlobals.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class DXControl;

// The panel's controls, laid out by InitApp.
enum ViewerControlId : int {
  IDC_TOGGLE_FULL_SCREEN = 1,
  IDC_CONNECT = 2,
  IDC_ADDRESS = 3,
  IDC_BROWSE = 4,
};

// The panel's event callback; only the control id is examined.
void OnControlEvent(UINT event, int controlId, DXControl* control, void* userContext);

// What the selection dialog gave back on IDOK: the row's IP address (empty when no
// row was selected) and its link type (0 then).
struct ControllerSelection {
  std::wstring address;
  int32_t linkType = 0;
};

// Runs the selection dialog modally, owned by the given window, so that the window
// takes no input (and the panel runs no action) while it is open. IDOK fills the
// selection; IDCANCEL, or -1 for a dialog that could not be shown, leaves it alone.
INT_PTR RunControllerSelection(HWND owner, ControllerSelection* selection);

// The dialog as Browse runs it; RunControllerSelection unless a test replaces it.
using SelectControllerFn = INT_PTR (*)(HWND owner, ControllerSelection* selection);
extern SelectControllerFn g_selectController;
