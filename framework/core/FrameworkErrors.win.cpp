// ShowErrorMessage: the framework's one way of telling the user about a failure.
#include "FrameworkErrors.h"

#include "DXState.h"
#include "PlatformSeams.h"

void ShowErrorMessage(int32_t code) {
  const FrameworkError* error = FindFrameworkError(code);
  if (!error) {
    g_ExitCode = 1;
    return;
  }
  g_ExitCode = error->exitCode;
  if (!g_DXState->m_showMessageBoxes) return;
  const bool remote = g_getSystemMetrics(SM_REMOTESESSION) != 0;
  g_messageBox(g_DXState->m_hWnd, FrameworkErrorText(code, remote), kViewerCaption, MB_ICONERROR);
}
