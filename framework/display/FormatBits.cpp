// Bit counts of surface formats. The numbers are D3DFORMAT values.
#include "FormatBits.h"

uint32_t ColorChannelBits(uint32_t format) {
  switch (format) {
    case 20:  // R8G8B8
    case 21:  // A8R8G8B8
    case 22:  // X8R8G8B8
    case 32:  // A8B8G8R8
      return 8;
    case 23:  // R5G6B5
    case 24:  // X1R5G5B5
    case 25:  // A1R5G5B5
      return 5;
    case 26:  // A4R4G4B4
    case 30:  // X4R4G4B4
      return 4;
    case 27:  // R3G3B2
    case 29:  // A8R3G3B2
      return 2;
    case 31:  // A2B10G10R10
    case 35:  // A2R10G10B10
      return 10;
    case 36:  // A16B16G16R16
      return 16;
    default: return 0;
  }
}

uint32_t DepthBits(uint32_t format) {
  switch (format) {
    case 70:  // D16_LOCKABLE
    case 80:  // D16
      return 16;
    case 71:  // D32
    case 82:  // D32F_LOCKABLE
      return 32;
    case 73:  // D15S1
      return 15;
    case 75:  // D24S8
    case 77:  // D24X8
    case 79:  // D24X4S4
    case 83:  // D24FS8
      return 24;
    default: return 0;
  }
}

uint32_t StencilBits(uint32_t format) {
  switch (format) {
    case 73:  // D15S1
      return 1;
    case 75:  // D24S8
    case 83:  // D24FS8
      return 8;
    case 79:  // D24X4S4
      return 4;
    default: return 0;
  }
}
