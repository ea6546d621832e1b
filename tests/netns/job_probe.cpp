// job_probe: a Windows console program for tests/netns/wine_job.sh. It prints one line to
// its standard output and one to its standard error and returns 3; with the argument
// "wait" it then waits (60 s at most) to be ended from outside.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::printf("job_probe: standard output\n");
  std::fflush(stdout);
  std::fprintf(stderr, "job_probe: standard error\n");
  if (argc > 1 && std::strcmp(argv[1], "wait") == 0) Sleep(60000);
  return 3;
}
