/*
 * Runs a child process with its output and error joined in one anonymous pipe, and polls that pipe
 * until the child ends or its time is up. The helper drains what the pipe holds at that moment;
 * the main function calls it on each turn of the wait loop and once more after the end, for the
 * last bytes.
 */
#include "ProgramOutput.h"

namespace {

// Appends what the pipe holds now, without waiting for more.
void TakeWhatThePipeHolds(HANDLE readEnd, std::string* output) {
  char chunk[4096];
  DWORD available = 0, got = 0;
  // ReadFile blocks on an empty pipe, so it runs only after the peek has reported bytes, and asks
  // for no more than those.
  while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available &&
         ReadFile(readEnd, chunk, available < sizeof chunk ? available : sizeof chunk, &got,
                  nullptr) &&
         got) {
    output->append(chunk, got);
  }
}

}  // namespace

std::string ProgramOutput(std::wstring commandLine, const std::wstring& folder,
                          DWORD timeoutMs) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return "no pipe";
  // CreatePipe made both ends inheritable; the child needs only the write end.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process;
  const BOOL started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                      nullptr, folder.c_str(), &startup, &process);
  CloseHandle(writeEnd);
  std::string output;
  if (started) {
    // Taken while it runs too, so that a program that writes more than the pipe holds
    // does not wait on it.
    const DWORD start = GetTickCount();
    bool ended = false;
    for (;;) {
      TakeWhatThePipeHolds(readEnd, &output);
      if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
        ended = true;
        break;
      }
      // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
      // ms.
      if (GetTickCount() - start >= timeoutMs) break;
    }
    if (!ended) TerminateProcess(process.hProcess, 1);
    // TerminateProcess returns before the process is gone, so its end is awaited before the last
    // drain.
    WaitForSingleObject(process.hProcess, 5000);
    TakeWhatThePipeHolds(readEnd, &output);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    if (!ended) output += " (timed out)";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return started ? output : "not started";
}
