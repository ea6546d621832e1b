// The framework's error table: every code's value, text and exit code, the remote-session
// text, and codes outside the table.
#include <gtest/gtest.h>

#include <cwchar>

#include "FrameworkErrors.h"

namespace {

// Holds the framework's error table to a second, hand-written copy of its contents. The kCases
// rows drive the first two tests, which look each code up through FindFrameworkError and
// FrameworkErrorText, once as a local and once as a remote session. The last test uses its own
// list of codes that must give null from both functions.
struct ErrorCase {
  const char* name;
  int32_t code;
  uint32_t value;
  const wchar_t* text;
  int exitCode;
};

// Values and exit codes rise together from row to row, the exit code being the low byte plus one:
// 0x80040905 exits with 6.
const ErrorCase kCases[] = {
    {"Direct3D init", DX_E_DIRECT3D_INIT, 0x80040901u,
     L"Could not initialize Direct3D 9. Check that the latest version of DirectX is correctly "
     L"installed on your system.  Also make sure that this program was compiled with header "
     L"files that match the installed DirectX DLLs.",
     2},
    {"no device", DX_E_NO_DEVICE, 0x80040902u, L"Could not find any compatible Direct3D devices.",
     3},
    {"media missing", DX_E_MEDIA_MISSING, 0x80040903u, L"Could not find required media.", 4},
    {"device leak", DX_E_DEVICE_LEAK, 0x80040904u,
     L"The Direct3D device has a non-zero reference count, meaning some objects were not "
     L"released.",
     5},
    {"device create", DX_E_DEVICE_CREATE, 0x80040905u, L"Failed creating the Direct3D device.", 6},
    {"device reset", DX_E_DEVICE_RESET, 0x80040906u, L"Failed resetting the Direct3D device.", 7},
    {"create callback", DX_E_CREATE_CALLBACK, 0x80040907u,
     L"An error occurred in the device create callback function.", 8},
    {"reset callback", DX_E_RESET_CALLBACK, 0x80040908u,
     L"An error occurred in the device reset callback function.", 9},
};

// Copies one char per wchar_t, which is enough for the ASCII texts here. Null becomes "(null)", so
// a missing text shows up as a mismatch instead of a crash.
std::string Narrow(const wchar_t* text) {
  return text ? std::string(text, text + wcslen(text)) : "(null)";
}

TEST(ErrorTable, EachCodeHasItsValueTextAndExitCode) {
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, static_cast<uint32_t>(c.code));
    const FrameworkError* error = FindFrameworkError(c.code);
    // Stops the test before a null entry is read on the next line; later rows then go unchecked.
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(c.exitCode, error->exitCode);
    EXPECT_EQ(Narrow(c.text), Narrow(FrameworkErrorText(c.code, false)));
  }
}

TEST(ErrorTable, OnlyNoDeviceChangesItsTextInARemoteSession) {
  for (const ErrorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const char* expected =
        c.code == DX_E_NO_DEVICE ? "Direct3D does not work over a remote session." : nullptr;
    // A row without a remote text of its own must give the local one. Both sides are std::string,
    // so contents are compared, not pointers.
    EXPECT_EQ(expected ? expected : Narrow(c.text), Narrow(FrameworkErrorText(c.code, true)));
  }
}

TEST(ErrorTable, CodesOutsideTheTableHaveNoEntry) {
  // 0x80040900 and 0x80040909 sit directly beside the first and last codes, so they catch a range
  // check that is off by one.
  const struct {
    const char* name;
    uint32_t code;
  } others[] = {
      {"E_FAIL", 0x80004005u},
      {"E_OUTOFMEMORY", 0x8007000Eu},
      {"Win32 file not found", 0x80070002u},
      {"one below the table", 0x80040900u},
      {"one above the table", 0x80040909u},
      {"success", 0u},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.name);
    EXPECT_EQ(nullptr, FindFrameworkError(static_cast<int32_t>(other.code)));
    EXPECT_EQ(nullptr, FrameworkErrorText(static_cast<int32_t>(other.code), false));
    EXPECT_EQ(nullptr, FrameworkErrorText(static_cast<int32_t>(other.code), true));
  }
}

}  // namespace
