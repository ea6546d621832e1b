// The controller discovery protocol: see DiscoveryProtocol.h. Portable code; the one
// code-page conversion (DecodeAnsiText) lives in DiscoveryProtocol.win.cpp and
// DiscoveryProtocol.native.cpp.
#include "DiscoveryProtocol.h"

#include <algorithm>

namespace {

// Builds the discover and get-info requests as byte vectors, and checks and decodes the replies;
// sending and receiving are left to the caller. A discover reply that passes its check yields the
// controller's MAC, which addresses the get-info request; AcceptGetInfoReply should pass that
// reply before ApplyInfoItems reads its items into a device. No state is kept between calls, so
// the caller must hand the Accept functions the sequence number and local MAC it built the request
// with. Length and sequence are little-endian, while addresses and UTF-16 text inside items are
// big-endian.
void PutLE16(std::vector<uint8_t>& out, size_t offset, uint16_t value) {
  out[offset] = static_cast<uint8_t>(value & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Bytes C0 A8 00 01 give 0xC0A80001, i.e. 192.168.0.1. Each byte is widened before the shift,
// since a promoted int would overflow into its sign bit at 24.
uint32_t ReadBE32(const uint8_t* data) {
  return (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) |
         uint32_t{data[3]};
}

// Header of a request of `size` bytes; the caller fills bytes 21 onwards.
std::vector<uint8_t> RequestHeader(size_t size, uint16_t sequence, const MacAddress& destination,
                                   const MacAddress& source, uint8_t command) {
  std::vector<uint8_t> out(size, 0);
  // The length field leaves out its own two bytes: a 28-byte request carries 26.
  PutLE16(out, DISCOVERY_OFFSET_LENGTH, static_cast<uint16_t>(size - 2));
  out[2] = 0x00;
  out[3] = 0x02;
  PutLE16(out, DISCOVERY_OFFSET_SEQUENCE, sequence);
  out[DISCOVERY_OFFSET_KIND] = DISCOVERY_KIND_REQUEST;
  out[7] = 0x00;
  std::copy(destination.begin(), destination.end(), out.begin() + DISCOVERY_OFFSET_DESTINATION);
  std::copy(source.begin(), source.end(), out.begin() + DISCOVERY_OFFSET_SOURCE);
  out[DISCOVERY_OFFSET_COMMAND] = command;
  return out;
}

// The header checks that both reply kinds share (the caller checked size >= 22).
bool ReplyHeaderMatches(const uint8_t* data, uint16_t sequence, const MacAddress& localMac,
                        uint8_t command) {
  // The reply must be addressed to this adapter and carry the request's command with the reply bit
  // set, so an answer to the other command fails.
  return data[2] == 0x00 && data[3] == 0x02 &&
         ReadLE16(data, DISCOVERY_OFFSET_SEQUENCE) == sequence &&
         data[DISCOVERY_OFFSET_KIND] == DISCOVERY_KIND_REPLY &&
         std::equal(localMac.begin(), localMac.end(), data + DISCOVERY_OFFSET_DESTINATION) &&
         data[DISCOVERY_OFFSET_COMMAND] == (command | DISCOVERY_REPLY_BIT);
}

// The part of a decoded string before its first NUL.
std::wstring UpToNul(std::wstring text) {
  size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  return text;
}

// An address of the wrong length or an empty string leaves the device's earlier value in place, so
// a malformed item loses nothing already known.
void ApplyItem(EthernetDevice& device, uint8_t tag, const uint8_t* value, size_t length) {
  switch (tag) {
    case ITEM_TAG_VALUE | ITEM_IP_ADDRESS:
      if (length == 4) device.ipAddress = ReadBE32(value);
      break;
    case ITEM_TAG_VALUE | ITEM_SUBNET_MASK:
      if (length == 4) device.subnetMask = ReadBE32(value);
      break;
    case ITEM_TAG_VALUE | ITEM_GATEWAY:
      if (length == 4) device.gateway = ReadBE32(value);
      break;
    case ITEM_TAG_VALUE | ITEM_PART_NUMBER:
      if (length != 0) device.partNumber = DecodeAnsiText(value, length);
      break;
    case ITEM_TAG_VALUE | ITEM_IP_MODE:
      // Unlike the other items, a bad mode overwrites the old value, with -1.
      device.ipMode = (length == 1 && value[0] <= 2) ? value[0] : -1;
      break;
    case ITEM_TAG_VALUE | ITEM_CONTROLLER_NAME:
      if (length != 0) device.controllerName = UpToNul(DecodeUtf16BE(value, length));
      break;
    // Clearing the name takes this tag; a value item of length 0 keeps the old name.
    case ITEM_TAG_NONE | ITEM_CONTROLLER_NAME: device.controllerName.clear(); break;
    default: break;  // skipped by its length
  }
}

}  // namespace

bool EthernetDevice::operator==(const EthernetDevice& other) const {
  return reported == other.reported && mac == other.mac && partNumber == other.partNumber &&
         controllerName == other.controllerName && ipAddress == other.ipAddress &&
         subnetMask == other.subnetMask && gateway == other.gateway && linkType == other.linkType &&
         ipMode == other.ipMode;
}

std::wstring DecodeUtf16BE(const uint8_t* bytes, size_t count) {
  std::wstring text;
  text.reserve(count / 2);
  // An odd last byte is dropped: 00 41 00 42 43 decodes to "AB".
  for (size_t i = 0; i + 1 < count; i += 2) {
    text.push_back(static_cast<wchar_t>((bytes[i] << 8) | bytes[i + 1]));
  }
  return text;
}

std::vector<uint8_t> BuildDiscoverRequest(uint16_t sequence, const MacAddress& localMac,
                                          int32_t linkType,
                                          const std::vector<MacAddress>& knownMacs) {
  // MACs beyond the limit are left out without notice. With two known MACs the request is 24 + 12
  // = 36 bytes.
  size_t count = std::min(knownMacs.size(), DISCOVERY_MAX_KNOWN_MACS);
  std::vector<uint8_t> out =
      RequestHeader(24 + 6 * count, sequence, BROADCAST_MAC, localMac, CMD_DISCOVER);
  out[DISCOVERY_OFFSET_PARAMETER] = static_cast<uint8_t>(linkType);
  out[22] = static_cast<uint8_t>(count);
  out[23] = 0x00;
  for (size_t i = 0; i < count; ++i) {
    std::copy(knownMacs[i].begin(), knownMacs[i].end(), out.begin() + 24 + 6 * i);
  }
  return out;
}

std::vector<uint8_t> BuildGetInfoRequest(uint16_t sequence, const MacAddress& localMac,
                                         const MacAddress& controllerMac) {
  static const uint8_t kItems[] = {ITEM_IP_ADDRESS,  ITEM_SUBNET_MASK, ITEM_GATEWAY,
                                   ITEM_PART_NUMBER, ITEM_IP_MODE,     ITEM_CONTROLLER_NAME};
  std::vector<uint8_t> out = RequestHeader(28, sequence, controllerMac, localMac, CMD_GET_INFO);
  out[DISCOVERY_OFFSET_PARAMETER] = static_cast<uint8_t>(sizeof kItems);
  std::copy(std::begin(kItems), std::end(kItems), out.begin() + DISCOVERY_HEADER_SIZE);
  return out;
}

// Fills controllerMac, which may be null, only when the whole reply is accepted.
bool AcceptDiscoverReply(const uint8_t* data, size_t size, uint16_t sequence,
                         const MacAddress& localMac, int32_t linkType, MacAddress* controllerMac) {
  // Must come first, as the checks below read fixed offsets without testing the size.
  if (size != DISCOVERY_HEADER_SIZE) return false;
  if (ReadLE16(data, DISCOVERY_OFFSET_LENGTH) != DISCOVERY_HEADER_SIZE - 2) return false;
  if (!ReplyHeaderMatches(data, sequence, localMac, CMD_DISCOVER)) return false;
  if (data[DISCOVERY_OFFSET_PARAMETER] != linkType) return false;
  if (controllerMac) {
    std::copy(data + DISCOVERY_OFFSET_SOURCE, data + DISCOVERY_OFFSET_SOURCE + 6,
              controllerMac->begin());
  }
  return true;
}

bool AcceptGetInfoReply(const uint8_t* data, size_t size, uint16_t sequence,
                        const MacAddress& localMac) {
  if (size < DISCOVERY_HEADER_SIZE) return false;
  // Bytes after the stated length are tolerated, but a reply shorter than it is refused.
  if (size < size_t{ReadLE16(data, DISCOVERY_OFFSET_LENGTH)} + 2) return false;
  return ReplyHeaderMatches(data, sequence, localMac, CMD_GET_INFO);
}

// Works on a copy of the device, so fields the reply doesn't mention keep their values.
EthernetDevice ApplyInfoItems(EthernetDevice device, const uint8_t* data, size_t size) {
  if (size < DISCOVERY_HEADER_SIZE) return device;
  size_t remaining = size - DISCOVERY_HEADER_SIZE;
  const uint8_t* position = data + DISCOVERY_HEADER_SIZE;
  for (unsigned count = data[DISCOVERY_OFFSET_PARAMETER]; count > 0; --count) {
    if (remaining < 2) break;
    uint8_t tag = position[0];
    size_t length = position[1];
    // With 6 bytes left, an item of length 4 just fits; with 5 the walk ends, and the items
    // already applied stay.
    if (remaining < length + 2) break;
    ApplyItem(device, tag, position + 2, length);
    position += length + 2;
    remaining -= length + 2;
  }
  return device;
}
