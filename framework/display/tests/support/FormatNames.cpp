// Value names of the matching tool.
#include "FormatNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FrameworkErrors.h"

namespace {

// Converts Direct3D 9 values to text and back by searching two constant tables, with numbers as
// the fallback for values that have no entry. FormatName and MultiSampleName print such values in
// decimal, IntervalName and ResultName through HexText. ParseFormat and ParseMultiSample hand
// unknown words to ParseNumber, so the printed numbers can be read back. The parsers write their
// output only when they return true, and no mutable state is shared.
struct FormatEntry {
  D3DFORMAT format;
  const char* name;
};

// One entry serves both directions, so adding a line here teaches FormatName and ParseFormat the
// same word. A format without an entry, such as D3DFMT_DXT1, prints as its decimal value,
// 827611204.
const FormatEntry kFormats[] = {
    {D3DFMT_UNKNOWN, "UNKNOWN"},
    {D3DFMT_R8G8B8, "R8G8B8"},
    {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},
    {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"},
    {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},
    {D3DFMT_A8R3G3B2, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "X4R4G4B4"},
    {D3DFMT_A2B10G10R10, "A2B10G10R10"},
    {D3DFMT_A8B8G8R8, "A8B8G8R8"},
    {D3DFMT_X8B8G8R8, "X8B8G8R8"},
    {D3DFMT_G16R16, "G16R16"},
    {D3DFMT_A2R10G10B10, "A2R10G10B10"},
    {D3DFMT_A16B16G16R16, "A16B16G16R16"},
    {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE"},
    {D3DFMT_D32, "D32"},
    {D3DFMT_D15S1, "D15S1"},
    {D3DFMT_D24S8, "D24S8"},
    {D3DFMT_D24X8, "D24X8"},
    {D3DFMT_D24X4S4, "D24X4S4"},
    {D3DFMT_D16, "D16"},
    {D3DFMT_D32F_LOCKABLE, "D32F_LOCKABLE"},
    {D3DFMT_D24FS8, "D24FS8"},
    {D3DFMT_D32_LOCKABLE, "D32_LOCKABLE"},
    {D3DFMT_S8_LOCKABLE, "S8_LOCKABLE"},
};

struct IntervalEntry {
  DWORD interval;
  const char* name;
};

const IntervalEntry kIntervals[] = {
    {D3DPRESENT_INTERVAL_IMMEDIATE, "IMMEDIATE"},
    {D3DPRESENT_INTERVAL_DEFAULT, "DEFAULT"},
    {D3DPRESENT_INTERVAL_ONE, "ONE"},
    {D3DPRESENT_INTERVAL_TWO, "TWO"},
    {D3DPRESENT_INTERVAL_THREE, "THREE"},
    {D3DPRESENT_INTERVAL_FOUR, "FOUR"},
};

}  // namespace

std::string HexText(DWORD value) {
  // Needs 11 bytes: "0x", eight digits for a 32-bit value and the terminator.
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

std::string FormatName(D3DFORMAT format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry.name;
  }
  return std::to_string(static_cast<unsigned long>(format));
}

bool ParseFormat(const std::string& text, D3DFORMAT* format) {
  const char* name = text.c_str();
  if (_strnicmp(name, "D3DFMT_", 7) == 0) name += 7;
  for (const FormatEntry& entry : kFormats) {
    if (_stricmp(entry.name, name) == 0) {
      *format = entry.format;
      return true;
    }
  }
  // The number is read from text, not from name, so "22" gives X8R8G8B8 while "D3DFMT_22" is
  // refused.
  UINT value;
  if (!ParseNumber(text, &value)) return false;
  *format = static_cast<D3DFORMAT>(value);
  return true;
}

std::string MultiSampleName(D3DMULTISAMPLE_TYPE type) {
  if (type == D3DMULTISAMPLE_NONE) return "NONE";
  if (type == D3DMULTISAMPLE_NONMASKABLE) return "NONMASKABLE";
  return std::to_string(static_cast<int>(type));
}

bool ParseMultiSample(const std::string& text, D3DMULTISAMPLE_TYPE* type) {
  UINT value;
  if (_stricmp(text.c_str(), "NONE") == 0) {
    value = D3DMULTISAMPLE_NONE;
  } else if (_stricmp(text.c_str(), "NONMASKABLE") == 0) {
    // The enumeration's value for this is 1, so the text "1" means the same; numbers run up to 16
    // and "17" is refused.
    value = D3DMULTISAMPLE_NONMASKABLE;
  } else if (!ParseNumber(text, &value) || value > D3DMULTISAMPLE_16_SAMPLES) {
    return false;
  }
  *type = static_cast<D3DMULTISAMPLE_TYPE>(value);
  return true;
}

std::string IntervalName(DWORD interval) {
  for (const IntervalEntry& entry : kIntervals) {
    // Compares the whole value, so a mask of several intervals matches no entry and prints in hex.
    if (entry.interval == interval) return entry.name;
  }
  return HexText(interval);
}

bool ParseMatchType(const std::string& text, UINT* type) {
  const char* const names[] = {"ignore", "preserve", "closest"};
  for (UINT value = 0; value < 3; ++value) {
    if (_stricmp(text.c_str(), names[value]) == 0 || text == std::to_string(value)) {
      *type = value;
      return true;
    }
  }
  return false;
}

std::string ResultName(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case DX_E_DIRECT3D_INIT: return "DX_E_DIRECT3D_INIT";
    case DX_E_NO_DEVICE: return "DX_E_NO_DEVICE";
    default: return HexText(static_cast<DWORD>(hr));
  }
}

bool ParseNumber(const std::string& text, UINT* value) {
  // strtoull would read empty text as 0 and accept a sign, so both are refused first.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  // The base is explicit so that "010" stays ten rather than becoming octal; a bare "0x" is read
  // as decimal and fails at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success.
  errno = 0;
  const unsigned long long number = strtoull(text.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || number > 0xFFFFFFFFull) return false;
  *value = static_cast<UINT>(number);
  return true;
}
