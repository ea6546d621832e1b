// Tests of the shader assembler's refusals and of the constant table's layout (the
// bytecode itself is compared with D3DX's under Wine).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ShaderAssembler.h"

namespace {

// Drives the assembler with short ps_2_0 sources held in strings, touching no file or device. One
// test feeds it malformed text and expects an empty result plus an exact error message. The other
// assembles a single valid instruction, passes the words through WithConstantTable, then walks the
// inserted table by byte offsets to check each field.
TEST(ShaderAssembler, RefusesTextItCannotAssembleAndSaysWhichLine) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"no text", "; nothing\n", "no shader text"},
      {"another version", "vs_2_0\nmov oPos, v0\n", "line 1: the text must begin with ps_2_0"},
      {"unknown instruction", "ps_2_0\nsincos r0, c0\n", "line 2: unknown instruction"},
      {"too few operands", "ps_2_0\n\nadd r0, c0\n", "line 3: operand count"},
      {"unknown register", "ps_2_0\nmov q0, c0\n", "line 2: bad destination"},
      {"mask out of order", "ps_2_0\nmov r0.yx, c0\n", "line 2: bad destination"},
      {"negated destination", "ps_2_0\nmov -r0, c0\n", "line 2: bad destination"},
      {"long swizzle", "ps_2_0\nmov r0, c0.xyzwx\n", "line 2: bad source"},
      {"sampler declared as input", "ps_2_0\ndcl s0\n",
       "line 2: dcl form does not fit the register"},
      {"def without four values", "ps_2_0\ndef c0, 1, 2, 3\n", "line 2: bad def"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(shaderasm::Assemble(c.text, &error).empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(ShaderAssembler, ConstantTableFollowsTheVersionTokenAndNamesEachRegister) {
  const std::vector<uint32_t> code = shaderasm::Assemble("ps_2_0\nmov oC0, c4\n", nullptr);
  ASSERT_FALSE(code.empty());
  const std::vector<uint32_t> out = shaderasm::WithConstantTable(
      code, {{"g_mView", 0, shaderasm::ConstantClass::MatrixColumns, 4, 4},
             {"g_matDiffuse", 4, shaderasm::ConstantClass::Vector, 1, 4}});
  // Also guards the fixed indexes below: code holds at least one word, so out has at least four
  // and out[3] exists.
  ASSERT_GT(out.size(), code.size() + 2);
  EXPECT_EQ(out[0], 0xFFFF0200u);
  EXPECT_EQ(out[1] & 0xFFFF, 0xFFFEu);
  // The comment token keeps its length in the upper 16 bits, counted in words without the token
  // itself, so the original instructions resume at 2 + words.
  const uint32_t words = out[1] >> 16;
  EXPECT_EQ(out.size(), code.size() + 1 + words) << "the comment's length is wrong";
  EXPECT_TRUE(std::equal(code.begin() + 1, code.end(), out.begin() + 2 + words));

  // Offsets stored in the table count bytes from here, not from the tag.
  const auto* table = reinterpret_cast<const uint8_t*>(&out[3]);  // after 'CTAB'
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, table + at, 4);
    return v;
  };
  auto u16 = [&](size_t at) {
    uint16_t v;
    std::memcpy(&v, table + at, 2);
    return v;
  };
  EXPECT_EQ(out[2], 0x42415443u);
  EXPECT_EQ(u32(0), 28u);
  EXPECT_EQ(u32(8), 0xFFFF0200u);
  ASSERT_EQ(u32(12), 2u);
  const struct {
    const char* name;
    uint16_t index, count, cls, rows, columns;
  } expected[] = {{"g_mView", 0, 4, 3, 4, 4}, {"g_matDiffuse", 4, 1, 1, 1, 4}};
  for (size_t i = 0; i < 2; ++i) {
    // Each constant's record takes 20 bytes, so the second starts 20 past the offset stored at 16.
    const size_t info = u32(16) + 20 * i;
    EXPECT_STREQ(reinterpret_cast<const char*>(table + u32(info)), expected[i].name);
    EXPECT_EQ(u16(info + 4), 2) << "float4 registers";
    EXPECT_EQ(u16(info + 6), expected[i].index) << expected[i].name;
    EXPECT_EQ(u16(info + 8), expected[i].count) << expected[i].name;
    const size_t type = u32(info + 12);
    EXPECT_EQ(u16(type), expected[i].cls) << expected[i].name;
    EXPECT_EQ(u16(type + 2), 3) << "float";
    EXPECT_EQ(u16(type + 4), expected[i].rows) << expected[i].name;
    EXPECT_EQ(u16(type + 6), expected[i].columns) << expected[i].name;
  }
  EXPECT_STREQ(reinterpret_cast<const char*>(table + u32(24)), "ps_2_0");
}

}  // namespace
