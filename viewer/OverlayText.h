// The text overlay's lines as text: the link line, on request the camera line and the
// two detail tables, and the help block or the hint, each with its place and colour.
// Free of windows.h: DrawOverlayText (UI thread, once a frame) hands each line to the
// TextWriter; the pose tool prints the detail tables.
#pragma once

#include <string>
#include <vector>

#include "PlatformGeometry.h"

struct OverlayColor {
  float r, g, b, a;
};
constexpr OverlayColor kOverlayGreen = {0.1f, 1.0f, 0.1f, 1.0f};
constexpr OverlayColor kOverlayWhite = {1.0f, 1.0f, 1.0f, 1.0f};

// One drawing call: the text's top left in back-buffer pixels. The help block is
// one line with line breaks, which the font spaces itself.
struct OverlayLine {
  int x, y;
  OverlayColor color;
  std::string text;  // 8-bit
};

// What one frame's overlay reads. The link line, and so the connection query, come
// only with a model.
struct OverlayInputs {
  const ActuatorJoints (*actuators)[kActuatorCount] = nullptr;  // the model's; null: no model
  PlatformPose pose = {};                                       // the model's derived pose
  float platformYaw = 0;                                        // the model's yaw, radians
  bool connected = false;                                       // the link reports a connection
  bool showDetails = false;                                     // F12
  bool showHelp = true;                                         // F1
  Float3 eye = {};                                              // the camera's eye point
  int backBufferHeight = 0;
};

// The lines in drawing order. Lines flow down from (6, 2) by 15 pixels; the help
// title, block and hint sit against the back buffer's bottom.
std::vector<OverlayLine> LayoutOverlayText(const OverlayInputs& in);

// The rules, headers and rows of the actuator table and the platform table, as
// the overlay shows them after the camera line.
std::vector<std::string> DetailTableLines(const ActuatorJoints (&actuators)[kActuatorCount],
                                          const PlatformPose& pose, float platformYaw);

// printf formatting into at most 511 characters, as the text writer takes them.
std::string FormatOverlayText(const char* format, ...);
