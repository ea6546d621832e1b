// The text colour rule.
#include "TextColor.h"

uint8_t TextColorChannel(float value) {
  if (value >= 1.0f) return 255;
  // Negated so that NaN ends here and never reaches the cast.
  if (!(value > 0.0f)) return 0;
  // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

uint32_t TextColorArgb(float r, float g, float b, float a) {
  return static_cast<uint32_t>(TextColorChannel(a)) << 24 |
         static_cast<uint32_t>(TextColorChannel(r)) << 16 |
         static_cast<uint32_t>(TextColorChannel(g)) << 8 | TextColorChannel(b);
}
