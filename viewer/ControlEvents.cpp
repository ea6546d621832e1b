// OnControlEvent and its actions (ControlEvents.h).
#include "ControlEvents.h"

#include <cstdio>

#include "CDXEditBox.h"
#include "ControllerSelDlg.h"
#include "ControllerTypes.h"
#include "DXDialog.h"
#include "DXState.h"
#include "FullScreen.h"
#include "PlatformSeams.h"
#include "SelectionDialogIds.h"
#include "VXCLink.h"
#include "ViewerGlobals.h"
#include "resource.h"

// The selection dialog's template and clip in the viewer's resources.
const SelectionDialogIds g_SelectionDialogIds = {IDD_CONTROLLER_SEL, IDR_SEARCH_ANIMATION};

SelectControllerFn g_selectController = &RunControllerSelection;

namespace {

std::wstring Widen(const char* text) {
  wchar_t wide[256] = {};
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 255);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  char narrow[256] = {};
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, narrow, 255, nullptr, nullptr);
  return narrow;
}

void Warn(const wchar_t* text) { g_messageBox(nullptr, text, kViewerCaption, MB_ICONWARNING); }

CDXEditBox* AddressBox() {
  return static_cast<CDXEditBox*>(g_ControlDialog.GetControl(IDC_ADDRESS, DXCONTROL_EDITBOX));
}

void DropLink() {
  if (!g_Link) return;
  g_Link->Disconnect();
  delete g_Link;
  g_Link = nullptr;
}

// A new link to the address in the box, for the model of the last Browse; the holder
// stays in g_Link even when its connection fails, until the next Connect.
void Connect() {
  DropLink();
  char address[255] = {};
  if (CDXEditBox* box = AddressBox()) std::snprintf(address, sizeof address, "%s", box->GetText());
  g_ControllerAddress = Widen(address);

  if (g_ControllerType == CONTROLLER_TYPE_VXC_A)
    g_Link = CreateLink(LINK_TYPE_VXC_A, g_ControllerAddress.c_str());
  else if (g_ControllerType == CONTROLLER_TYPE_VXC_B)
    g_Link = CreateLink(LINK_TYPE_VXC_B, g_ControllerAddress.c_str());
  if (!g_Link) {
    Warn(L"Unable to create VXC Link.");
    return;
  }
  if (FAILED(g_Link->Connect())) Warn(L"Unable to establish VXC Link connection.");
}

void Browse() {
  ControllerSelection selection;
  if (g_selectController(g_DXState ? g_DXState->m_hWnd : nullptr, &selection) != IDOK) return;
  if (CDXEditBox* box = AddressBox()) box->SetText(Narrow(selection.address).c_str());
  if (selection.linkType == LINK_TYPE_VXC_A) g_ControllerType = CONTROLLER_TYPE_VXC_A;
  if (selection.linkType == LINK_TYPE_VXC_B) g_ControllerType = CONTROLLER_TYPE_VXC_B;
  Connect();
}

}  // namespace

INT_PTR RunControllerSelection(HWND owner, ControllerSelection* selection) {
  ControllerSelDlg dialog(CWnd::FromHandle(owner));  // discovery lives as long as this object
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    selection->address = dialog.m_address.GetString();
    selection->linkType = dialog.m_linkType;
  }
  return result;
}

void OnControlEvent(UINT /*event*/, int controlId, DXControl* /*control*/, void* /*userContext*/) {
  switch (controlId) {
    case IDC_TOGGLE_FULL_SCREEN: ToggleFullScreen(); break;
    case IDC_CONNECT: Connect(); break;
    case IDC_BROWSE: Browse(); break;
    default:  // the address box's change and Enter events
      break;
  }
}
