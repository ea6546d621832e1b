// The panel's colour conversion and easing.
#include "ControlColors.h"

#include <cmath>

namespace {

// Converts colours between packed ARGB and float channels and eases a drawn colour toward a
// state's. Rounding lets a byte survive both conversions: 128 becomes about 0.502 and returns as
// 128.
uint32_t ChannelByte(float value) {
  if (value >= 1.0f) return 255;
  if (value <= 0.0f) return 0;
  return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

}  // namespace

uint32_t ColorToArgb(const ColorValue& color) {
  return ChannelByte(color.a) << 24 | ChannelByte(color.r) << 16 | ChannelByte(color.g) << 8 |
         ChannelByte(color.b);
}

ColorValue ArgbToColor(uint32_t argb) {
  const float scale = 0.003921569f;
  return {static_cast<float>((argb >> 16) & 0xFF) * scale,
          static_cast<float>((argb >> 8) & 0xFF) * scale, static_cast<float>(argb & 0xFF) * scale,
          static_cast<float>(argb >> 24) * scale};
}

void DXBlendColor::Blend(uint32_t state, float elapsed, float rate) {
  const ColorValue target = ArgbToColor(states[state]);
  // Independent of the frame rate: at rate 0.7, one step of 1/30 s covers 0.3 of the distance, as
  // do two of 1/60 s.
  const float k = 1.0f - std::pow(rate, 30.0f * elapsed);
  current.r += (target.r - current.r) * k;
  current.g += (target.g - current.g) * k;
  current.b += (target.b - current.b) * k;
  current.a += (target.a - current.a) * k;
}
