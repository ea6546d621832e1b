// The simulator's discovery responder against our own protocol code: what it answers
// to discover and get-info requests, and its control commands. Native, no network
// (Answer and Control are called directly).
#include "Discovery.h"
#include "DiscoveryProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a DiscoveryResponder in memory: requests come from the protocol code's own builders, go to
// Answer as bytes, and the returned datagrams are checked and decoded by the same protocol code.
// Each fixture test gets a fresh responder with three controllers, so modes and names set through
// Control last only for that test. The last two tests do without the fixture and cover a reply
// with very long identity strings and the two address parsers.
const MacAddress kLocal = {0x02, 0xAA, 0, 0, 0, 1};

DiscoveryIdentity Identity(int32_t linkType, uint8_t last, const std::string& name) {
  DiscoveryIdentity id;
  id.linkType = linkType;
  // The last byte is shared by the MAC and the IP address, so one small number identifies a
  // controller: 3 gives a MAC ending in 03 and 0x0A4D0100 | 3 = 0x0A4D0103, which is 10.77.1.3.
  id.mac = {0x02, 0x00, 0x5E, 0x10, 0x00, last};
  id.partNumber = linkType == 4 ? "VXC-B-2000" : "VXC-A-1000";
  id.name = name;
  id.ipAddress = 0x0A4D0100 | last;
  id.subnetMask = 0xFFFFFF00;
  id.gateway = 0x0A4D0101;
  id.ipMode = 1;
  return id;
}

struct Responder : ::testing::Test {
  // Control numbers the controllers from 1 in this order, so "mode 1" acts on Mac(1) and "name 3"
  // on Mac(3). Reordering the list would break those tests.
  DiscoveryResponder responder{{Identity(4, 1, "Bay 1"), Identity(3, 2, "Bay 2"),
                                Identity(4, 3, "Caf\xC3\xA9 \xF0\x9F\x98\x80")}};

  std::vector<std::vector<uint8_t>> Send(const std::vector<uint8_t>& request) {
    return responder.Answer(request.data(), request.size());
  }
  // The controllers that answer a discover request for this link type.
  std::vector<MacAddress> Discover(uint16_t sequence, int32_t linkType,
                                   const std::vector<MacAddress>& known = {}) {
    std::vector<MacAddress> found;
    // The sequence and kLocal given here must match those passed to AcceptDiscoverReply below,
    // since a reply is accepted only against its own request.
    for (const auto& reply : Send(BuildDiscoverRequest(sequence, kLocal, linkType, known))) {
      MacAddress mac;
      EXPECT_TRUE(
          AcceptDiscoverReply(reply.data(), reply.size(), sequence, kLocal, linkType, &mac));
      found.push_back(mac);
    }
    return found;
  }
  // The record a get-info reply gives, or nullopt-like `answered` false.
  EthernetDevice GetInfo(uint16_t sequence, const MacAddress& mac, bool* answered) {
    auto replies = Send(BuildGetInfoRequest(sequence, kLocal, mac));
    *answered = replies.size() == 1 &&
                AcceptGetInfoReply(replies[0].data(), replies[0].size(), sequence, kLocal);
    EthernetDevice device;
    // The items are applied to a default device, so a field the reply leaves out keeps its default
    // and shows up as a mismatch in the caller.
    if (*answered) device = ApplyInfoItems(device, replies[0].data(), replies[0].size());
    return device;
  }
  MacAddress Mac(uint8_t last) { return {0x02, 0x00, 0x5E, 0x10, 0x00, last}; }
};

TEST_F(Responder, DiscoverAnswersOnlyTheAskedModelAndNotTheKnown) {
  // Vector equality also checks the order: replies must follow the order in which the controllers
  // were listed.
  EXPECT_EQ(Discover(1, 4), (std::vector<MacAddress>{Mac(1), Mac(3)}));
  EXPECT_EQ(Discover(2, 3), (std::vector<MacAddress>{Mac(2)}));
  EXPECT_EQ(Discover(3, 4, {Mac(1)}), (std::vector<MacAddress>{Mac(3)}));
  EXPECT_TRUE(Discover(4, 5).empty());
}

TEST_F(Responder, GetInfoGivesTheFullRecord) {
  bool answered = false;
  // Controller 3 is asked because its name needs both a two-byte and a four-byte UTF-8 sequence
  // converted.
  EthernetDevice device = GetInfo(7, Mac(3), &answered);
  ASSERT_TRUE(answered);
  EXPECT_EQ(device.ipAddress, 0x0A4D0103u);
  EXPECT_EQ(device.subnetMask, 0xFFFFFF00u);
  EXPECT_EQ(device.gateway, 0x0A4D0101u);
  EXPECT_EQ(device.partNumber, L"VXC-B-2000");
  EXPECT_EQ(device.ipMode, 1);
  // UTF-8 in, UTF-16 on the wire: a surrogate pair for the emoji.
  EXPECT_EQ(device.controllerName, std::wstring(L"Caf\u00E9 ") + wchar_t(0xD83D) + wchar_t(0xDE00));

  GetInfo(8, {0x02, 0, 0, 0, 0, 9}, &answered);
  EXPECT_FALSE(answered) << "a MAC nobody has";
}

