// The device cursor's conversion rule.
#include "CursorImage.h"

#include <cstring>

void ConvertCursorImage(const uint32_t* mask, const uint32_t* color, int width, int imageHeight,
                        uint8_t* out, size_t pitch) {
  const int maskRows = color ? imageHeight : 2 * imageHeight;
  for (int y = 0; y < imageHeight; ++y) {
    // Image row y of a bottom-up bitmap with n rows is stored as row n - 1 - y.
    const uint32_t* andRow = mask + static_cast<size_t>(maskRows - 1 - y) * width;
    const uint32_t* colorRow =
        color ? color + static_cast<size_t>(imageHeight - 1 - y) * width
              : mask + static_cast<size_t>(maskRows - 1 - (imageHeight + y)) * width;
    uint8_t* outRow = out + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = andRow[x] == 0 ? (colorRow[x] | 0xFF000000u) : 0u;
      std::memcpy(outRow + static_cast<size_t>(x) * 4, &pixel, 4);
    }
  }
}
