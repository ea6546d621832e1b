// Tests of the discovery protocol: request layout, reply acceptance, item reading and
// the controller record. Runs natively and under Wine (no network).
#include "DiscoveryProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pins the discovery wire format from both sides. Requests are compared with byte lists written
// out in full; replies are built valid by MakeReply, altered by a table's lambda where a case
// needs it, and passed to the acceptance functions or the item reader. Offsets and codes are plain
// numbers here, not the header's constants. The three constants below go both into the built
// replies and into the acceptance helpers, so an unaltered reply matches. Table cases run under
// SCOPED_TRACE, which adds the case's name to a failure message.
const MacAddress kLocal = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
// Differs from kLocal in every byte position, so a mix-up of source and destination shows.
const MacAddress kController = {0x00, 0x0D, 0x8F, 0x01, 0x02, 0x03};
// The two bytes differ, so a wrong byte order shows: on the wire it is 0x34, 0x12.
const uint16_t kSequence = 0x1234;

// A reply as a controller sends it: header with length field = size - 2.
Bytes MakeReply(uint8_t command, uint8_t parameter, const Bytes& body = {}) {
  // The zero fill also sets byte 7, the one header byte not written below.
  Bytes out(22 + body.size(), 0);
  out[2] = 0x00;
  out[3] = 0x02;
  out[4] = kSequence & 0xFF;
  out[5] = kSequence >> 8;
  out[6] = 0xA0;
  std::copy(kLocal.begin(), kLocal.end(), out.begin() + 8);
  std::copy(kController.begin(), kController.end(), out.begin() + 14);
  out[20] = command;
  // The link type in a discover reply, the number of items in a get-info reply.
  out[21] = parameter;
  std::copy(body.begin(), body.end(), out.begin() + 22);
  // Depends on the final size: with 6 bytes of items the datagram has 28 bytes and the field holds
  // 26.
  out[0] = static_cast<uint8_t>((out.size() - 2) & 0xFF);
  out[1] = static_cast<uint8_t>((out.size() - 2) >> 8);
  return out;
}

// Changes the field alone, never the size, so a case can make the two disagree. A case that
// resizes the reply has to call this itself if the field is to follow.
void SetLength(Bytes& reply, uint16_t length) {
  reply[0] = length & 0xFF;
  reply[1] = length >> 8;
}

