// make_scene_effect: writes the viewer's effect "main.fx", a compiled fx_2_0 effect
// with the technique "RenderSceneShader" and the parameters g_mWorld, g_mView,
// g_mProj, g_matDiffuse, g_matSpecular, g_txScene and g_matPower. Its one pass uses
// fixed-function vertex processing (the transforms and the texture bound to the
// parameters, camera-space normal and position generated into texture coordinates
// 1 and 2) and the pixel shader assembled from scene.psh, which lights the scene.
// Host build tool:   make_scene_effect <scene.psh> <out main.fx>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EffectFormat.h"
#include "ShaderAssembler.h"

namespace {

using Words = std::vector<uint32_t>;

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

Words Floats(std::initializer_list<float> values) {
  Words out;
  for (float v : values) out.push_back(FloatBits(v));
  return out;
}

// Bytes as words, padded with zeros; the byte count goes first when sized.
Words Padded(const void* bytes, size_t size, bool sized) {
  Words out;
  if (sized) out.push_back(static_cast<uint32_t>(size));
  std::vector<uint8_t> padded(static_cast<const uint8_t*>(bytes),
                              static_cast<const uint8_t*>(bytes) + size);
  padded.resize((size + 3) & ~size_t{3}, 0);
  for (size_t i = 0; i < padded.size(); i += 4) {
    uint32_t w;
    std::memcpy(&w, &padded[i], 4);
    out.push_back(w);
  }
  return out;
}

Words NameBytes(const std::string& name) { return Padded(name.c_str(), name.size() + 1, true); }

// The effect file under construction: the unstructured area (names, type
// descriptions, values; offsets into it are in bytes, 0 meaning none) and the
// structured area that refers to it.
class EffectFile {
 public:
  EffectFile() : m_data{0} {}

  uint32_t Add(const Words& words) {
    const uint32_t offset = static_cast<uint32_t>(m_data.size() * 4);
    m_data.insert(m_data.end(), words.begin(), words.end());
    return offset;
  }
  uint32_t Name(const std::string& name) { return name.empty() ? 0 : Add(NameBytes(name)); }

  // A type description: vectors give columns then rows, scalars and matrices rows
  // then columns, objects nothing more.
  uint32_t Type(fx::Type type, fx::Class cls, const std::string& name, uint32_t rows,
                uint32_t columns) {
    Words t{type, cls, Name(name), 0 /* semantic */, 0 /* not an array */};
    if (cls == fx::kVector)
      t.insert(t.end(), {columns, rows});
    else if (cls != fx::kObject)
      t.insert(t.end(), {rows, columns});
    return Add(t);
  }

  Words& Structured() { return m_structured; }

  Words File() const {
    Words out{fx::kTag, static_cast<uint32_t>(m_data.size() * 4)};
    out.insert(out.end(), m_data.begin(), m_data.end());
    out.insert(out.end(), m_structured.begin(), m_structured.end());
    return out;
  }

