// The control panel's colour rules: the six control states, the state colours of one
// drawn piece with the colour actually drawn (DXBlendColor), the conversion of that
// colour to ARGB and its easing toward a state over the frame's elapsed time. Free of
// windows.h; used on the UI thread by the panel's controls and drawing.
#pragma once

#include <cstdint>

// A control's visual state, the index of its state colour.
enum ControlState : uint32_t {
  CONTROL_STATE_NORMAL = 0,
  CONTROL_STATE_DISABLED = 1,
  CONTROL_STATE_HIDDEN = 2,
  CONTROL_STATE_FOCUS = 3,
  CONTROL_STATE_MOUSEOVER = 4,
  CONTROL_STATE_PRESSED = 5,
};
constexpr int kControlStateCount = 6;

// One colour as four channels of 0 to 1 (the layout of D3DXCOLOR).
struct ColorValue {
  float r, g, b, a;
};

// 0xAARRGGBB from channels: 1 or more gives 255, 0 or less 0, else trunc(v * 255 + 0.5).
uint32_t ColorToArgb(const ColorValue& color);
// Channels from 0xAARRGGBB, each byte times 1/255 in single precision.
ColorValue ArgbToColor(uint32_t argb);

struct DXBlendColor {
  uint32_t states[kControlStateCount];  // ARGB per ControlState
  ColorValue current;                   // what is drawn

  // Moves the current colour toward the state's colour by 1 - rate^(30 x elapsed):
  // rate 0 takes the state colour at once (for elapsed above 0), elapsed 0 changes nothing.
  void Blend(uint32_t state, float elapsed, float rate);
};
