// The matching tool: its reader on malformed and full descriptions (in process), and
// the program itself on the sample in the repository, on the real adapter, and with
// bad arguments (run as a child process beside this test).
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "MatchToolInput.h"

namespace {

// The exit code starts as all ones, so a tool that never started cannot pass for one that ended
// with 0 or 1.
struct ToolRun {
  DWORD exitCode = 0xFFFFFFFF;
  std::string out, err;
};

// Reads in binary and drops each CR itself, so that the tool's output and the expected files
// compare equal whichever line ends they were saved with. A file that cannot be opened reads as an
// empty string.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string whole = text.str();
  std::string stripped;
  for (char c : whole) {
    if (c != '\r') stripped += c;
  }
  return stripped;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  // The trailing separator is kept, so callers can append a file name directly. Without any
  // separator, npos + 1 wraps to 0 and the folder is empty.
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// A child can use the handle only if it is marked inheritable here and CreateProcessA is told to
// pass handles on. Read sharing lets the file be read while a write handle is still open, and
// CREATE_ALWAYS empties any leftover of the same name.
HANDLE InheritableFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs device_match_tool.exe with the arguments; its output with CR removed. Each run
// writes files of its own: an ended child's handles may close a little after it ends.
ToolRun RunTool(const std::string& arguments) {
  // The counter separates the runs within this process and the process id separates test programs
  // running at the same time, so no two runs share an output file.
  static int runs = 0;
  const std::string folder = ProgramFolder();
  const std::string stem = folder + "device_match_tool_test." +
                           std::to_string(GetCurrentProcessId()) + "." + std::to_string(++runs);
  const std::string outPath = stem + ".out";
  const std::string errPath = stem + ".err";
  ToolRun run;
  HANDLE out = InheritableFile(outPath);
  HANDLE err = InheritableFile(errPath);
  EXPECT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_NE(err, INVALID_HANDLE_VALUE);
  // The program path is quoted because its folder may contain spaces. The arguments are passed on
  // as they are, so callers quote their own where needed.
  std::string command = "\"" + folder + "device_match_tool.exe\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // Without this flag the three handles below are ignored and the output would not reach the
  // files.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  // No application name is given, so the program is taken from the quoted start of the command
  // line. That parameter is not const, hence the modifiable string. The TRUE passes on the
  // inheritable handles.
  const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  EXPECT_TRUE(started) << "CreateProcess failed: " << GetLastError();
  if (started) {
    // The wait ends after a minute at the latest. The exit code of a child still running then
    // reads as STILL_ACTIVE, 259, which none of the tests expects, so a hanging tool shows up as a
    // failure.
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // This process's own handles are closed before the files are deleted: they do not share delete
  // access, so DeleteFileA would fail while they are open.
  CloseHandle(out);
  CloseHandle(err);
  run.out = ReadWhole(outPath);
  run.err = ReadWhole(errPath);
  DeleteFileA(outPath.c_str());
  DeleteFileA(errPath.c_str());
  return run;
}

// The build has to define the macro as a string. The path is put into command lines without
// quotes, so it must not contain spaces.
const std::string kSamples = TAVRO_TOOL_SAMPLES_DIR;

TEST(DeviceMatchTool, SamplesGiveTheDocumentedOutput) {
  struct Case {
    const char* name;
    const char* files;  // in samples/, space-separated
    const char* expected;
  } cases[] = {
      {"the framework's requests on two adapters", "two-adapters.txt callers.txt",
       "two-adapters-callers.expected"},
      {"caps naming another adapter's ordinal", "caps-ordinal.txt", "caps-ordinal.expected"},
      {"desktops changed for one request", "two-adapters.txt desktop-changes.txt",
       "two-adapters-desktop-changes.expected"},
  };
  // Each case joins its sample files into one command line, in the order given, and compares the
  // whole output with the expected file. Any change to the tool's wording or number formats
  // therefore means updating those files too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream names(c.files);
    std::string arguments, name;
    while (names >> name) arguments += " " + kSamples + "/" + name;
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, ReadWhole(kSamples + "/" + c.expected));
  }
}

