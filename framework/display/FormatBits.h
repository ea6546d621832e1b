// Bit counts of Direct3D 9 surface formats, by their published D3DFORMAT numbers:
// bits per colour channel, depth bits and stencil bits. The enumeration and the
// settings matching compare formats by them. Pure functions, any thread.
#pragma once

#include <cstdint>

// Bits per colour channel of a display or back-buffer format; 0 for formats without
// colour channels or with channels of unequal size (A8, X8B8G8R8, G16R16, ...).
uint32_t ColorChannelBits(uint32_t format);

// Depth bits of a depth-stencil format; 0 for any other format.
uint32_t DepthBits(uint32_t format);

// Stencil bits of a depth-stencil format; 0 for any other format.
uint32_t StencilBits(uint32_t format);
