// Wire format of the link: see LinkProtocol.h. All fields little-endian.
#include "LinkProtocol.h"

#include <cstring>

namespace {

// Turns link messages into datagrams and back byte by byte, so the result does not depend on the
// host's byte order. Encoding writes what it is given unchecked; decoding checks the frame, and
// reply acceptance adds the match with the request. Addresses are handled as host-order numbers,
// and float values travel as their raw bits. No state is kept between calls.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Relies on the op values being consecutive, 1 to 3: a new op outside that range is refused by
// decoding until this test covers it.
bool KnownOp(uint8_t op) { return op >= LINK_OP_HELLO && op <= LINK_OP_WRITE; }

}  // namespace

bool LinkMessage::operator==(const LinkMessage& other) const {
  return op == other.op && status == other.status && id == other.id && file == other.file &&
         element == other.element && count == other.count && words == other.words;
}

// Layout: magic u32, version u8, op u8, status u16, id u32, file i32, element i32,
// count i32, then the words.
std::vector<uint8_t> EncodeLinkMessage(const LinkMessage& message) {
  std::vector<uint8_t> out;
  out.reserve(LINK_HEADER_SIZE + 4 * message.words.size());
  Put32(out, LINK_MAGIC);
  out.push_back(LINK_VERSION);
  out.push_back(message.op);
  Put16(out, message.status);
  Put32(out, message.id);
  Put32(out, static_cast<uint32_t>(message.file));
  Put32(out, static_cast<uint32_t>(message.element));
  Put32(out, static_cast<uint32_t>(message.count));
  for (uint32_t word : message.words) Put32(out, word);
  return out;
}

bool DecodeLinkMessage(const uint8_t* data, size_t size, LinkMessage* message) {
  // The size is settled before any byte is read; at most 24 + 4 * 256 = 1048 bytes pass.
  if (!data || size < LINK_HEADER_SIZE || size > LINK_MAX_DATAGRAM) return false;
  if ((size - LINK_HEADER_SIZE) % 4 != 0) return false;
  if (Get32(data) != LINK_MAGIC || data[4] != LINK_VERSION || !KnownOp(data[5])) return false;
  const int32_t count = static_cast<int32_t>(Get32(data + 20));
  // Count and the number of words may differ here: a read request has count 10 and no words.
  if (count < 0 || count > LINK_MAX_WORDS) return false;

  // Built aside and moved out last, so the caller's message is never left half filled.
  LinkMessage decoded;
  decoded.op = data[5];
  decoded.status = Get16(data + 6);
  decoded.id = Get32(data + 8);
  decoded.file = static_cast<int32_t>(Get32(data + 12));
  decoded.element = static_cast<int32_t>(Get32(data + 16));
  decoded.count = count;
  const size_t words = (size - LINK_HEADER_SIZE) / 4;
  decoded.words.resize(words);
  for (size_t i = 0; i < words; ++i) decoded.words[i] = Get32(data + LINK_HEADER_SIZE + 4 * i);
  *message = std::move(decoded);
  return true;
}

bool AcceptLinkReply(const LinkMessage& request, const uint8_t* data, size_t size,
                     LinkMessage* reply) {
  LinkMessage decoded;
  if (!DecodeLinkMessage(data, size, &decoded)) return false;
  // Status is left out of the comparison, since a reply reporting an error still answers the
  // request.
  if (decoded.op != request.op || decoded.id != request.id || decoded.file != request.file ||
      decoded.element != request.element || decoded.count != request.count) {
    return false;
  }
  const bool carriesValues = decoded.op == LINK_OP_READ && decoded.status == LINK_STATUS_OK;
  // A read of 3 is due 3 words (36 bytes) on success and none (24 bytes) on an error. The cast
  // cannot meet a negative count: it equals the decoded one, already limited to 0 to 256.
  const size_t due = carriesValues ? static_cast<size_t>(request.count) : 0;
  if (decoded.words.size() != due) return false;
  *reply = std::move(decoded);
  return true;
}

bool LinkRequestIsWellFormed(const LinkMessage& request) {
  switch (request.op) {
    case LINK_OP_HELLO: return request.count == 0 && request.words.empty();
    case LINK_OP_READ:
      return request.count >= 1 && request.count <= LINK_MAX_WORDS && request.words.empty();
    case LINK_OP_WRITE:
      return request.count >= 1 && request.count <= LINK_MAX_WORDS &&
             request.words.size() == static_cast<size_t>(request.count);
    default: return false;
  }
}

bool ParseDottedQuad(const std::string& text, uint32_t* value) {
  uint32_t result = 0;
  size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    const size_t start = pos;
    // Hides the out-parameter inside the loop; that one is written only after the whole text has
    // passed.
    uint32_t value = 0;
    // Takes up to four digits, so that "1234" is seen as too long below, while the number stays at
    // 9999 or less and cannot overflow.
    while (pos < text.size() && pos - start < 4 && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
      ++pos;
    }
    const size_t digits = pos - start;
    if (digits == 0 || digits > 3 || value > 255) return false;
    // "0" passes, "01" does not.
    if (digits > 1 && text[start] == '0') return false;
    result = (result << 8) | value;
  }
  if (pos != text.size()) return false;
  *value = result;
  return true;
}

bool IsUnicastLinkAddress(uint32_t address) {
  // 224 to 239 are 0xE0 to 0xEF, so the top four bits alone tell multicast.
  return address != 0 && address != 0xFFFFFFFFu && (address >> 28) != 0xE;
}

bool ParseLinkAddress(const std::string& text, uint32_t* address) {
  uint32_t value = 0;
  // Parsed into a local, so *address stays unchanged on failure.
  if (!ParseDottedQuad(text, &value) || !IsUnicastLinkAddress(value)) return false;
  *address = value;
  return true;
}

std::string FormatLinkAddress(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

uint32_t FloatToWord(float value) {
  // Copying the bytes keeps the bit pattern without breaking the aliasing rules; 1.0f gives
  // 0x3F800000.
  uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  return word;
}

float WordToFloat(uint32_t word) {
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}
