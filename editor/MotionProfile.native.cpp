// Path text conversions of MotionProfile for the native build: each byte is the code
// point of the same value, so any 8-bit path survives the round trip.
#include "MotionProfile.h"

std::wstring ProfileTextToWide(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::string ProfileTextToNarrow(const std::wstring& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text)
    narrow.push_back(static_cast<unsigned long>(c) <= 0xFF ? static_cast<char>(c) : '?');
  return narrow;
}
