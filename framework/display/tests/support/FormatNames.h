// Names of Direct3D 9 values for the matching tool and for readable test failures:
// formats, multisample types, presentation intervals, match types and result codes.
// Names are the platform's without their prefix (X8R8G8B8, D24S8, NONE, IMMEDIATE).
// Any thread.
#pragma once

#include <d3d9.h>

#include <string>

// The name of a format, or its number when it has none here.
std::string FormatName(D3DFORMAT format);
// A name (case ignored, with or without "D3DFMT_") or a number; false for neither.
bool ParseFormat(const std::string& text, D3DFORMAT* format);

// NONE, NONMASKABLE or the number of samples.
std::string MultiSampleName(D3DMULTISAMPLE_TYPE type);
bool ParseMultiSample(const std::string& text, D3DMULTISAMPLE_TYPE* type);

// IMMEDIATE, DEFAULT, ONE, TWO, THREE, FOUR, else the number in hex.
std::string IntervalName(DWORD interval);

// ignore, preserve, closest (or 0, 1, 2).
bool ParseMatchType(const std::string& text, UINT* type);

// S_OK, the framework's DX_E_ codes, E_INVALIDARG, E_OUTOFMEMORY, else hex.
std::string ResultName(HRESULT hr);

// 0x and eight hexadecimal digits.
std::string HexText(DWORD value);

// A decimal or 0x-hexadecimal unsigned 32-bit number, the whole text.
bool ParseNumber(const std::string& text, UINT* value);
