// The editor's one number text: how the grid, its total, the .tavro file and the
// sample export write a number, and how the grid and the file read one. Pure C++,
// free of windows.h, so both builds (and the native tests) format alike; used on the
// dialog's thread.
//
// Writing rounds the float's exact binary value to the nearest, ties to even, as C's
// "%0.1f" and "%0.3f" do: 0.25 is "0.2", 0.35f (slightly above) is "0.4". Reading
// takes only decimal text: "inf", "nan" and hexadecimal read as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Room AppendFixed may need; it writes no terminator.
const size_t FIXED_TEXT_MAX = 64;

// Appends value with `decimals` (1 or 3) digits after the point and returns the end.
char* AppendFixed(char* out, float value, int decimals);
inline char* AppendFixed1(char* out, float value) { return AppendFixed(out, value, 1); }
inline char* AppendFixed3(char* out, float value) { return AppendFixed(out, value, 3); }
std::string FormatFixed1(float value);

// Appends value in decimal ("%u") and returns the end; at most 10 characters.
char* AppendUnsigned(char* out, uint32_t value);

// Decimal floating-point conversion of the longest prefix, after leading white space,
// shaped like [sign] digits [. digits] [e [sign] digits]; 0 when no digit leads. A
// value beyond the float range is infinite.
float ParseDecimal(const char* text);

// Decimal integer conversion: optional sign and digits, 0 when nothing fits,
// saturated at the limits of 32 bits.
int32_t ParseInteger(const char* text);
