// ShaderAssembler: a small assembler for ps_2_0 shader text (the instructions our
// effect uses) and the constant table that lets an effect upload its parameters
// into the shader's registers. Pure C++; used by the media generator at build time
// and by the Wine test that compares it with D3DX's assembler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shaderasm {

// Assembles ps_2_0 text into bytecode tokens (version token first, end token last).
// Empty result on error; *error then says which line and why.
std::vector<uint32_t> Assemble(const std::string& text, std::string* error);

// One entry of the constant table: an effect parameter in float registers.
enum class ConstantClass : uint16_t { Scalar = 0, Vector = 1, MatrixColumns = 3 };
struct Constant {
  std::string name;
  uint16_t registerIndex;
  ConstantClass cls;
  uint16_t rows;
  uint16_t columns;
};

// The bytecode with a constant table comment right after its version token.
std::vector<uint32_t> WithConstantTable(const std::vector<uint32_t>& code,
                                        const std::vector<Constant>& constants);

}  // namespace shaderasm
