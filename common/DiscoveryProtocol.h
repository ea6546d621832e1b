// The controller discovery protocol: the record of one controller (EthernetDevice),
// building the discover and get-info requests, the rules by which a reply is
// accepted, and reading the items of a get-info reply.
//
// Pure functions over byte buffers, free of windows.h: the discovery task's thread
// uses them, and they build natively for the fuzzers and the simulator. Header
// fields are little-endian, item values big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using MacAddress = std::array<uint8_t, 6>;

constexpr MacAddress BROADCAST_MAC = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr uint16_t DISCOVERY_CONTROLLER_PORT = 1324;  // requests go here
constexpr uint16_t DISCOVERY_LOCAL_PORT = 50000;      // replies come back here
constexpr size_t DISCOVERY_HEADER_SIZE = 22;
constexpr size_t DISCOVERY_MAX_DATAGRAM = 256;  // receive buffer of the task
constexpr size_t DISCOVERY_MAX_KNOWN_MACS = 32;

// Offsets of the header fields.
constexpr size_t DISCOVERY_OFFSET_LENGTH = 0;    // 16-bit LE: bytes after this field
constexpr size_t DISCOVERY_OFFSET_SEQUENCE = 4;  // 16-bit LE
constexpr size_t DISCOVERY_OFFSET_KIND = 6;
constexpr size_t DISCOVERY_OFFSET_DESTINATION = 8;
constexpr size_t DISCOVERY_OFFSET_SOURCE = 14;
constexpr size_t DISCOVERY_OFFSET_COMMAND = 20;
constexpr size_t DISCOVERY_OFFSET_PARAMETER = 21;

constexpr uint8_t DISCOVERY_KIND_REQUEST = 0x20;
constexpr uint8_t DISCOVERY_KIND_REPLY = 0xA0;
constexpr uint8_t CMD_DISCOVER = 0x21;
constexpr uint8_t CMD_GET_INFO = 0x22;
constexpr uint8_t DISCOVERY_REPLY_BIT = 0x80;

// Item codes of a get-info request; a reply tags a value with 0x40 | code and a
// missing value with 0x80 | code.
constexpr uint8_t ITEM_IP_ADDRESS = 0x01;
constexpr uint8_t ITEM_SUBNET_MASK = 0x02;
constexpr uint8_t ITEM_GATEWAY = 0x03;
constexpr uint8_t ITEM_PART_NUMBER = 0x04;
constexpr uint8_t ITEM_IP_MODE = 0x05;
constexpr uint8_t ITEM_CONTROLLER_NAME = 0x07;
constexpr uint8_t ITEM_TAG_VALUE = 0x40;
constexpr uint8_t ITEM_TAG_NONE = 0x80;

// One discovered controller, copied by value.
struct EthernetDevice {
  bool reported = false;  // posted to the listening windows
  MacAddress mac = {};    // wire order
  std::wstring partNumber;
  std::wstring controllerName;
  uint32_t ipAddress = 0;  // host order: a.b.c.d is a<<24 | b<<16 | c<<8 | d
  uint32_t subnetMask = 0;
  uint32_t gateway = 0;
  int32_t linkType = 0;  // of the discover broadcast that first found it
  int32_t ipMode = -1;   // 0, 1 or 2 as reported; -1 when not reported

  bool operator==(const EthernetDevice& other) const;
  bool operator!=(const EthernetDevice& other) const { return !(*this == other); }
};

// Pairs of bytes, high byte first, one UTF-16 unit each; an odd last byte is dropped.
// Every unit, NUL included, is kept.
std::wstring DecodeUtf16BE(const uint8_t* bytes, size_t count);

// 8-bit text of exactly `count` bytes in the thread's ANSI code page, as wide text.
// The Windows build converts with CP_THREAD_ACP, the native build as Latin-1.
std::wstring DecodeAnsiText(const uint8_t* bytes, size_t count);

// Discover request for one link type, naming the first 32 of the known MACs.
std::vector<uint8_t> BuildDiscoverRequest(uint16_t sequence, const MacAddress& localMac,
                                          int32_t linkType,
                                          const std::vector<MacAddress>& knownMacs);

// Get-info request for one controller, asking for items 1, 2, 3, 4, 5 and 7.
std::vector<uint8_t> BuildGetInfoRequest(uint16_t sequence, const MacAddress& localMac,
                                         const MacAddress& controllerMac);

// True when `data` (the received datagram, `size` bytes) is a discover reply to the
// request with this sequence number and link type, addressed to localMac; then
// *controllerMac (if given) is the replying controller's MAC.
bool AcceptDiscoverReply(const uint8_t* data, size_t size, uint16_t sequence,
                         const MacAddress& localMac, int32_t linkType, MacAddress* controllerMac);

// True when `data` is a get-info reply to the request with this sequence number,
// addressed to localMac. The replying controller's MAC is not examined.
bool AcceptGetInfoReply(const uint8_t* data, size_t size, uint16_t sequence,
                        const MacAddress& localMac);

// The record updated by the items of an accepted get-info reply. Items are read up
// to the end of the datagram (not the length field); the first item that does not
// fit ends the reading, and the items before it stay applied.
EthernetDevice ApplyInfoItems(EthernetDevice device, const uint8_t* data, size_t size);

// Little-endian 16-bit header field at `offset` (the caller checked the size).
inline uint16_t ReadLE16(const uint8_t* data, size_t offset) {
  return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}
