// The framework's error table: codes, texts and exit codes.
#include "FrameworkErrors.h"

namespace {

// Maps the framework's failure codes to texts and exit codes through one constant table.
// FrameworkErrorText settles the one text that depends on the session, then leaves the rest to
// FindFrameworkError's search, where an unknown code ends as null.
const FrameworkError kErrors[] = {
    {DX_E_DIRECT3D_INIT,
     L"Could not initialize Direct3D 9. Check that the latest version of DirectX is correctly "
     L"installed on your system.  Also make sure that this program was compiled with header "
     L"files that match the installed DirectX DLLs.",
     2},
    {DX_E_NO_DEVICE, L"Could not find any compatible Direct3D devices.", 3},
    {DX_E_MEDIA_MISSING, L"Could not find required media.", 4},
    {DX_E_DEVICE_LEAK,
     L"The Direct3D device has a non-zero reference count, meaning some objects were not "
     L"released.",
     5},
    {DX_E_DEVICE_CREATE, L"Failed creating the Direct3D device.", 6},
    {DX_E_DEVICE_RESET, L"Failed resetting the Direct3D device.", 7},
    {DX_E_CREATE_CALLBACK, L"An error occurred in the device create callback function.", 8},
    {DX_E_RESET_CALLBACK, L"An error occurred in the device reset callback function.", 9},
};

}  // namespace

const FrameworkError* FindFrameworkError(int32_t code) {
  for (const FrameworkError& error : kErrors) {
    // Points into the static table, so the entry stays valid for the whole process and the caller
    // must not free it.
    if (error.code == code) return &error;
  }
  return nullptr;
}

const wchar_t* FrameworkErrorText(int32_t code, bool remoteSession) {
  // Only the text differs here: the table entry, and with it exit code 3, is the same in both
  // sessions.
  if (code == DX_E_NO_DEVICE && remoteSession) {
    return L"Direct3D does not work over a remote session.";
  }
  const FrameworkError* error = FindFrameworkError(code);
  return error ? error->text : nullptr;
}
