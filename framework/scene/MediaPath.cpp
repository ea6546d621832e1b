// The bounded media path join.
#include "MediaPath.h"

#include <cstring>

namespace {

// True when one of the name's parts, between '\' or '/' separators, is "..".
bool Climbs(const char* name) {
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
      if (*p == '\0') return false;
      part = p + 1;
    }
  }
}

}  // namespace

bool JoinMediaPath(char* out, size_t size, const char* folder, const char* name) {
  if (!out || size == 0) return false;
  out[0] = '\0';
  if (!folder || !name || !name[0] || Climbs(name)) return false;
  const size_t folderLength = std::strlen(folder), nameLength = std::strlen(name);
  if (folderLength + nameLength >= size) return false;
  std::memcpy(out, folder, folderLength);
  std::memcpy(out + folderLength, name, nameLength + 1);
  return true;
}
