// The media folder search.
#include "MediaFolder.h"

#include <cstdio>
#include <cstring>

#include "FrameworkErrors.h"

namespace {

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

HRESULT FindMediaFolder(char* folder, const char* file) {
  if (!file || !file[0] || !folder) return E_INVALIDARG;

  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  program[MAX_PATH - 1] = '\0';
  if (char* slash = strrchr(program, '\\')) *slash = '\0';

  const char* const forms[][2] = {{"%s\\media\\%s", "%s\\media\\"},
                                  {"%s\\..\\media\\%s", "%s\\..\\media\\"}};
  for (const auto& form : forms) {
    // A candidate cut short at 259 characters could name another file, or the media
    // folder itself: it does not count.
    char candidate[MAX_PATH];
    const int length = snprintf(candidate, sizeof candidate, form[0], program, file);
    if (length >= 0 && length < MAX_PATH && Exists(candidate)) {
      snprintf(folder, MAX_PATH, form[1], program);
      return S_OK;
    }
  }
  return DX_E_MEDIA_MISSING;
}
