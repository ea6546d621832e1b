// NumberText: see NumberText.h.
#include "NumberText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Converts numbers to decimal text and back. The writers append at the caller's pointer, return
// the new end and add no terminator, so calls chain and the caller supplies the room.
// AppendProfileNumber hands finite values to AppendFixed, which rounds in integers and writes the
// whole part through AppendUnsigned. The parsers take terminated text and turn unreadable input
// into 0 instead of reporting an error.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

char* AppendUnsigned(char* out, uint32_t value) {
  // Remainders come out lowest digit first, so they are collected here and copied backwards. Ten
  // places hold 4294967295, and the do loop still yields a digit for 0.
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  return out;
}

char* AppendFixed(char* out, float value, int decimals) {
  const uint32_t scale = decimals == 1 ? 10 : 1000;

  // NaN, infinities and values of 2^31 and above (whole numbers, nothing to round):
  // the library's own formatting.
  if (!(std::fabs(value) < 2147483648.0f)) {
    char text[FIXED_TEXT_MAX];
    int n = std::snprintf(text, sizeof text, decimals == 1 ? "%0.1f" : "%0.3f",
                          static_cast<double>(value));
    // snprintf returns a negative value on failure and the untruncated length when the text did
    // not fit, so the count is clamped before it sizes the copy.
    if (n < 0) n = 0;
    if (n > static_cast<int>(sizeof text) - 1) n = static_cast<int>(sizeof text) - 1;
    std::memcpy(out, text, static_cast<size_t>(n));
    return out + n;
  }

  // value = mantissa x 2^exponent exactly; value x scale rounded to the nearest
  // integer, ties to even.
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xFF;
  uint64_t mantissa = bits & 0x7FFFFF;
  int exponent;
  if (biased == 0) {
    exponent = 1 - 150;
  } else {
    mantissa |= 0x800000;
    exponent = static_cast<int>(biased) - 150;
  }
  const uint64_t scaled = mantissa * scale;  // below 2^34
  uint64_t units;
  if (exponent >= 0) {
    units = scaled << exponent;  // exponent <= 7 below 2^31
  } else if (-exponent >= 40) {
    units = 0;  // below 2^-6 units
  } else {
    const int shift = -exponent;
    units = scaled >> shift;
    const uint64_t rest = scaled & ((uint64_t(1) << shift) - 1);
    const uint64_t half = uint64_t(1) << (shift - 1);
    // 0.25 with one decimal has shift 25, units 2 and rest equal to half, so the even 2 stays;
    // 0.75 is also a tie, but its odd 7 becomes 8.
    if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  }

  // The sign comes from the bit, not from the rounded value, so -0.04 with one decimal is "-0.0".
  if (negative) *out++ = '-';
  out = AppendUnsigned(out, static_cast<uint32_t>(units / scale));
  *out++ = '.';
  uint32_t fraction = static_cast<uint32_t>(units % scale);
  // Counting places down keeps leading zeros: a fraction of 5 in thousandths is written "005".
  for (uint32_t place = scale / 10; place > 0; place /= 10) {
    *out++ = static_cast<char>('0' + fraction / place);
    fraction %= place;
  }
  return out;
}

char* AppendProfileNumber(char* out, float value) {
  if (std::isfinite(value)) return AppendFixed(out, value, 1);
  const char* text = value < 0.0f ? "-1e39" : "1e39";  // NaN compares false: "1e39"
  while (*text) *out++ = *text++;
  return out;
}

std::string FormatProfileNumber(float value) {
  char text[FIXED_TEXT_MAX];
  return std::string(text, AppendProfileNumber(text, value));
}

float ParseDecimal(const char* text) {
  const char* p = text;
  while (IsBlank(*p)) ++p;

  // Copy the decimal prefix so that strtod sees nothing else ("inf", hexadecimal).
  std::string number;
  if (*p == '+' || *p == '-') number += *p++;
  size_t digits = 0;
  for (; IsDigit(*p); ++digits) number += *p++;
  if (*p == '.') {
    number += *p++;
    for (; IsDigit(*p); ++digits) number += *p++;
  }
  if (digits == 0) return 0.0f;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An exponent mark without digits is left out, so "2e+" reads as 2.
    if (IsDigit(*q)) {
      while (p != q) number += *p++;
      while (IsDigit(*p)) number += *p++;
    }
  }
  // Beyond the float range (from half an ulp above the largest float): infinite.
  const double wide = std::strtod(number.c_str(), nullptr);
  if (std::fabs(wide) >= 3.4028235677973366e38) return wide < 0 ? -HUGE_VALF : HUGE_VALF;
  return static_cast<float>(wide);
}

int32_t ParseInteger(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  // strtoll saturates at its own limits, so longer text is clamped here too: "3000000000" gives
  // 2147483647.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
