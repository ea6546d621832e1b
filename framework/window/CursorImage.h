// CursorImage: the rule that turns a cursor's bitmaps, as 32-bit bottom-up rows read
// from the platform, into the device cursor's A8R8G8B8 image. Free of windows.h, so
// the rule is tested natively; the device cursor (DeviceCursor.cpp) feeds it. Any
// thread.
#pragma once

#include <cstddef>
#include <cstdint>

// mask: the mask bitmap's rows, bottom-up, `width` pixels each; a monochrome cursor
// (color null) holds the AND mask above the XOR mask, so 2 * imageHeight rows, a colour
// cursor imageHeight rows. color: the colour bitmap's imageHeight rows, bottom-up, or
// null. out: imageHeight rows from the top, `pitch` bytes apart. A pixel whose AND value
// is 0 is its colour made opaque (top byte 0xFF); every other pixel is fully
// transparent (0), also where the screen would be inverted.
void ConvertCursorImage(const uint32_t* mask, const uint32_t* color, int width, int imageHeight,
                        uint8_t* out, size_t pitch);
