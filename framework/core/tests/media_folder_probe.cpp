// A stand-in program for the media folder test: copied into a folder tree of the
// test's making, it prints what FindMediaFolder gives from there.
//   media_folder_probe <file name>
// prints "<HRESULT as 8 hex digits> <folder buffer>" on one line; the buffer holds
// "(unchanged)" before the call.
#include <cstdio>
#include <cstring>

#include "MediaFolder.h"

int main(int argc, char** argv) {
  char folder[MAX_PATH] = "(unchanged)";
  const HRESULT hr = FindMediaFolder(folder, argc > 1 ? argv[1] : "");
  printf("%08lX %s\n", static_cast<unsigned long>(hr), folder);
  return 0;
}
