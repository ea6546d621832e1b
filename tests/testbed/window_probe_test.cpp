// window_probe.exe as the test bed's checks read it: the line of a window of this test's
// own, found by its handle among every window of the desktop, carries its title whole in
// UTF-8 and goes on with its class, for titles up to the 255 UTF-16 units that the probe
// reads. Runs the probe beside this test program (bin/window_probe.exe).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "ProgramOutput.h"

namespace {

const wchar_t kClass[] = L"TavroWindowProbeTarget";  // as the probe prints it

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\'));
}

// <count> copies of <text>.
template <typename Text>
Text Repeated(const Text& text, int count) {
  Text whole;
  for (int i = 0; i < count; ++i) whole += text;
  return whole;
}

// How the probe's line for the window starts.
std::string LineStart(HWND window) {
  char start[64];
  std::snprintf(start, sizeof start, "window %p \"", static_cast<void*>(window));
  return start;
}

// The probe's line for the window, without its line end; "" when it printed none.
std::string ProbeLineOf(HWND window, std::string* output) {
  const std::wstring folder = ProgramFolder();
  *output = ProgramOutput(L"\"" + folder + L"\\window_probe.exe\"", folder, 60000);
  std::istringstream lines(*output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(LineStart(window), 0) == 0) return line;
  }
  return "";
}

TEST(WindowProbe, PrintsAWindowsTitleWholeInUtf8) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClass;
  ASSERT_TRUE(RegisterClassW(&windowClass));

  const struct {
    const char* name;
    std::wstring title;
    std::string utf8;
  } cases[] = {
      {"plain text", L"Tavro probe target", "Tavro probe target"},
      {"no title", L"", ""},
      {"255 characters of three bytes each (765 bytes)", Repeated<std::wstring>(L"\x20AC", 255),
       Repeated<std::string>("\xE2\x82\xAC", 255)},
      {"127 characters of two UTF-16 units and four bytes each",
       L"x" + Repeated<std::wstring>(L"\xD83D\xDE00", 127),
       "x" + Repeated<std::string>("\xF0\x9F\x98\x80", 127)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown without taking the activation from another test program.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, c.title.c_str(), WS_POPUP, 0, 0, 40, 30,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);

    std::string output;
    const std::string line = ProbeLineOf(window, &output);
    ASSERT_FALSE(line.empty()) << "no line for the window in:\n" << output;
    const std::string expected =
        LineStart(window) + c.utf8 + "\" class TavroWindowProbeTarget pid ";
    EXPECT_EQ(line.substr(0, expected.size()), expected);
    DestroyWindow(window);
  }
}

}  // namespace
