// The simulator's command line.
#include "Options.h"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists to ParseSimulatorOptions and checks the controllers, record paths and error
// text it gives back. Short options such as --bind and --controllers describe a run of
// controllers, while --controller describes one in full, and the two kinds can be combined.
// Arguments the parser doesn't know are not an error here: they are returned in `rest` for the
// caller to judge.
TEST(SimulatorOptions, BuildsTheControllerList) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<uint32_t> addresses;
    std::vector<int32_t> models;
    uint32_t readyMs;
  };
  const Row rows[] = {
      {"defaults", {}, {0x7F000001}, {LINK_TYPE_VXC_B}, 50},
      {"model A at an address",
       {"--model", "A", "--bind", "127.0.5.9"},
       {0x7F000509},
       {LINK_TYPE_VXC_A},
       50},
      {"always ready", {"--ready-ms", "0"}, {0x7F000001}, {LINK_TYPE_VXC_B}, 0},
      {"three in a row",
       {"--controllers", "3", "--bind", "127.0.0.7"},
       {0x7F000007, 0x7F000008, 0x7F000009},
       {4, 4, 4},
       50},
      {"one given in full",
       {"--controller", "model=A,ip=127.0.0.9,ready-ms=5"},
       {0x7F000009},
       {3},
       5},
      {"bind and one in full",
       {"--bind", "127.0.0.2", "--controller", "ip=127.0.0.3"},
       {0x7F000002, 0x7F000003},
       {4, 4},
       50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimulatorOptions options;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(ParseSimulatorOptions(row.args, &options, &rest, &error)) << error;
    ASSERT_EQ(options.controllers.size(), row.addresses.size());
    for (size_t i = 0; i < row.addresses.size(); ++i) {
      EXPECT_EQ(options.controllers[i].ipAddress, row.addresses[i]) << i;
      EXPECT_EQ(options.controllers[i].model, row.models[i]) << i;
      // The last MAC byte is the controller's position counted from 1, so controllers without a
      // given MAC still differ.
      EXPECT_EQ(options.controllers[i].mac[5], i + 1) << "distinct MACs";
    }
    // Only the first controller's delay is compared, as each row holds a single value for it.
    EXPECT_EQ(options.controllers[0].readyMs, row.readyMs);
    EXPECT_TRUE(rest.empty());
  }
}

TEST(SimulatorOptions, ControllerSpecSetsTheIdentity) {
  SimulatorOptions options;
  std::vector<std::string> rest;
  std::string error;
  // Commas separate the keys of a specification, so a name may contain a space. The unknown option
  // and its value come last, to show that they are passed through.
  ASSERT_TRUE(ParseSimulatorOptions(
      {"--controller",
       "model=A,ip=127.0.0.4,mac=02:1A:bc:00:00:ff,name=Left rig,part=VXC-A-64,mask=255.255.0.0,"
       "gateway=0.0.0.0,ipmode=2",
       "--record", "/tmp/r.log", "--record-reads", "/tmp/reads.log", "--discovery-only-option",
       "x"},
      &options, &rest, &error))
      << error;
  ASSERT_EQ(options.controllers.size(), 1u);
  const ControllerConfig& c = options.controllers[0];
  EXPECT_EQ(c.model, LINK_TYPE_VXC_A);
  EXPECT_EQ(c.ipAddress, 0x7F000004u);
  // Hex digits are taken in either case: the argument mixes "1A" and "bc".
  EXPECT_EQ(c.mac, (std::array<uint8_t, 6>{0x02, 0x1A, 0xBC, 0x00, 0x00, 0xFF}));
  EXPECT_EQ(c.name, "Left rig");
  EXPECT_EQ(c.partNumber, "VXC-A-64");
  EXPECT_EQ(c.subnetMask, 0xFFFF0000u);
  EXPECT_EQ(c.gateway, 0u);
  EXPECT_EQ(c.ipMode, 2);
  EXPECT_EQ(options.recordPath, "/tmp/r.log");
  EXPECT_EQ(options.readRecordPath, "/tmp/reads.log");
  EXPECT_EQ(rest, (std::vector<std::string>{"--discovery-only-option", "x"}));
}

TEST(SimulatorOptions, RejectsBadValues) {
  const std::vector<std::vector<std::string>> rows = {
      {"--model", "C"},
      {"--bind", "localhost"},
      {"--bind", "0.0.0.0"},
      {"--controllers", "0"},
      {"--controllers", "65"},
      {"--controllers", "2", "--bind", "255.255.255.254"},
      {"--ready-ms", "-1"},
      {"--ready-ms"},
      {"--controller", "ip=127.0.0.1,colour=red"},
      {"--controller", "mac=02:00:00:00:00"},
      {"--controller", "ipmode=3"},
      {"--controller", "model"},
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(::testing::PrintToString(args));
    SimulatorOptions options;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_FALSE(ParseSimulatorOptions(args, &options, &rest, &error));
    // A refusal must also say why, since the text is what the user gets to see.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
