// Wire format of the link between VXCLink.dll and a controller (the simulator):
// one UDP request datagram, one UDP reply datagram, to the controller's IPv4 address
// on LINK_CONTROLLER_PORT. See LinkProtocol.md beside this file.
//
// Pure functions over byte buffers, free of windows.h: the link server (any thread)
// and the simulator (its socket loop) both use them; the native tests check them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t LINK_CONTROLLER_PORT = 47100;
constexpr uint32_t LINK_MAGIC = 0x4C585654;  // bytes 'T' 'V' 'X' 'L'
constexpr uint8_t LINK_VERSION = 1;
constexpr size_t LINK_HEADER_SIZE = 24;
constexpr int32_t LINK_MAX_WORDS = 256;  // values of one read or write
constexpr size_t LINK_MAX_DATAGRAM = LINK_HEADER_SIZE + 4 * LINK_MAX_WORDS;

enum LinkOp : uint8_t {
  LINK_OP_HELLO = 1,  // connect and keep-alive; no values either way
  LINK_OP_READ = 2,   // request: no values; reply: `count` values
  LINK_OP_WRITE = 3,  // request: `count` values; reply: none
};

enum LinkStatus : uint16_t {
  LINK_STATUS_OK = 0,
  LINK_STATUS_BAD_REQUEST = 1,  // unknown operation or malformed datagram
  LINK_STATUS_BAD_FILE = 2,     // no such register file on this controller
  LINK_STATUS_BAD_ELEMENT = 3,  // the range leaves the file
  LINK_STATUS_READ_ONLY = 4,    // the range covers registers the controller computes
};

// One request or reply. A reply repeats the request's op, id, file, element and count.
struct LinkMessage {
  uint8_t op = 0;
  uint16_t status = LINK_STATUS_OK;  // 0 in requests
  uint32_t id = 0;
  int32_t file = 0;
  int32_t element = 0;
  int32_t count = 0;
  std::vector<uint32_t> words;  // 32-bit values: float bits or integers

  bool operator==(const LinkMessage& other) const;
};

std::vector<uint8_t> EncodeLinkMessage(const LinkMessage& message);

// False unless `data` is one well-formed message: magic, version, a known op, a
// count from 0 to LINK_MAX_WORDS and a size of exactly header + 4 x whole words
// (at most LINK_MAX_WORDS of them). How many words an op carries is not checked here.
bool DecodeLinkMessage(const uint8_t* data, size_t size, LinkMessage* message);

// True when `data` answers `request`: it decodes, repeats op, id, file, element and
// count, and carries exactly the words due (count words for a successful read,
// none otherwise). The sender's address is the caller's to check.
bool AcceptLinkReply(const LinkMessage& request, const uint8_t* data, size_t size,
                     LinkMessage* reply);

// True when a request carries the words due for its op (count for a write, none
// else) and a count from 1 to LINK_MAX_WORDS for a read or write (0 for a hello).
bool LinkRequestIsWellFormed(const LinkMessage& request);

// "a.b.c.d", four decimal numbers 0 to 255 of one to three digits (no sign, no
// leading zero, no blanks). Host order out: a<<24 | b<<16 | c<<8 | d.
bool ParseDottedQuad(const std::string& text, uint32_t* value);
// A dotted quad naming a unicast host: not 0.0.0.0, not 255.255.255.255, not
// multicast (224/4).
bool IsUnicastLinkAddress(uint32_t address);
bool ParseLinkAddress(const std::string& text, uint32_t* address);
std::string FormatLinkAddress(uint32_t address);

// Float bits <-> word.
uint32_t FloatToWord(float value);
float WordToFloat(uint32_t word);
