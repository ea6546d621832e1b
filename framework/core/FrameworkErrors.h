// The framework's eight error codes with their message texts and process exit codes,
// and ShowErrorMessage, which reports one failure and records the exit code that
// the viewer returns. UI thread only.
#pragma once

#include <cstdint>

constexpr int32_t DX_E_DIRECT3D_INIT = static_cast<int32_t>(0x80040901u);
constexpr int32_t DX_E_NO_DEVICE = static_cast<int32_t>(0x80040902u);
constexpr int32_t DX_E_MEDIA_MISSING = static_cast<int32_t>(0x80040903u);
constexpr int32_t DX_E_DEVICE_LEAK = static_cast<int32_t>(0x80040904u);
constexpr int32_t DX_E_DEVICE_CREATE = static_cast<int32_t>(0x80040905u);
constexpr int32_t DX_E_DEVICE_RESET = static_cast<int32_t>(0x80040906u);
constexpr int32_t DX_E_CREATE_CALLBACK = static_cast<int32_t>(0x80040907u);
constexpr int32_t DX_E_RESET_CALLBACK = static_cast<int32_t>(0x80040908u);

struct FrameworkError {
  int32_t code;
  const wchar_t* text;  // DX_E_NO_DEVICE: the text outside a remote session
  int exitCode;
};

// The table entry of a framework code, or null for any other code.
const FrameworkError* FindFrameworkError(int32_t code);

// The text shown for a framework code (DX_E_NO_DEVICE depends on the remote session),
// or null for any other code.
const wchar_t* FrameworkErrorText(int32_t code, bool remoteSession);

// Records the code's exit code in g_ExitCode (1 for a code outside the table) and, for a code of
// the table while g_DXState->m_showMessageBoxes is set, shows its text (owner the
// main window, caption "Tavro Viewer", error icon) until the user closes the box.
void ShowErrorMessage(int32_t code);
