// The text colour rule: four float channels to one 0xAARRGGBB value for the font.
// Pure; used by TextWriter on the UI thread.
#pragma once

#include <cstdint>

// 1 or more gives 255; 0 or less, and NaN, gives 0; anything between the integer part
// of value x 255 + 0.5.
uint8_t TextColorChannel(float value);

// a << 24 | r << 16 | g << 8 | b, each channel by TextColorChannel.
uint32_t TextColorArgb(float r, float g, float b, float a);
