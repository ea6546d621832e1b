// The numbers of the compiled effect file (fx_2_0) that both the media generator and
// the media check use: parameter types and classes, the state codes the scene's
// pass sets, and the resource usages. Pure C++, host build tools.
#pragma once

#include <cstdint>

namespace fx {

constexpr uint32_t kTag = 0xFEFF0901u;

enum Type : uint32_t { kFloat = 3, kInt = 2, kTexture = 5, kPixelShader = 15 };
enum Class : uint32_t { kScalar = 0, kVector = 1, kMatrixRows = 2, kObject = 4 };
enum Usage : uint32_t { kCode = 0, kParameterName = 1 };

// Indices into the effect state table.
enum State : uint32_t {
  kZEnable = 0x00,
  kZWriteEnable = 0x03,
  kCullMode = 0x08,
  kAlphaBlendEnable = 0x0d,
  kFogEnable = 0x0e,
  kLighting = 0x30,
  kNormalizeNormals = 0x35,
  kTexCoordIndex = 0x74,
  kProjectionTransform = 0x7b,
  kViewTransform = 0x7c,
  kWorldTransform = 0x7d,
  kPixelShaderState = 0x93,
  kTextureState = 0xa4,
  kAddressU = 0xa5,
  kAddressV = 0xa6,
  kMagFilter = 0xa9,
  kMinFilter = 0xaa,
  kMipFilter = 0xab,
};

}  // namespace fx