// The datagram in a heap buffer of exactly its size, so a read past it is caught by
// a sanitizer build.
struct Datagram {
  // Copies the bytes, leaving out any spare capacity of the vector that could hide a read past the
  // end. An empty datagram still gets a one-byte buffer, with size 0.
  explicit Datagram(const Bytes& bytes)
      : data(new uint8_t[bytes.size() ? bytes.size() : 1]), size(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  std::unique_ptr<uint8_t[]> data;
  size_t size;
};

// The sequence number is fixed to kSequence, so a case tests a wrong one by altering the reply.
// Without `from`, a null pointer is passed for the controller's MAC.
bool AcceptDiscover(const Bytes& reply, int32_t linkType, const MacAddress& local = kLocal,
                    MacAddress* from = nullptr) {
  Datagram d(reply);
  return AcceptDiscoverReply(d.data.get(), d.size, kSequence, local, linkType, from);
}

bool AcceptGetInfo(const Bytes& reply) {
  Datagram d(reply);
  return AcceptGetInfoReply(d.data.get(), d.size, kSequence, kLocal);
}

// Goes straight to the item reader without the acceptance check; a test that depends on the header
// being accepted calls AcceptGetInfo itself.
EthernetDevice Apply(const EthernetDevice& device, const Bytes& reply) {
  Datagram d(reply);
  return ApplyInfoItems(device, d.data.get(), d.size);
}

TEST(DiscoveryRequest, DiscoverLayoutWithoutKnownControllers) {
  Bytes request = BuildDiscoverRequest(kSequence, kLocal, 4, {});
  // 24 bytes, so the length field is 22. The broadcast MAC is the destination and kLocal the
  // source; after the command come link type 4 and two zero bytes, the first being the number of
  // known MACs.
  Bytes expected = {22,   0,    0x00, 0x02, 0x34, 0x12, 0x20, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                    0xFF, 0xFF, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x21, 4,    0,    0};
  EXPECT_EQ(request, expected);
}

TEST(DiscoveryRequest, DiscoverCarriesAtMostThirtyTwoKnownMacsInOrder) {
  struct Case {
    const char* name;
    size_t known;
    size_t carried;
  } cases[] = {{"one", 1, 1}, {"thirty-two", 32, 32}, {"forty", 40, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<MacAddress> macs;
    for (size_t i = 0; i < c.known; ++i) {
      // The index sits in the last two bytes, making each MAC distinct, so the comparison below
      // notices a wrong order or a wrong choice of the 32.
      macs.push_back(
          {0x00, 0x0D, 0x8F, 0x00, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)});
    }
    Bytes request = BuildDiscoverRequest(7, kLocal, 3, macs);
    // An assertion, because the reads below would leave a shorter buffer. Forty known MACs give 24
    // + 6 * 32 = 216 bytes and a length field of 214.
    ASSERT_EQ(request.size(), 24 + 6 * c.carried);
    EXPECT_EQ(ReadLE16(request.data(), 0), 22 + 6 * c.carried);
    EXPECT_EQ(request[21], 3);
    // The number carried, not the number known: 32 for forty.
    EXPECT_EQ(request[22], c.carried);
    EXPECT_EQ(request[23], 0);
    for (size_t i = 0; i < c.carried; ++i) {
      EXPECT_TRUE(std::equal(macs[i].begin(), macs[i].end(), request.begin() + 24 + 6 * i)) << i;
    }
  }
}

TEST(DiscoveryRequest, GetInfoLayout) {
  Bytes request = BuildGetInfoRequest(0xFFFF, kLocal, kController);
  // 28 bytes, so the length field is 26. The controller is the destination this time, and the
  // count 6 is followed by the item codes, which skip 0x06.
  Bytes expected = {26,   0,    0x00, 0x02, 0xFF, 0xFF, 0x20, 0x00, 0x00, 0x0D,
                    0x8F, 0x01, 0x02, 0x03, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55,
                    0x22, 6,    0x01, 0x02, 0x03, 0x04, 0x05, 0x07};
  EXPECT_EQ(request, expected);
}

TEST(DiscoveryReply, DiscoverAcceptanceRules) {
  // Each case starts from a valid reply of 22 bytes with length field 20. One byte too many or too
  // few is refused even when the length field is adjusted to it, so the size must be exactly 22.
  // The big-endian length would read as 0x1400, the swapped sequence as 0x3412.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    bool accepted;
    // clang-format off
  } cases[] = {
      {"valid", [](Bytes&) {}, true},
      {"byte 7 is not examined", [](Bytes& r) { r[7] = 0x5A; }, true},
      {"23 bytes, length 21", [](Bytes& r) { r.push_back(0); SetLength(r, 21); }, false},
      {"23 bytes, length 20", [](Bytes& r) { r.push_back(0); }, false},
      {"21 bytes, length 19", [](Bytes& r) { r.pop_back(); SetLength(r, 19); }, false},
      {"length field 21", [](Bytes& r) { SetLength(r, 21); }, false},
      {"length field 20 big-endian", [](Bytes& r) { r[0] = 0; r[1] = 20; }, false},
      {"byte 2 not 0x00", [](Bytes& r) { r[2] = 0x01; }, false},
      {"byte 3 not 0x02", [](Bytes& r) { r[3] = 0x03; }, false},
      {"other sequence", [](Bytes& r) { r[4] ^= 1; }, false},
      {"sequence big-endian", [](Bytes& r) { std::swap(r[4], r[5]); }, false},
      {"request kind", [](Bytes& r) { r[6] = 0x20; }, false},
      {"other destination", [](Bytes& r) { r[13] ^= 1; }, false},
      {"broadcast destination", [](Bytes& r) { std::fill(r.begin() + 8, r.begin() + 14, 0xFF); }, false},
      {"get-info command", [](Bytes& r) { r[20] = 0xA2; }, false},
      {"discover request command", [](Bytes& r) { r[20] = 0x21; }, false},
      {"other link type", [](Bytes& r) { r[21] = 3; }, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes reply = MakeReply(0xA1, 4);
    c.change(reply);
    // Cleared for each case, so a MAC left by an earlier case cannot satisfy the check.
    MacAddress from = {};
    EXPECT_EQ(AcceptDiscover(reply, 4, kLocal, &from), c.accepted);
    // After a refusal the MAC is not looked at, since the function promises one only on
    // acceptance.
    if (c.accepted) {
      EXPECT_EQ(from, kController);
    }
  }
}

// With BROADCAST_MAC passed as the local address, the destination still has to equal it. The
// broadcast reply refused in the table above is therefore accepted here, and one addressed to
// kLocal is refused.
TEST(DiscoveryReply, WithoutAdapterOnlyBroadcastDestinationIsAccepted) {
  Bytes toBroadcast = MakeReply(0xA1, 3);
  std::fill(toBroadcast.begin() + 8, toBroadcast.begin() + 14, 0xFF);
  EXPECT_TRUE(AcceptDiscover(toBroadcast, 3, BROADCAST_MAC));
  EXPECT_FALSE(AcceptDiscover(MakeReply(0xA1, 3), 3, BROADCAST_MAC));
}

TEST(DiscoveryReply, GetInfoAcceptanceRules) {
  // One item: tag 0x41 (0x40 | 1), length 4, address 10.0.0.5. The whole reply has 28 bytes and
  // length field 26.
  const Bytes items = {0x41, 4, 10, 0, 0, 5};
  // Unlike a discover reply, this one may be longer than its length field says, but not shorter: a
  // field of 27 needs 29 bytes and fails. For 0xFFFF the needed size is 65537, which would wrap to
  // 1 in 16 bits and wrongly pass.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    bool accepted;
    // clang-format off
  } cases[] = {
      {"valid", [](Bytes&) {}, true},
      {"header only", [](Bytes& r) { r.resize(22); SetLength(r, 20); }, true},
      {"bytes beyond the length field", [](Bytes& r) { SetLength(r, 20); }, true},
      {"length claims one byte more", [](Bytes& r) { SetLength(r, static_cast<uint16_t>(r.size() - 1)); }, false},
      {"length claims 0xFFFF", [](Bytes& r) { SetLength(r, 0xFFFF); }, false},
      {"21 bytes", [](Bytes& r) { r.resize(21); SetLength(r, 19); }, false},
      {"other controller's source MAC", [](Bytes& r) { r[19] ^= 0xFF; }, true},
      {"byte 2 not 0x00", [](Bytes& r) { r[2] = 0x01; }, false},
      {"byte 3 not 0x02", [](Bytes& r) { r[3] = 0x00; }, false},
      {"other sequence", [](Bytes& r) { r[5] ^= 1; }, false},
      {"request kind", [](Bytes& r) { r[6] = 0x20; }, false},
      {"other destination", [](Bytes& r) { r[8] ^= 1; }, false},
      {"discover command", [](Bytes& r) { r[20] = 0xA1; }, false},
      {"get-info request command", [](Bytes& r) { r[20] = 0x22; }, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes reply = MakeReply(0xA2, 1, items);
    c.change(reply);
    EXPECT_EQ(AcceptGetInfo(reply), c.accepted);
  }
}

// Items of a get-info reply, applied to a record that already has values.
TEST(DiscoveryItems, ApplyInfoItems) {
  // Fields that items can set start with values that are neither their defaults nor what the cases
  // send, so both a missed update and an unwanted one show. Mode 1, for instance, differs from the
  // expected 0, 2 and -1.
  EthernetDevice before;
  before.mac = kController;
  before.partNumber = L"OLD-PN";
  before.controllerName = L"Old";
  before.ipAddress = 0x0A000001;
  before.subnetMask = 0xFF000000;
  before.gateway = 0x0A0000FE;
  before.linkType = 4;
  before.ipMode = 1;

  struct Case {
    const char* name;
    // Written to header byte 21. Reading stops at this count or at the end of the datagram,
    // whichever comes first: 9 with one item applies that one, 1 with two items applies only the
    // first.
    uint8_t count;
    // Tag, length and value for each item. An address of the wrong size leaves the old one,
    // whereas a mode of the wrong size or above 2 becomes -1. An empty name value keeps the name,
    // but tag 0x87 clears it, and any value bytes it has are skipped by their length.
    Bytes items;
    std::function<void(EthernetDevice&)> expect;  // changes from `before`
    // clang-format off
  } cases[] = {
      {"no items", 0, {}, [](EthernetDevice&) {}},
      {"IP address", 1, {0x41, 4, 192, 168, 1, 5}, [](EthernetDevice& d) { d.ipAddress = 0xC0A80105; }},
      {"IP address of 3 bytes", 1, {0x41, 3, 192, 168, 1}, [](EthernetDevice&) {}},
      {"IP address of 5 bytes", 1, {0x41, 5, 192, 168, 1, 5, 9}, [](EthernetDevice&) {}},
      {"mask and gateway", 2, {0x42, 4, 255, 255, 255, 0, 0x43, 4, 192, 168, 1, 1},
       [](EthernetDevice& d) { d.subnetMask = 0xFFFFFF00; d.gateway = 0xC0A80101; }},
      {"part number", 1, {0x44, 5, 'V', 'X', 'C', '-', 'B'}, [](EthernetDevice& d) { d.partNumber = L"VXC-B"; }},
      {"empty part number", 1, {0x44, 0}, [](EthernetDevice&) {}},
      {"IP mode 0", 1, {0x45, 1, 0}, [](EthernetDevice& d) { d.ipMode = 0; }},
      {"IP mode 2", 1, {0x45, 1, 2}, [](EthernetDevice& d) { d.ipMode = 2; }},
      {"IP mode 3", 1, {0x45, 1, 3}, [](EthernetDevice& d) { d.ipMode = -1; }},
      {"IP mode of 2 bytes", 1, {0x45, 2, 0, 1}, [](EthernetDevice& d) { d.ipMode = -1; }},
      {"IP mode of 0 bytes", 1, {0x45, 0}, [](EthernetDevice& d) { d.ipMode = -1; }},
      {"name up to its NUL", 1, {0x47, 6, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42},
       [](EthernetDevice& d) { d.controllerName = L"A"; }},
      {"name with odd last byte", 1, {0x47, 5, 0x00, 0x41, 0x00, 0x42, 0x00},
       [](EthernetDevice& d) { d.controllerName = L"AB"; }},
      {"name beyond Latin-1", 1, {0x47, 4, 0x20, 0xAC, 0x00, 0xE9},
       [](EthernetDevice& d) { d.controllerName = L"\u20AC\u00E9"; }},
      {"empty name value", 1, {0x47, 0}, [](EthernetDevice&) {}},
      {"name of one byte", 1, {0x47, 1, 0x41}, [](EthernetDevice& d) { d.controllerName.clear(); }},
      {"no name", 1, {0x87, 0}, [](EthernetDevice& d) { d.controllerName.clear(); }},
      {"no name with ignored value", 2, {0x87, 2, 0x00, 0x41, 0x41, 4, 1, 2, 3, 4},
       [](EthernetDevice& d) { d.controllerName.clear(); d.ipAddress = 0x01020304; }},
      {"other tags skipped by length", 3, {0x46, 2, 0xAA, 0xBB, 0x81, 0, 0x41, 4, 1, 2, 3, 4},
       [](EthernetDevice& d) { d.ipAddress = 0x01020304; }},
      {"count beyond the items", 9, {0x41, 4, 1, 2, 3, 4}, [](EthernetDevice& d) { d.ipAddress = 0x01020304; }},
      {"count below the items", 1, {0x41, 4, 1, 2, 3, 4, 0x45, 1, 0}, [](EthernetDevice& d) { d.ipAddress = 0x01020304; }},
      {"value past the datagram", 2, {0x45, 1, 2, 0x44, 9, 'V', 'X'}, [](EthernetDevice& d) { d.ipMode = 2; }},
      {"one stray byte at the end", 2, {0x45, 1, 0, 0x41}, [](EthernetDevice& d) { d.ipMode = 0; }},
      {"a later item wins", 2, {0x41, 4, 1, 1, 1, 1, 0x41, 4, 2, 2, 2, 2},
       [](EthernetDevice& d) { d.ipAddress = 0x02020202; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from `before` each time, so a lambda names only what changes; an empty one means the
    // record must stay as it was.
    EthernetDevice expected = before;
    c.expect(expected);
    EthernetDevice after = Apply(before, MakeReply(0xA2, c.count, c.items));
    // Comparing whole records also catches a change to a field the case does not mention. The
    // comparison gives only yes or no, hence the fields printed by hand.
    EXPECT_TRUE(after == expected)
        << "ip " << std::hex << after.ipAddress << " mask " << after.subnetMask << " gw "
        << after.gateway << " mode " << std::dec << after.ipMode << " name size "
        << after.controllerName.size() << " part size " << after.partNumber.size();
  }
}

TEST(DiscoveryItems, ItemsAreReadUpToTheDatagramNotTheLengthField) {
  Bytes reply = MakeReply(0xA2, 2, {0x41, 4, 1, 2, 3, 4, 0x45, 1, 2});
  // The datagram has 31 bytes, and acceptance asks for only 20 + 2. Both items lie beyond what the
  // field covers, yet both must be applied.
  SetLength(reply, 20);  // the length field covers the header only
  ASSERT_TRUE(AcceptGetInfo(reply));
  // A default record has address 0 and mode -1, so both values checked below must come from the
  // items.
  EthernetDevice after = Apply(EthernetDevice(), reply);
  EXPECT_EQ(after.ipAddress, 0x01020304u);
  EXPECT_EQ(after.ipMode, 2);
}

TEST(DiscoveryItems, NameItemAbsentKeepsAnEarlierName) {
  // One record passes through three replies in turn, and each step builds on the last: a name is
  // set, survives a reply without a name item, and is cleared by tag 0x87.
  EthernetDevice device;
  device = Apply(device, MakeReply(0xA2, 1, {0x47, 4, 0x00, 'O', 0x00, 'K'}));
  EXPECT_EQ(device.controllerName, L"OK");
  device = Apply(device, MakeReply(0xA2, 1, {0x41, 4, 1, 2, 3, 4}));
  EXPECT_EQ(device.controllerName, L"OK");
  device = Apply(device, MakeReply(0xA2, 1, {0x87, 0}));
  EXPECT_EQ(device.controllerName, L"");
}

TEST(DiscoveryText, DecodeUtf16BE) {
  struct Case {
    const char* name;
    Bytes bytes;
    // The last case gives the length 3 explicitly, as a string built from the bare literal would
    // end at its first NUL.
    std::wstring expected;
    // clang-format off
  } cases[] = {
      {"empty", {}, L""},
      {"one byte", {0x41}, L""},
      {"high byte first", {0x00, 0x41, 0x01, 0x00}, L"A\u0100"},
      {"odd last byte dropped", {0x00, 0x41, 0x00}, L"A"},
      {"NUL kept", {0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, std::wstring(L"A\0B", 3)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the empty case data() may be a null pointer, passed with count 0.
    EXPECT_EQ(DecodeUtf16BE(c.bytes.data(), c.bytes.size()), c.expected);
  }
}

// Each case changes one field of a copy. A field added to the record needs a case of its own here,
// as nothing else in this test would notice that the comparison omits it.
TEST(DiscoveryRecord, EqualityComparesEveryField) {
  EthernetDevice base;
  base.mac = kController;
  base.partNumber = L"PN";
  base.controllerName = L"Name";
  base.ipAddress = 1;
  base.subnetMask = 2;
  base.gateway = 3;
  base.linkType = 4;
  base.ipMode = 0;
  EXPECT_TRUE(base == base);
  // A separate copy must be equal too, so the comparison goes by content, not by object.
  EXPECT_TRUE(base == EthernetDevice(base));

  struct Case {
    const char* name;
    // The "name longer" case appends a NUL, making 5 units of 4: the names must be compared over
    // their full length, not up to a terminator.
    std::function<void(EthernetDevice&)> change;
    // clang-format off
  } cases[] = {
      {"reported", [](EthernetDevice& d) { d.reported = true; }},
      {"mac", [](EthernetDevice& d) { d.mac[5] ^= 1; }},
      {"part number", [](EthernetDevice& d) { d.partNumber = L"pn"; }},
      {"name case", [](EthernetDevice& d) { d.controllerName = L"name"; }},
      {"name longer", [](EthernetDevice& d) { d.controllerName += L'\0'; }},
      {"ip address", [](EthernetDevice& d) { d.ipAddress = 9; }},
      {"subnet mask", [](EthernetDevice& d) { d.subnetMask = 9; }},
      {"gateway", [](EthernetDevice& d) { d.gateway = 9; }},
      {"link type", [](EthernetDevice& d) { d.linkType = 3; }},
      {"ip mode", [](EthernetDevice& d) { d.ipMode = -1; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EthernetDevice other = base;
    c.change(other);
    EXPECT_FALSE(base == other);
    EXPECT_TRUE(base != other);
  }
}

}  // namespace
