// A console program run by a test, with what it writes. Windows only.
#pragma once

#include <windows.h>

#include <string>

// Runs <commandLine> with <folder> as its current folder, waiting timeoutMs at most (then
// ending it), and returns its standard output and error with trailing line ends cut,
// " (timed out)" added when it had to be ended, or "not started" / "no pipe". Reads only
// what the pipe holds, while the program runs and once it has ended, never waiting for
// more, so that nothing that inherited the pipe (Wine's debugger after a crash) can hold
// the test.
std::string ProgramOutput(std::wstring commandLine, const std::wstring& folder,
                          DWORD timeoutMs);
