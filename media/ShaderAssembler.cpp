// The ps_2_0 assembler and the constant table writer.
#include "ShaderAssembler.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "BinaryWriting.h"

namespace shaderasm {
namespace {

// Set in the operand tokens and in the word that follows a dcl instruction. Instruction tokens go
// without it, and the floats of a def are stored as they are.
constexpr uint32_t kParam = 0x80000000u;
constexpr uint32_t kEnd = 0x0000FFFFu;

enum RegisterType : uint32_t {
  kTemp = 0,
  kInput = 1,
  kConst = 2,
  kTexture = 3,
  kColorOut = 8,
  kDepthOut = 9,
  kSampler = 10
};

struct Opcode {
  const char* name;
  uint32_t code;
  // Source operands only. Line expects one more for the destination, so mad takes four.
  int sources;
};
const Opcode kOpcodes[] = {
    {"mov", 0x01, 1}, {"add", 0x02, 2},   {"sub", 0x03, 2}, {"mad", 0x04, 3}, {"mul", 0x05, 2},
    {"rcp", 0x06, 1}, {"rsq", 0x07, 1},   {"dp3", 0x08, 2}, {"dp4", 0x09, 2}, {"min", 0x0A, 2},
    {"max", 0x0B, 2}, {"lrp", 0x12, 3},   {"frc", 0x13, 1}, {"pow", 0x20, 2}, {"abs", 0x23, 1},
    {"nrm", 0x24, 1}, {"texld", 0x42, 2}, {"cmp", 0x58, 3},
};
constexpr uint32_t kDcl = 0x1F;
constexpr uint32_t kDef = 0x51;

// The type is split: its low three bits go to bits 28 to 30, the next two to bits 11 and 12.
// kSampler, 10, becomes 2 << 28 plus 0x800, while kConst, 2, becomes 2 << 28 alone.
uint32_t RegisterBits(uint32_t type, uint32_t number) {
  return ((type & 7) << 28) | ((type & 0x18) << 8) | (number & 0x7FF);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Blank text gives an empty list, not one empty operand. An empty part between two commas is kept
// and fails later, when it is parsed.
std::vector<std::string> SplitOperands(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(Trim(part));
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

struct Register {
  uint32_t type;
  uint32_t number;
  std::string suffix;  // after the dot: mask or swizzle
  bool negate;
};

// Accepts an optional minus, a register name and an optional suffix, in either case. The suffix is
// only cut off here, because the same letters are a write mask in Destination and a swizzle in
// Source.
bool ParseRegister(std::string text, Register* reg) {
  reg->negate = !text.empty() && text[0] == '-';
  if (reg->negate) text = Trim(text.substr(1));
  const size_t dot = text.find('.');
  reg->suffix = dot == std::string::npos ? "" : Lower(text.substr(dot + 1));
  std::string name = Lower(text.substr(0, dot));
  static const struct {
    const char* prefix;
    uint32_t type;
  } kPrefixes[] = {{"oc", kColorOut}, {"odepth", kDepthOut}, {"r", kTemp},   {"v", kInput},
                   {"c", kConst},     {"t", kTexture},       {"s", kSampler}};
  for (const auto& p : kPrefixes) {
    const size_t n = std::strlen(p.prefix);
    if (name.compare(0, n, p.prefix) != 0) continue;
    const std::string digits = name.substr(n);
    if (p.type == kDepthOut && digits.empty()) {
      *reg = {p.type, 0, reg->suffix, reg->negate};
      return true;
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    reg->type = p.type;
    reg->number = static_cast<uint32_t>(std::atoi(digits.c_str()));
    return true;
  }
  return false;
}

int Component(char c) {
  switch (c) {
    case 'x':
    case 'r': return 0;
    case 'y':
    case 'g': return 1;
    case 'z':
    case 'b': return 2;
    case 'w':
    case 'a': return 3;
    default: return -1;
  }
}

// Write mask bits 16..19; an empty suffix writes all four components.
bool MaskBits(const std::string& suffix, uint32_t* bits) {
  if (suffix.empty()) {
    *bits = 0xFu << 16;
    return true;
  }
  uint32_t mask = 0;
  int last = -1;
  for (char c : suffix) {
    const int i = Component(c);
    // As last starts at -1, this also rejects an unknown letter, for which Component returns -1.
    // For example .xw passes and sets bits 0 and 3, while .wx and .xx fail.
    if (i <= last) return false;  // components in order, each once
    mask |= 1u << i;
    last = i;
  }
  *bits = mask << 16;
  return true;
}

// Swizzle bits 16..23; a short swizzle repeats its last component.
bool SwizzleBits(const std::string& suffix, uint32_t* bits) {
  // 0xE4 is x, y, z, w in order, two bits each from the low end.
  if (suffix.empty()) {
    *bits = 0xE4u << 16;
    return true;
  }
  if (suffix.size() > 4) return false;
  uint32_t swizzle = 0;
  int component = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Past the end of the suffix, component keeps its last value: .xy becomes x, y, y, y, which is
    // 0x54.
    if (i < suffix.size()) component = Component(suffix[i]);
    if (component < 0) return false;
    swizzle |= static_cast<uint32_t>(component) << (2 * i);
  }
  *bits = swizzle << 16;
  return true;
}

// A destination cannot be negated. The modifiers must lie above bit 19 to stay clear of the write
// mask.
bool Destination(const std::string& text, uint32_t modifiers, uint32_t* token) {
  Register reg;
  uint32_t mask;
  if (!ParseRegister(text, &reg) || reg.negate || !MaskBits(reg.suffix, &mask)) return false;
  *token = kParam | RegisterBits(reg.type, reg.number) | mask | modifiers;
  return true;
}

bool Source(const std::string& text, uint32_t* token) {
  Register reg;
  uint32_t swizzle;
  if (!ParseRegister(text, &reg) || !SwizzleBits(reg.suffix, &swizzle)) return false;
  *token = kParam | RegisterBits(reg.type, reg.number) | swizzle | (reg.negate ? 1u << 24 : 0);
  return true;
}

// The count in bits 24 and up leaves out the instruction token itself: mul with three operands
// gives 0x03000005.
uint32_t Instruction(uint32_t opcode, size_t parameters) {
  return opcode | (static_cast<uint32_t>(parameters) << 24);
}

// Collects the tokens of one shader. A line reaches m_code through Emit only after all its
// operands have parsed, so a failed line appends nothing and leaves its reason in m_why. Assemble
// adds the version and end tokens itself, through Code.
class Assembler {
 public:
  bool Line(const std::string& mnemonic, const std::vector<std::string>& operands) {
    if (mnemonic == "def") return Def(operands);
    // Comes before the suffix loop because the ending of a dcl names its form and Dcl looks up the
    // whole word.
    if (mnemonic.compare(0, 3, "dcl") == 0) return Dcl(mnemonic, operands);
    uint32_t modifiers = 0;
    std::string name = mnemonic;
    for (const auto& [suffix, bit] : {std::pair<const char*, uint32_t>{"_sat", 1u << 20},
                                      std::pair<const char*, uint32_t>{"_pp", 2u << 20}}) {
      // Suffixes are cut out in either order, so mul_sat_pp and mul_pp_sat both become mul with
      // bits 20 and 21 set.
      const size_t at = name.find(suffix);
      if (at != std::string::npos) {
        modifiers |= bit;
        name.erase(at, std::strlen(suffix));
      }
    }
    for (const Opcode& op : kOpcodes) {
      if (name != op.name) continue;
      if (operands.size() != static_cast<size_t>(op.sources) + 1) return Fail("operand count");
      std::vector<uint32_t> tokens(operands.size());
      if (!Destination(operands[0], modifiers, &tokens[0])) return Fail("bad destination");
      for (size_t i = 1; i < operands.size(); ++i)
        if (!Source(operands[i], &tokens[i])) return Fail("bad source");
      Emit(Instruction(op.code, tokens.size()), tokens);
      return true;
    }
    return Fail("unknown instruction");
  }

  bool Fail(const char* why) {
    m_why = why;
    return false;
  }
  const std::string& Why() const { return m_why; }
  std::vector<uint32_t>& Code() { return m_code; }

 private:
  bool Def(const std::vector<std::string>& operands) {
    uint32_t dst;
    if (operands.size() != 5 || !Destination(operands[0], 0, &dst)) return Fail("bad def");
    std::vector<uint32_t> tokens{dst};
    for (size_t i = 1; i < 5; ++i) {
      char* end = nullptr;
      const float value = std::strtof(operands[i].c_str(), &end);
      // Refuses text with no number and text with leftovers, such as 1.0f, where strtof stops at
      // the f.
      if (end == operands[i].c_str() || *end) return Fail("bad def value");
      uint32_t bits;
      // The token is the float's bit pattern, so 1.0 is stored as 0x3F800000.
      std::memcpy(&bits, &value, sizeof bits);
      tokens.push_back(bits);
    }
    Emit(Instruction(kDef, tokens.size()), tokens);
    return true;
  }

  // dcl for v# and t# (no usage in ps_2_0), dcl_2d / dcl_cube / dcl_volume for s#.
  bool Dcl(const std::string& mnemonic, const std::vector<std::string>& operands) {
    static const struct {
      const char* name;
      uint32_t samplerType;
    } kForms[] = {{"dcl", 0}, {"dcl_2d", 2}, {"dcl_cube", 3}, {"dcl_volume", 4}};
    for (const auto& form : kForms) {
      if (mnemonic != form.name) continue;
      uint32_t dst;
      if (operands.size() != 1 || !Destination(operands[0], 0, &dst)) return Fail("bad dcl");
      // Sampler and constant registers share the value 2 in bits 28 to 30; only bits 11 and 12
      // tell them apart. So dcl_2d fits s0 but not c0, and a plain dcl refuses s0.
      const bool sampler = ((dst >> 28) & 7) == (kSampler & 7) && (dst & 0x1800);
      if (sampler != (form.samplerType != 0)) return Fail("dcl form does not fit the register");
      Emit(Instruction(kDcl, 2), {kParam | (form.samplerType << 27), dst});
      return true;
    }
    return Fail("unknown dcl");
  }

  void Emit(uint32_t instruction, const std::vector<uint32_t>& tokens) {
    m_code.push_back(instruction);
    m_code.insert(m_code.end(), tokens.begin(), tokens.end());
  }

  std::vector<uint32_t> m_code;
  std::string m_why;
};

}  // namespace

// Stops at the first bad line and returns an empty vector, with the reason in error unless that is
// null. Success gives at least two words, the version and end tokens.
std::vector<uint32_t> Assemble(const std::string& text, std::string* error) {
  Assembler assembler;
  std::stringstream in(text);
  std::string line;
  int number = 0;
  bool versioned = false;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in a message matches the text.
    ++number;
    for (const char* comment : {";", "//"}) {
      const size_t at = line.find(comment);
      if (at != std::string::npos) line.erase(at);
    }
    line = Trim(line);
    if (line.empty()) continue;
    const size_t space = line.find_first_of(" \t");
    const std::string mnemonic = Lower(line.substr(0, space));
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    bool ok;
    if (!versioned) {
      ok = mnemonic == "ps_2_0" && rest.empty();
      if (ok)
        assembler.Code().push_back(0xFFFF0200u);
      else
        assembler.Fail("the text must begin with ps_2_0");
      versioned = true;
    } else {
      ok = assembler.Line(mnemonic, SplitOperands(rest));
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(number) + ": " + assembler.Why();
      return {};
    }
  }
  if (!versioned) {
    if (error) *error = "no shader text";
    return {};
  }
  assembler.Code().push_back(kEnd);
  return assembler.Code();
}

// Returns the code with a comment block holding the table placed right after the version token.
// The instructions follow unchanged.
std::vector<uint32_t> WithConstantTable(const std::vector<uint32_t>& code,
                                        const std::vector<Constant>& constants) {
  // Layout after 'CTAB': header (28 bytes), constant infos (20 each), type infos (16
  // each), then the strings; offsets count from the header's first byte.
  const char kCreator[] = "Tavro media generator";
  const char kTarget[] = "ps_2_0";
  std::vector<uint8_t> table;
  auto put16 = [&table](uint32_t v) { Put16(table, v); };
  auto put32 = [&table](uint32_t v) { Put32(table, v); };
  const uint32_t count = static_cast<uint32_t>(constants.size());
  const uint32_t infos = 28;
  // With two constants the type infos start at 28 + 40 = 68 and the strings at 68 + 32 = 100. The
  // writes below must keep these record sizes, or the offsets point at the wrong bytes.
  const uint32_t types = infos + 20 * count;
  uint32_t strings = types + 16 * count;
  std::vector<uint32_t> nameOffsets;
  for (const Constant& c : constants) {
    nameOffsets.push_back(strings);
    strings += static_cast<uint32_t>(c.name.size() + 1);
  }
  const uint32_t creator = strings;
  const uint32_t target = creator + sizeof kCreator;

  put32(28);
  put32(creator);
  put32(code.empty() ? 0 : code[0]);
  put32(count);
  put32(infos);
  put32(0);  // flags
  put32(target);
  for (uint32_t i = 0; i < count; ++i) {
    const Constant& c = constants[i];
    put32(nameOffsets[i]);
    put16(2);  // float4 registers
    put16(c.registerIndex);
    // A column matrix takes one register per column, so four columns need four registers.
    put16(c.cls == ConstantClass::MatrixColumns ? c.columns : 1);
    put16(0);
    put32(types + 16 * i);
    put32(0);  // no default value
  }
  for (const Constant& c : constants) {
    put16(static_cast<uint16_t>(c.cls));
    put16(3);  // float
    put16(c.rows);
    put16(c.columns);
    put16(1);  // elements
    put16(0);  // struct members
    put32(0);
  }
  for (const Constant& c : constants) table.insert(table.end(), c.name.begin(), c.name.end() + 1);
  table.insert(table.end(), kCreator, kCreator + sizeof kCreator);
  table.insert(table.end(), kTarget, kTarget + sizeof kTarget);
  while (table.size() % 4) table.push_back(0);

  // The extra 1 is the 'CTAB' word; the comment token that carries this length is not counted.
  const uint32_t words = 1 + static_cast<uint32_t>(table.size() / 4);
  std::vector<uint32_t> out;
  out.push_back(code.empty() ? 0 : code[0]);
  out.push_back(0xFFFEu | (words << 16));
  out.push_back(0x42415443u);  // 'CTAB'
  for (size_t i = 0; i < table.size(); i += 4) {
    uint32_t w;
    // The bytes were written low end first, so this gives back the same words only on a
    // little-endian host.
    std::memcpy(&w, &table[i], 4);
    out.push_back(w);
  }
  // Skips the version token, which already stands at the front of the output.
  out.insert(out.end(), code.begin() + (code.empty() ? 0 : 1), code.end());
  return out;
}

}  // namespace shaderasm
