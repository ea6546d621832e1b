// The editor's one number text: how the grid, its total, the .tavro file and the
// sample export write a number, and how the grid and the file read one. Pure C++,
// free of windows.h, so both builds (and the native tests) format alike; used on the
// dialog's thread.
//
// Writing rounds the float's exact binary value to the nearest, ties to even, as C's
// "%0.1f" and "%0.3f" do: 0.25 is "0.2", 0.35f (slightly above) is "0.4". Reading
// takes only decimal text: "inf", "nan" and hexadecimal read as 0. So the grid and the
// .tavro file, which are read back, write a value that is not finite as a decimal
// number beyond the float range instead (AppendProfileNumber).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Room AppendFixed may need; it writes no terminator.
const size_t FIXED_TEXT_MAX = 64;

// Appends value with `decimals` (1 or 3) digits after the point and returns the end;
// NaN and the infinities as the C library writes them ("nan", "inf", "-inf").
char* AppendFixed(char* out, float value, int decimals);
inline char* AppendFixed3(char* out, float value) { return AppendFixed(out, value, 3); }

// A time or target as the grid, its total and the .tavro file write it: one decimal,
// but an infinity as "1e39" or "-1e39", beyond the float range, which ParseDecimal
// reads back as that infinity. NaN, which no text reads back as, is written as "1e39":
// read back it is refused as an infinity is.
char* AppendProfileNumber(char* out, float value);
std::string FormatProfileNumber(float value);

// Appends value in decimal ("%u") and returns the end; at most 10 characters.
char* AppendUnsigned(char* out, uint32_t value);

// Decimal floating-point conversion of the longest prefix, after leading white space,
// shaped like [sign] digits [. digits] [e [sign] digits]; 0 when no digit leads. A
// value beyond the float range is infinite.
float ParseDecimal(const char* text);

// Decimal integer conversion: optional sign and digits, 0 when nothing fits,
// saturated at the limits of 32 bits.
int32_t ParseInteger(const char* text);