// Depends on the machine: it needs exactly one adapter with a usable HAL device, with these
// formats. D24X8 is the expected depth choice because, for 8-bit channels and no depth or stencil
// wish, the ranks are 16 for D16, 8 for D24X8 and 8 + 8 = 16 for D24S8. Flags is 2, the discard
// flag, because a depth-stencil format was found. A request that finds no device is an answer like
// any other, and the tool still exits with 0.
TEST(DeviceMatchTool, RealAdapter) {
  const ToolRun run = RunTool("--real " + kSamples + "/callers.txt");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  for (const char* line : {
           "catalogue: 1 adapter\n",
           "  combo X8R8G8B8 / X8R8G8B8 windowed\n    depth-stencil: D16 D24X8 D24S8\n",
           "request startup: S_OK adapterOrdinal=0 adapterFormat=X8R8G8B8 "
           "behaviorFlags=0x00000040 BackBufferWidth=640 BackBufferHeight=480 "
           "BackBufferFormat=X8R8G8B8 BackBufferCount=1 MultiSampleType=NONE "
           "MultiSampleQuality=0 SwapEffect=1 Windowed=1 EnableAutoDepthStencil=1 "
           "AutoDepthStencilFormat=D24X8 Flags=0x00000002",
           "request monitor-change: DX_E_NO_DEVICE\n",
       }) {
    // Each text is searched for on its own, so other output may stand between them and their order
    // is not checked.
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
  }
}

TEST(DeviceMatchTool, Arguments) {
  const std::string bad =
      ProgramFolder() + "device_match_tool_test." + std::to_string(GetCurrentProcessId()) + ".txt";
  std::ofstream(bad) << "adapter A\nrefresh 60\n";
  const std::string third = ProgramFolder() + "device_match_tool_test." +
                            std::to_string(GetCurrentProcessId()) + ".third.txt";
  // The request itself is well formed. It fails only against the adapters of the sample file,
  // which have no ordinal 2, so the error names the request instead of a file and line.
  std::ofstream(third) << "request r\n  desktop 2 X8R8G8B8 1024x768\n";
  struct Case {
    const char* name;
    std::string arguments;
    DWORD exitCode;
    std::string out, err;  // found in the output
  } cases[] = {
      {"help", "--help", 0, "usage: device_match_tool [--real] FILE...", ""},
      {"help: the caps' ordinal", "--help", 0, "vs=<major>.<minor> ordinal=<n>", ""},
      {"help: a request's desktop", "--help", 0,
       "    desktop <ordinal> <format> <w>x<h>[@<hz>] | desktop <ordinal> fail\n", ""},
      {"nothing to read", "", 1, "", "device_match_tool: no input (try --help)"},
      {"missing file", kSamples + "/no-such-file.txt", 1, "",
       "device_match_tool: cannot read " + kSamples + "/no-such-file.txt"},
      {"bad line: file and line", kSamples + "/callers.txt \"" + bad + "\"", 1, "",
       "device_match_tool: " + bad + ":2: unknown line \"refresh\""},
      {"--real with adapters", "--real " + kSamples + "/two-adapters.txt", 1, "",
       "--real takes no adapter descriptions"},
      {"--real with a request's desktop", "--real " + kSamples + "/desktop-changes.txt", 1, "",
       "device_match_tool: --real takes no desktop in a request"},
      {"a request's desktop of an adapter not described",
       kSamples + "/two-adapters.txt \"" + third + "\"", 1, "",
       "device_match_tool: request r: no adapter 2 for its desktop"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunTool(c.arguments);
    // These checks are expectations, not assertions, so the loop runs on after a failure and the
    // two files are still deleted below.
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
  DeleteFileA(bad.c_str());
  DeleteFileA(third.c_str());
}

TEST(MatchToolInput, MalformedLines) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"rule outside an adapter", "modes X8R8G8B8 640x480", "t:1: \"modes\" outside an adapter"},
      {"adapter without description", "adapter   ", "t:1: adapter needs a description"},
      {"unknown format", "adapter A\n  modes X9R9G9B9 640x480",
       "t:2: modes needs <format> <width>x<height>[@<hz>] ..."},
      {"bad size", "adapter A\n\n  modes X8R8G8B8 640by480", "t:3: bad mode \"640by480\""},
      {"negative size", "adapter A\nmodes X8R8G8B8 -640x480", "t:2: bad mode \"-640x480\""},
      {"desktop without size", "adapter A\ndesktop X8R8G8B8",
       "t:2: desktop needs <format> <width>x<height>[@<hz>] or fail"},
      {"windowed other than 0, 1, *", "adapter A\ndevicetype * * 2",
       "t:2: devicetype needs <adapter format> <back-buffer format> <windowed>"},
      {"multisample type 17", "adapter A\nmultisample * * 17 1",
       "t:2: multisample needs <surface format> <windowed> <type> <quality levels>"},
      {"bad caps item", "adapter A\ncaps vs=3", "t:2: bad caps item \"vs=3\""},
      {"unknown interval", "adapter A\ncaps intervals=ONE|FIVE",
       "t:2: bad caps item \"intervals=ONE|FIVE\""},
      {"caps ordinal not a number", "adapter A\ncaps ordinal=one",
       "t:2: bad caps item \"ordinal=one\""},
      {"request desktop without ordinal", "request r\ndesktop X8R8G8B8 640x480",
       "t:2: desktop in a request needs <ordinal> <format> <width>x<height>[@<hz>] or "
       "<ordinal> fail"},
      {"request desktop without size", "request r\ndesktop 0 X8R8G8B8",
       "t:2: desktop in a request needs <ordinal> <format> <width>x<height>[@<hz>] or "
       "<ordinal> fail"},
      {"unknown keyword", "adapter A\nrefresh 60", "t:2: unknown line \"refresh\""},
      {"input outside a request", "input Windowed=1", "t:1: input outside a request"},
      {"request without name", "request", "t:1: request needs one name"},
      {"unknown field", "request r\ninput Windowd=1", "t:2: bad input item \"Windowd=1\""},
      {"number too large", "request r\ninput BackBufferWidth=4294967296",
       "t:2: bad input item \"BackBufferWidth=4294967296\""},
      {"unknown match type", "request r\nmatch windowed=keep",
       "t:2: bad match item \"windowed=keep\""},
      {"input line after an adapter", "request r\nadapter A\ninput Windowed=1",
       "t:3: input outside a request"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream text(c.text);
    // A fresh input for each case, so nothing read before one error can carry over into the next.
    MatchToolInput input;
    std::string error;
    EXPECT_FALSE(ReadMatchToolInput(text, "t", &input, &error));
    EXPECT_EQ(error, c.error);
  }
}

