// The link's wire format: encoding, what a decoder and a client accept, addresses.
#include "LinkProtocol.h"

#include <gtest/gtest.h>

namespace {

// Checks the link's message layout at three levels: the bytes an encoded message becomes, the
// datagrams a decoder turns away, and the replies a client takes for a given request. Messages
// start from one read request that carries no words; each test then alters a copy, so a failing
// row points at the field that was changed. Address parsing is tested separately, by table. Where
// decoding or parsing must fail, the output is filled beforehand to show that it was left alone.
LinkMessage Read(uint32_t id, int32_t count) {
  LinkMessage m;
  m.op = LINK_OP_READ;
  m.id = id;
  m.file = 1024;
  m.element = 34;
  m.count = count;
  return m;
}

TEST(LinkProtocol, EncodesLittleEndianAndDecodesBack) {
  // The four id bytes all differ, so a wrong byte order cannot pass unnoticed: 0x01020304 must
  // appear as 04 03 02 01.
  LinkMessage m = Read(0x01020304, 2);
  m.op = LINK_OP_WRITE;
  m.status = 0x0A0B;
  // A negative file number checks the sign: -2 travels as FE FF FF FF and must come back as -2.
  m.file = -2;
  m.words = {0xDEADBEEF, 7};
  const std::vector<uint8_t> bytes = EncodeLinkMessage(m);
  const std::vector<uint8_t> expected = {'T',
                                         'V',
                                         'X',
                                         'L',
                                         LINK_VERSION,
                                         LINK_OP_WRITE,
                                         0x0B,
                                         0x0A,  //
                                         0x04,
                                         0x03,
                                         0x02,
                                         0x01,
                                         0xFE,
                                         0xFF,
                                         0xFF,
                                         0xFF,  //
                                         34,
                                         0,
                                         0,
                                         0,
                                         2,
                                         0,
                                         0,
                                         0,  //
                                         0xEF,
                                         0xBE,
                                         0xAD,
                                         0xDE,
                                         7,
                                         0,
                                         0,
                                         0};
  // Comparing with fixed bytes comes first because a round trip alone would also pass if encoder
  // and decoder shared the same mistake.
  EXPECT_EQ(bytes, expected);
  LinkMessage back;
  ASSERT_TRUE(DecodeLinkMessage(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back, m);
}

TEST(LinkProtocol, DecoderRefusesMalformedDatagrams) {
  // Without words the encoding is just the 24-byte header, so the row cut to 23 bytes is exactly
  // one short.
  const std::vector<uint8_t> good = EncodeLinkMessage(Read(1, 3));
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Patches one byte in a fresh copy, leaving the base intact for the next row. Count sits at
  // offsets 20 to 23, low byte first: 0x02 at offset 21 turns 3 into 3 + 512 = 515, and 0x80 at
  // offset 23 sets the sign bit.
  auto with = [&good](size_t offset, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[offset] = value;
    return b;
  };
  std::vector<uint8_t> tooLong = good;
  tooLong.resize(LINK_MAX_DATAGRAM + 4);
  std::vector<uint8_t> ragged = good;
  ragged.push_back(0);
  const Row rows[] = {
      {"empty", {}},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 23)},
      {"bad magic", with(0, 'X')},
      {"other version", with(4, 2)},
      {"op 0", with(5, 0)},
      {"op 4", with(5, 4)},
      {"negative count", with(23, 0x80)},
      {"count over the limit", with(21, 0x02)},  // 515
      {"not whole words", ragged},
      {"over the largest datagram", tooLong},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LinkMessage m;
    // The base datagram carries id 1, so a decoder that stored fields before refusing would
    // overwrite this 99.
    m.id = 99;
    EXPECT_FALSE(DecodeLinkMessage(row.bytes.data(), row.bytes.size(), &m));
    EXPECT_EQ(m.id, 99u) << "untouched";
  }
}

TEST(LinkProtocol, ClientAcceptsOnlyTheReplyToItsRequest) {
  const LinkMessage request = Read(41, 3);
  LinkMessage ok = request;
  ok.words = {1, 2, 3};
  struct Row {
    const char* name;
    LinkMessage reply;
    bool accepted;
  };
  auto changed = [&ok](auto change) {
    LinkMessage m = ok;
    change(m);
    return m;
  };
  const Row rows[] = {
      {"the reply", ok, true},
      {"an older id", changed([](LinkMessage& m) { m.id = 40; }), false},
      {"another op", changed([](LinkMessage& m) { m.op = LINK_OP_WRITE; }), false},
      {"another file", changed([](LinkMessage& m) { m.file = 56; }), false},
      {"another element", changed([](LinkMessage& m) { m.element = 47; }), false},
      {"another count", changed([](LinkMessage& m) {
         // Count and words change together, so the reply agrees with itself and only its
         // difference from the requested 3 can refuse it.
         m.count = 2;
         m.words = {1, 2};
       }),
       false},
      {"too few values", changed([](LinkMessage& m) {
         // Count still says 3 here, so the mismatch lies between the count and the words that
         // follow.
         m.words = {1, 2};
       }),
       false},
      {"too many values", changed([](LinkMessage& m) {
         m.words = {1, 2, 3, 4};
       }),
       false},
      {"an error without values", changed([](LinkMessage& m) {
         // An error reply keeps the requested count of 3 yet carries no words; the same status
         // with its three values still attached is refused.
         m.status = LINK_STATUS_BAD_FILE;
         m.words.clear();
       }),
       true},
      {"an error with values", changed([](LinkMessage& m) { m.status = LINK_STATUS_BAD_FILE; }),
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> bytes = EncodeLinkMessage(row.reply);
    LinkMessage got;
    EXPECT_EQ(AcceptLinkReply(request, bytes.data(), bytes.size(), &got), row.accepted);
    if (row.accepted) {
      EXPECT_EQ(got, row.reply);
    }
  }
}

TEST(LinkProtocol, ParsesUnicastAddressesOnly) {
  struct Row {
    const char* text;
    bool ok;
    uint32_t address;
  };
  const Row rows[] = {
      {"127.0.0.1", true, 0x7F000001},
      {"192.168.1.200", true, 0xC0A801C8},
      {"10.0.0.255", true, 0x0A0000FF},
      {"1.2.3.4", true, 0x01020304},
      {"", false, 0},
      {"127.0.0", false, 0},
      {"127.0.0.1.", false, 0},
      {"127.0.0.1.5", false, 0},
      {" 127.0.0.1", false, 0},
      {"127.0.0.1 ", false, 0},
      {"127.0.0.256", false, 0},
      {"127.0.0.1000", false, 0},
      {"127.00.0.1", false, 0},  // leading zero: octal to some readers
      {"127.0.0.-1", false, 0},
      {"127.0.0.+1", false, 0},
      {"127..0.1", false, 0},
      {"0x7f.0.0.1", false, 0},
      {"localhost", false, 0},
      {"::1", false, 0},
      {"0.0.0.0", false, 0},
      {"255.255.255.255", false, 0},
      {"224.0.0.1", false, 0},
      {"239.255.255.250", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // This start value differs from the 0 in the refused rows, so a parser that cleared its output
    // on failure would be caught.
    uint32_t address = 0xABCD;
    EXPECT_EQ(ParseLinkAddress(row.text, &address), row.ok);
    EXPECT_EQ(address, row.ok ? row.address : 0xABCDu);
    if (row.ok) {
      // Formatting must give back the very text that was parsed, which holds only if accepted
      // addresses have a single spelling.
      EXPECT_EQ(FormatLinkAddress(address), row.text);
    }
  }
}

}  // namespace
