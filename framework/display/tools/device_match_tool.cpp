// device_match_tool: builds the framework's adapter catalogue from an adapter table in
// a text file (through the fake Direct3D object) or from the real Direct3D 9, prints
// it, and runs FindValidDeviceSettings once per request, printing the chosen settings
// or the error. A console program; single thread. See --help for the formats.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CatalogueReport.h"
#include "DXEnumeration.h"
#include "DXState.h"
#include "DeviceMatching.h"
#include "FakeDirect3D9.h"
#include "FormatNames.h"
#include "MatchToolInput.h"

namespace {

// Reads the named files into one MatchToolInput, installs a DXState as the global g_DXState, has
// the catalogue built through it and prints it, then answers the requests in order. The input
// checks come first, because RunRequest indexes the fake's adapters with ordinals that
// CheckRequestDesktops has tested. Catalogue and requests share one fake object, so a request's
// desktop changes are undone after its call. The state must be in place before GetEnumeration and
// stay until the catalogue is destroyed and a real Direct3D object is released.
const char kHelp[] =
    R"(usage: device_match_tool [--real] FILE...

Builds the framework's Direct3D catalogue and matches device settings against it.
The FILEs are read in order. Their adapters make up a fake Direct3D 9 object, or,
with --real, the system's Direct3D 9 is asked (the FILEs then hold only requests).

Input, one item a line; '#' starts a comment (in an adapter line only at its start);
keywords, names and field names ignore case:

  adapter <description>        a new adapter, ordinals in the order described;
                               every check succeeds until rule lines narrow it
    desktop <format> <w>x<h>[@<hz>]   current display mode (default X8R8G8B8
                                      1280x1024@60); "desktop fail" fails the call
    modes <format> <w>x<h>[@<hz>] ... display modes, appended in order
    caps devcaps=<n> intervals=<n|IMMEDIATE|ONE|TWO|THREE|FOUR joined by |>
         vs=<major>.<minor> ordinal=<n>
                               (defaults 0x00010000, IMMEDIATE|ONE, 3.0 and the
                               adapter's own ordinal); ordinal is the caps'
                               AdapterOrdinal, with which the catalogue makes its
                               second blending check; "caps fail" makes
                               GetDeviceCaps fail
    monitor <n>                GetAdapterMonitor's handle
    devicetype <adapter format> <back-buffer format> <windowed>
    blending <adapter format> <back-buffer format>
    depth <adapter format> <depth format>
    depthmatch <adapter format> <back-buffer format> <depth format>
    multisample <surface format> <windowed> <type> <quality levels>
                               rule lines: the check they name (CheckDeviceType,
                               CheckDeviceFormat for blending or depth-stencil,
                               CheckDepthStencilMatch, CheckDeviceMultiSampleType)
                               succeeds when one line of its kind matches; the first
                               line of a kind replaces the accept-all default; a
                               format or windowed value of * matches anything

  request <name>               a FindValidDeviceSettings call
    desktop <ordinal> <format> <w>x<h>[@<hz>] | desktop <ordinal> fail
                               that adapter's current display mode (as
                               GetAdapterDisplayMode answers) for this call only,
                               as after a change of the desktop; the catalogue
                               stays the one built from the adapter's own
                               desktop line (not with --real)
    input none | input <field>=<value> ...
        fields: adapterOrdinal adapterFormat behaviorFlags BackBufferWidth
        BackBufferHeight BackBufferFormat BackBufferCount MultiSampleType
        MultiSampleQuality SwapEffect Windowed EnableAutoDepthStencil
        AutoDepthStencilFormat Flags FullScreen_RefreshRateInHz PresentationInterval
        (unnamed fields are 0; without an input line the call gets no input)
    match none | match <group>=<ignore|preserve|closest> ...
        groups: adapterOrdinal reserved windowed adapterFormat resolution
        backBufferFormat multiSample depthFormat stencilFormat presentFlags
        (unnamed groups are ignore; without a match line the call gets none)

  Values: numbers in decimal or 0x hex; formats by name without D3DFMT_ (X8R8G8B8,
  R5G6B5, D24S8, ...) or number; multisample types NONE, NONMASKABLE or 2 to 16.

Output: "catalogue: <n> adapters", then per adapter
  adapter <ordinal> "<display name>"
    modes: <format> <w>x<h>@<hz> ...
    device HAL: ordinal=<n> devcaps=<hex> intervals=<hex> vs=<major>.<minor> combos=<n>
    combo <adapter format> / <back-buffer format> <full-screen|windowed>
      depth-stencil: <formats>
      multisample: <type>(<quality count>) ...
      intervals: <intervals>
      conflicts: <depth format>+<type> ...
(an empty list reads "none"), then one line per request:
  request <name>: S_OK <field>=<value> ...      the chosen settings, in input words
  request <name>: <error>                        e.g. DX_E_NO_DEVICE

Exit code 0 when every file was read, 1 on a usage or input error.
)";

