// DecodeAnsiText for the native build (fuzzers, simulator, native tests): Latin-1,
// one byte one character.
#include "DiscoveryProtocol.h"

std::wstring DecodeAnsiText(const uint8_t* bytes, size_t count) {
  return std::wstring(bytes, bytes + count);
}
