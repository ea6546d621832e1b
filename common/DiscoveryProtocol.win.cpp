// DecodeAnsiText for the Windows build: the thread's ANSI code page (CP_THREAD_ACP).
#include "DiscoveryProtocol.h"

#include <windows.h>

// Converts in two calls, the first only measuring, so the string has exactly the size needed.
// Empty input, a count beyond the range of int and a failed conversion all give an empty string.
std::wstring DecodeAnsiText(const uint8_t* bytes, size_t count) {
  if (count == 0 || count > 0x7FFFFFFF) return std::wstring();
  const char* text = reinterpret_cast<const char*>(bytes);
  int length = static_cast<int>(count);
  int units = MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  units = MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, &wide[0], units);
  wide.resize(units > 0 ? static_cast<size_t>(units) : 0);
  return wide;
}