// The text mixes the spellings the reader has to accept: names in either case, formats with or
// without the D3DFMT_ prefix, "*" for anything, and match types as words or numbers. A "#" starts
// a comment on the first line and after the desktop mode, yet stays part of the adapter's
// description.
TEST(MatchToolInput, FullDescription) {
  std::istringstream text(R"(# comment
adapter  Card #2 of 3
  desktop r5g6b5 1024x768@75   # names ignore case
  modes X8R8G8B8 640x480 800x600@60
  modes D3DFMT_R5G6B5 1024x768@0
  caps devcaps=0x10 intervals=IMMEDIATE|TWO vs=2.0
  monitor 0x1234
  devicetype X8R8G8B8 * 1
  devicetype * R5G6B5 *
  depth * D24S8
  multisample D24S8 0 4 3
adapter Other
  caps fail
  desktop fail
  caps ordinal=0
request r1
  desktop 1 X8R8G8B8 800x600@72
  desktop 0 fail
  input Windowed=1 BackBufferWidth=800
  input AutoDepthStencilFormat=D24S8 MultiSampleType=NONMASKABLE behaviorFlags=0x20
  match windowed=preserve resolution=closest DEPTHFORMAT=2
request r2
  input none
  match none
)");
  MatchToolInput input;
  std::string error;
  // Asserted, as are the sizes below, because the lines that follow index into the vectors and
  // would read out of bounds after a failed read.
  ASSERT_TRUE(ReadMatchToolInput(text, "t", &input, &error)) << error;
  ASSERT_EQ(input.adapters.size(), 2u);

  const FakeAdapter& card = input.adapters[0];
  EXPECT_EQ(card.description, "Card #2 of 3");
  EXPECT_EQ(card.desktop.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(card.desktop.Width, 1024u);
  EXPECT_EQ(card.desktop.RefreshRate, 75u);
  // Two modes lines add up to one list in the order written, two modes from the first line and one
  // from the second.
  ASSERT_EQ(card.modes.size(), 3u);
  EXPECT_EQ(card.modes[0].RefreshRate, 0u);
  EXPECT_EQ(card.modes[1].Width, 800u);
  EXPECT_EQ(card.modes[2].Format, D3DFMT_R5G6B5);
  EXPECT_EQ(card.caps.DevCaps, 0x10u);
  EXPECT_EQ(card.caps.PresentationIntervals,
            static_cast<DWORD>(D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_TWO));
  EXPECT_EQ(card.caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
  EXPECT_EQ(card.monitor, reinterpret_cast<HMONITOR>(0x1234));
  ASSERT_EQ(card.deviceTypes.size(), 2u);  // the accept-all default replaced
  EXPECT_EQ(card.deviceTypes[0].backBufferFormat, kAnyFormat);
  EXPECT_EQ(card.deviceTypes[0].windowed, 1);
  EXPECT_EQ(card.deviceTypes[1].windowed, kAnyWindowed);
  ASSERT_EQ(card.depthFormats.size(), 1u);
  EXPECT_EQ(card.blending.size(), 1u);  // not named: still the default
  ASSERT_EQ(card.multiSamples.size(), 1u);
  EXPECT_EQ(card.multiSamples[0].surfaceFormat, D3DFMT_D24S8);
  // The type is given as its number, and 4 is the value of D3DMULTISAMPLE_4_SAMPLES.
  EXPECT_EQ(card.multiSamples[0].type, D3DMULTISAMPLE_4_SAMPLES);
  EXPECT_EQ(card.multiSamples[0].qualityLevels, 3u);
  EXPECT_FALSE(card.capsOrdinal.has_value());  // the adapter's own
  // The second adapter has two caps lines, and both must hold: the later ordinal=0 does not undo
  // the earlier fail. The optional tells an ordinal given as 0 from one not given at all.
  EXPECT_TRUE(FAILED(input.adapters[1].capsResult));
  EXPECT_TRUE(FAILED(input.adapters[1].desktopResult));
  EXPECT_EQ(input.adapters[1].capsOrdinal, std::optional<UINT>(0));

  ASSERT_EQ(input.requests.size(), 2u);
  const MatchRequest& r1 = input.requests[0];
  // A request's desktops stay in the order written, here ordinal 1 before ordinal 0, so the index
  // is not the ordinal.
  ASSERT_EQ(r1.desktops.size(), 2u);
  EXPECT_EQ(r1.desktops[0].ordinal, 1u);
  EXPECT_EQ(r1.desktops[0].mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(r1.desktops[0].mode.Height, 600u);
  EXPECT_EQ(r1.desktops[0].mode.RefreshRate, 72u);
  EXPECT_EQ(r1.desktops[0].result, D3D_OK);
  EXPECT_EQ(r1.desktops[1].ordinal, 0u);
  EXPECT_TRUE(FAILED(r1.desktops[1].result));
  EXPECT_TRUE(r1.hasInput);
  // The values come from two input lines, which fill one record: the second adds to the first and
  // does not replace it.
  EXPECT_EQ(r1.input.presentParams.Windowed, 1);
  EXPECT_EQ(r1.input.presentParams.BackBufferWidth, 800u);
  EXPECT_EQ(r1.input.presentParams.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(r1.input.presentParams.MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);
  EXPECT_EQ(r1.input.behaviorFlags, 0x20u);
  EXPECT_TRUE(r1.hasOptions);
  EXPECT_EQ(r1.options.windowed, static_cast<UINT>(MATCH_PRESERVE));
  EXPECT_EQ(r1.options.resolution, static_cast<UINT>(MATCH_CLOSEST));
  // Written as DEPTHFORMAT=2 in the text, so this covers both a field name in capitals and a match
  // type given by number.
  EXPECT_EQ(r1.options.depthFormat, static_cast<UINT>(MATCH_CLOSEST));
  EXPECT_EQ(r1.options.adapterOrdinal, static_cast<UINT>(MATCH_IGNORE));
  EXPECT_EQ(input.requests[1].name, "r2");
  EXPECT_TRUE(input.requests[1].desktops.empty());
  // The word "none" leaves both marks false, so a request without input or options can be told
  // from one that gives them.
  EXPECT_FALSE(input.requests[1].hasInput);
  EXPECT_FALSE(input.requests[1].hasOptions);
}

}  // namespace
