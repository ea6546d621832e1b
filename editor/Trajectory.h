// Text formats of the sample export ("%u     ", "%0.3f " ...), written without printf
// for speed and byte-identical to it. Used by ExportSamples on the dialog's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MotionProfile.h"
#include "NumberText.h"

// Room one export line may need (six values of any size and the line end).
const size_t SAMPLE_LINE_MAX = 512;

// Appends the export line of one sample, '\n' included, and returns its end.
// out must have room for SAMPLE_LINE_MAX characters; no terminator is written.
char* AppendSampleLine(char* out, uint32_t position, const ProfileSample& sample);