TEST_F(Responder, ModesNamesAndReset) {
  bool answered = false;
  // In this mode a controller still answers discover requests but ignores get-info, so it is found
  // without giving its record.
  EXPECT_EQ(responder.Control("mode 1 discover"), "ok");
  EXPECT_EQ(Discover(1, 4), (std::vector<MacAddress>{Mac(1), Mac(3)}));
  GetInfo(2, Mac(1), &answered);
  EXPECT_FALSE(answered);

  EXPECT_EQ(responder.Control("mode 1 silent"), "ok");
  EXPECT_EQ(Discover(3, 4), (std::vector<MacAddress>{Mac(3)}));

  // Everything after the number is the name, and the double space inside it must survive.
  EXPECT_EQ(responder.Control("name 3 New  name"), "ok");
  EXPECT_EQ(GetInfo(4, Mac(3), &answered).controllerName, L"New  name");
  EXPECT_EQ(responder.Control("name 3"), "ok");
  EthernetDevice named;
  // Starting from a non-empty name tells an empty name in the reply apart from a missing one:
  // without the item, "before" would remain.
  named.controllerName = L"before";
  auto replies = Send(BuildGetInfoRequest(5, kLocal, Mac(3)));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(ApplyInfoItems(named, replies[0].data(), replies[0].size()).controllerName, L"")
      << "an empty name is reported as none";

  EXPECT_EQ(responder.Control("reset"), "ok");
  EXPECT_EQ(Discover(6, 4), (std::vector<MacAddress>{Mac(1), Mac(3)}));
  EXPECT_EQ(GetInfo(7, Mac(1), &answered).controllerName, L"Bay 1");
  EXPECT_TRUE(answered);
}

TEST_F(Responder, LogListsEveryRequest) {
  Discover(10, 4, {Mac(1)});
  bool answered = false;
  GetInfo(11, Mac(2), &answered);
  GetInfo(12, {0x02, 0, 0, 0, 0, 9}, &answered);
  std::string log = responder.Control("log");
  // Tokens without their times: kind, sequence, link type or controller asked.
  std::vector<std::string> entries;
  // Skips the "ok " prefix, which is checked separately after the loop.
  size_t at = 3;
  while (at < log.size()) {
    size_t end = log.find(' ', at);
    std::string token = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The time is the last comma-separated field and varies from run to run, so cutting at the
    // last comma leaves a stable entry such as "D,10,4".
    entries.push_back(token.substr(0, token.rfind(',')));
    at = end == std::string::npos ? log.size() : end + 1;
  }
  EXPECT_EQ(log.substr(0, 3), "ok ");
  // A get-info for a MAC that no controller has is logged too, with 0 in place of a controller
  // number.
  EXPECT_EQ(entries, (std::vector<std::string>{"D,10,4", "G,11,2", "G,12,0"}));
  EXPECT_EQ(responder.Control("clear"), "ok");
  EXPECT_EQ(responder.Control("log"), "ok");
}

TEST_F(Responder, BadCommandsAndRequestsAreRefused) {
  struct Case {
    const char* command;
  } cases[] = {{""},       {"mode"}, {"mode 0 all"}, {"mode 4 all"}, {"mode 1 loud"},
               {"name x"}, {"jump"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Searching with rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(responder.Control(c.command).rfind("error", 0), 0u);
  }
  EXPECT_EQ(responder.Control("count"), "ok 3");

  std::vector<uint8_t> request = BuildDiscoverRequest(1, kLocal, 4, {});
  request[6] = 0xA0;  // a reply, not a request
  EXPECT_TRUE(Send(request).empty());
  request = BuildGetInfoRequest(1, kLocal, Mac(1));
  // Cuts the request short, so the responder has to check the length before it uses the fields.
  request.resize(21);
  EXPECT_TRUE(Send(request).empty());
}

TEST(ResponderReply, LongNameKeepsTheReplyWithinTheReceiveBuffer) {
  DiscoveryIdentity id = Identity(4, 1, std::string(300, 'n'));
  id.partNumber = std::string(300, 'p');
  DiscoveryResponder responder({id});
  std::vector<uint8_t> request = BuildGetInfoRequest(1, kLocal, id.mac);
  auto replies = responder.Answer(request.data(), request.size());
  ASSERT_EQ(replies.size(), 1u);
  // Name and part number are 300 characters each, yet the reply must fit the limit and still be
  // accepted as well formed, not merely be cut off.
  EXPECT_LE(replies[0].size(), DISCOVERY_MAX_DATAGRAM);
  EXPECT_TRUE(AcceptGetInfoReply(replies[0].data(), replies[0].size(), 1, kLocal));
}

TEST(ResponderParse, MacAndAddress) {
  MacAddress mac;
  EXPECT_TRUE(ParseMacAddress("02:00:5e:10:00:ff", &mac));
  EXPECT_EQ(mac, (MacAddress{0x02, 0x00, 0x5E, 0x10, 0x00, 0xFF}));
  // One group too few and one too many are both refused, so a valid start of the text is not
  // enough.
  EXPECT_FALSE(ParseMacAddress("02:00:5e:10:00", &mac));
  EXPECT_FALSE(ParseMacAddress("02:00:5e:10:00:ff:01", &mac));
  uint32_t address = 0;
  EXPECT_TRUE(ParseIPv4("10.77.1.11", &address));
  EXPECT_EQ(address, 0x0A4D010Bu);
  EXPECT_FALSE(ParseIPv4("10.77.1", &address));
}

}  // namespace
