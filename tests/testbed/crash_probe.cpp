// crash_probe: a Windows console program that prints one line and then reads through a
// null pointer, for tests/testbed/crash_test.sh: in a test prefix such a crash must end
// the program at once, with its output and Wine's line naming the fault.
#include <cstdio>

namespace {
int* volatile g_nothing = nullptr;  // volatile: the compiler cannot see that it is null
}

int main() {
  std::printf("crash_probe: reading a null pointer\n");
  std::fflush(stdout);
  return *g_nothing;
}