 private:
  Words m_data;
  Words m_structured;
};

struct Parameter {
  const char* name;
  fx::Type type;
  fx::Class cls;
  uint32_t rows, columns;
  Words value;
};

// A state of the pass: a constant, bound to a parameter, or the pixel shader.
struct PassState {
  uint32_t code;
  uint32_t index;
  uint32_t value;         // constant value (int)
  const char* parameter;  // bound to this parameter, or null
  bool shader;
};

const Words kIdentity = Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
constexpr uint32_t kTextureObject = 1;  // object id of g_txScene's texture

std::vector<Parameter> Parameters() {
  return {
      {"g_mWorld", fx::kFloat, fx::kMatrixRows, 4, 4, kIdentity},
      {"g_mView", fx::kFloat, fx::kMatrixRows, 4, 4, kIdentity},
      {"g_mProj", fx::kFloat, fx::kMatrixRows, 4, 4, kIdentity},
      {"g_matDiffuse", fx::kFloat, fx::kVector, 1, 4, Floats({1, 1, 1, 1})},
      {"g_matSpecular", fx::kFloat, fx::kVector, 1, 4, Floats({0, 0, 0, 1})},
      {"g_txScene", fx::kTexture, fx::kObject, 0, 0, {kTextureObject}},
      {"g_matPower", fx::kFloat, fx::kScalar, 1, 1, Floats({16})},
  };
}

std::vector<PassState> PassStates() {
  constexpr uint32_t kCameraSpaceNormal = 0x10000, kCameraSpacePosition = 0x20000;
  constexpr uint32_t kCullCcw = 3, kLinear = 2, kWrap = 1;
  return {
      {fx::kZEnable, 0, 1, nullptr, false},
      {fx::kZWriteEnable, 0, 1, nullptr, false},
      {fx::kCullMode, 0, kCullCcw, nullptr, false},
      {fx::kAlphaBlendEnable, 0, 0, nullptr, false},
      {fx::kFogEnable, 0, 0, nullptr, false},
      {fx::kLighting, 0, 0, nullptr, false},
      {fx::kNormalizeNormals, 0, 1, nullptr, false},
      {fx::kWorldTransform, 0, 0, "g_mWorld", false},
      {fx::kViewTransform, 0, 0, "g_mView", false},
      {fx::kProjectionTransform, 0, 0, "g_mProj", false},
      {fx::kTexCoordIndex, 0, 0, nullptr, false},
      {fx::kTexCoordIndex, 1, kCameraSpaceNormal | 1, nullptr, false},
      {fx::kTexCoordIndex, 2, kCameraSpacePosition | 2, nullptr, false},
      {fx::kTextureState, 0, 0, "g_txScene", false},
      {fx::kAddressU, 0, kWrap, nullptr, false},
      {fx::kAddressV, 0, kWrap, nullptr, false},
      {fx::kMagFilter, 0, kLinear, nullptr, false},
      {fx::kMinFilter, 0, kLinear, nullptr, false},
      {fx::kMipFilter, 0, kLinear, nullptr, false},
      {fx::kPixelShaderState, 0, 0, nullptr, true},
  };
}

// The registers scene.psh reads the parameters from.
std::vector<shaderasm::Constant> ShaderConstants() {
  using shaderasm::ConstantClass;
  return {{"g_mView", 0, ConstantClass::MatrixColumns, 4, 4},
          {"g_matDiffuse", 4, ConstantClass::Vector, 1, 4},
          {"g_matSpecular", 5, ConstantClass::Vector, 1, 4},
          {"g_matPower", 6, ConstantClass::Scalar, 1, 1}};
}

const Parameter* Find(const std::vector<Parameter>& params, const char* name) {
  for (const Parameter& p : params)
    if (std::strcmp(p.name, name) == 0) return &p;
  return nullptr;
}

Words BuildEffect(const Words& shader) {
  const std::vector<Parameter> params = Parameters();
  const std::vector<PassState> states = PassStates();
  EffectFile file;
  uint32_t nextObject = kTextureObject + 1;

  // Parameters: type and value in the unstructured area.
  Words parameters;
  for (const Parameter& p : params) {
    parameters.push_back(file.Type(p.type, p.cls, p.name, p.rows, p.columns));
    parameters.push_back(file.Add(p.value));
    parameters.insert(parameters.end(), {0 /* flags */, 0 /* annotations */});
  }

  // The pass's states: a bound state has its parameter's type with a zero value (a
  // fresh object id for an object type), a constant state an int.
  Words passStates;
  Words resources;
  uint32_t resourceCount = 0;
  for (uint32_t i = 0; i < states.size(); ++i) {
    const PassState& s = states[i];
    uint32_t type, value;
    if (s.shader) {
      type = file.Type(fx::kPixelShader, fx::kObject, "", 0, 0);
      value = file.Add({nextObject++});
      Words blob = Padded(shader.data(), shader.size() * 4, true);
      resources.insert(resources.end(), {0, 0, 0xFFFFFFFFu, i, fx::kCode});
      resources.insert(resources.end(), blob.begin(), blob.end());
      ++resourceCount;
    } else if (s.parameter) {
      const Parameter* p = Find(params, s.parameter);
      type = file.Type(p->type, p->cls, "", p->rows, p->columns);
      value = file.Add(p->cls == fx::kObject ? Words{nextObject++} : Words(p->value.size(), 0));
      Words name = NameBytes(s.parameter);
      resources.insert(resources.end(), {0, 0, 0xFFFFFFFFu, i, fx::kParameterName});
      resources.insert(resources.end(), name.begin(), name.end());
      ++resourceCount;
    } else {
      type = file.Type(fx::kInt, fx::kScalar, "", 1, 1);
      value = file.Add({s.value});
    }
    passStates.insert(passStates.end(), {s.code, s.index, type, value});
  }

  Words& out = file.Structured();
  const uint32_t passes = 1, shaderBlobs = 1;
  out.insert(out.end(), {static_cast<uint32_t>(params.size()), 1 /* technique */,
                         passes + shaderBlobs, nextObject});
  out.insert(out.end(), parameters.begin(), parameters.end());
  out.insert(out.end(), {file.Name("RenderSceneShader"), 0 /* annotations */, passes});
  out.insert(out.end(),
             {file.Name("P0"), 0 /* annotations */, static_cast<uint32_t>(states.size())});
  out.insert(out.end(), passStates.begin(), passStates.end());
  out.insert(out.end(), {1 /* object initialisers */, resourceCount});
  out.insert(out.end(), {kTextureObject, 0 /* no data */});
  out.insert(out.end(), resources.begin(), resources.end());
  return file.File();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_scene_effect <scene.psh> <out main.fx>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const Words code = shaderasm::Assemble(text.str(), &error);
  if (code.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const Words effect = BuildEffect(shaderasm::WithConstantTable(code, ShaderConstants()));
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  const bool ok = std::fwrite(effect.data(), 4, effect.size(), out) == effect.size();
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