// Returns the exit code, so that main can end with "return Fail(...)". The message goes to stderr
// and leaves the report on stdout unmixed.
int Fail(const std::string& message) {
  fprintf(stderr, "device_match_tool: %s\n", message.c_str());
  return 1;
}

// Empty when every desktop that a request names belongs to a described adapter.
std::string CheckRequestDesktops(const MatchToolInput& input, bool real) {
  // Runs after all files are read, so a request may stand before the adapters it names.
  for (const MatchRequest& request : input.requests) {
    for (const RequestDesktop& desktop : request.desktops) {
      // A request's desktop is written into the fake's adapter table, which the real object does
      // not consult.
      if (real) return "--real takes no desktop in a request";
      // Ordinals count from 0: with two adapters described, 0 and 1 pass and 2 is refused.
      // RunRequest relies on this and does not check its index again.
      if (desktop.ordinal >= input.adapters.size()) {
        return "request " + request.name + ": no adapter " + std::to_string(desktop.ordinal) +
               " for its desktop";
      }
    }
  }
  return "";
}

// One FindValidDeviceSettings call, with the request's desktops in place for it only.
HRESULT RunRequest(const MatchRequest& request, FakeDirect3D9* fake, DeviceSettings* result) {
  // A copy of the whole table, taken before the first change, so that restoring needs no record of
  // which adapters were touched. With --real the request has no desktops and the table stays as it
  // was.
  const std::vector<FakeAdapter> own = fake->adapters;
  for (const RequestDesktop& desktop : request.desktops) {
    // Mode and result are replaced together, so a later entry for the same ordinal overrides both,
    // including an earlier failure.
    fake->adapters[desktop.ordinal].desktop = desktop.mode;
    fake->adapters[desktop.ordinal].desktopResult = desktop.result;
  }
  // A null pointer, not a zeroed structure, tells the matcher that the request has no input or no
  // options.
  const HRESULT hr = FindValidDeviceSettings(result, request.hasInput ? &request.input : nullptr,
                                             request.hasOptions ? &request.options : nullptr);
  // Without this the next request would start from this one's desktops instead of the described
  // ones.
  fake->adapters = own;
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  bool real = false;
  MatchToolInput input;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Acts when the loop reaches it: files named earlier have been read by then, and an error in
    // one of them ends the program before the help is printed.
    if (argument == "--help" || argument == "-h") {
      fputs(kHelp, stdout);
      return 0;
    }
    if (argument == "--real") {
      // Only noted here and evaluated after the loop, so the option may stand before or after the
      // files.
      real = true;
      continue;
    }
    // Any other argument is taken as a file name, so a mistyped option ends with "cannot read".
    std::ifstream file(argument);
    if (!file) return Fail("cannot read " + argument);
    std::string error;
    // Each file adds to the same input, so adapter ordinals run on: after a file with two
    // adapters, the next file's first one has ordinal 2.
    if (!ReadMatchToolInput(file, argument, &input, &error)) return Fail(error);
    ++files;
  }
  // With --real no file is needed; the run then prints the catalogue and answers no request.
  if (!real && files == 0) return Fail("no input (try --help)");
  if (real && !input.adapters.empty()) return Fail("--real takes no adapter descriptions");
  const std::string desktopProblem = CheckRequestDesktops(input, real);
  if (!desktopProblem.empty()) return Fail(desktopProblem);

  // The framework's state record with the fake, or with nothing for the real object.
  DXState state = {};
  // The global points to a local of main, so it has to be cleared before main returns.
  g_DXState = &state;
  // Built with --real too, because RunRequest takes it in both modes; there it has no adapters and
  // is not installed in the state.
  FakeDirect3D9 fake(input.adapters);
  if (!real) state.m_direct3D = &fake;

  const DXEnumeration* enumeration = GetEnumeration();
  // Looked at after GetEnumeration, since the pointer was left null for --real and a null here
  // means that no object was obtained. The requests still run and print their results.
  if (real && !state.m_direct3D) printf("Direct3D 9 is unavailable\n");
  if (enumeration) fputs(DescribeCatalogue(*enumeration).c_str(), stdout);

  for (const MatchRequest& request : input.requests) {
    // Fresh for each request, so no field carries over from the one before.
    DeviceSettings result = {};
    const HRESULT hr = RunRequest(request, &fake, &result);
    // A failed match is a result to print, not an error of the tool: the loop goes on and the exit
    // code stays 0.
    std::string line = "request " + request.name + ": " + ResultName(hr);
    if (SUCCEEDED(hr)) line += " " + DescribeSettings(result);
    printf("%s\n", line.c_str());
  }

  // The catalogue goes first, while g_DXState and the Direct3D object behind it still exist.
  DestroyEnumeration();
  // The fake lives on main's stack and ends with it, so only a real object is released.
  if (real && state.m_direct3D) state.m_direct3D->Release();
  g_DXState = nullptr;
  return 0;
}
