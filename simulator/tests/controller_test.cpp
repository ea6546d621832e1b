// The simulated controller's registers, pacing and record, and the retry handling of
// its link transport.
#include "Controller.h"
#include "LinkTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The count is passed separately from the words, so a test can build a write whose count and data
// disagree. Reads leave the words empty.
LinkMessage Request(uint8_t op, uint32_t id, int32_t file, int32_t element, int32_t count,
                    std::vector<uint32_t> words = {}) {
  LinkMessage m;
  m.op = op;
  m.id = id;
  m.file = file;
  m.element = element;
  m.count = count;
  m.words = std::move(words);
  return m;
}

// Turns the values into register words, so that comparisons with a reply are exact, word for word,
// with no tolerance.
std::vector<uint32_t> Floats(std::initializer_list<float> values) {
  std::vector<uint32_t> words;
  for (float v : values) words.push_back(FloatToWord(v));
  return words;
}

ControllerConfig Config(int32_t model, uint32_t readyMs) {
  ControllerConfig config;
  config.model = model;
  config.readyMs = readyMs;
  return config;
}

// Sends one point the way the streaming task does: index, count, pose, 2.
void SendPoint(Controller& c, int32_t file, int32_t index, int32_t count,
               std::initializer_list<float> pose, double nowMs, uint32_t& id) {
  // The id is shared by reference and raised before each request, so one point uses four new ids.
  // The order of the writes matters to the record test, which expects 138,139,0,6.
  c.Handle(Request(LINK_OP_WRITE, ++id, file, ELEM_SAMPLE_INDEX, 1, {uint32_t(index)}), nowMs);
  c.Handle(Request(LINK_OP_WRITE, ++id, file, ELEM_SAMPLE_COUNT, 1, {uint32_t(count)}), nowMs);
  c.Handle(Request(LINK_OP_WRITE, ++id, file, ELEM_POSE, 6, Floats(pose)), nowMs);
  c.Handle(Request(LINK_OP_WRITE, ++id, file, ELEM_SYNC, 1, {SYNC_NEW_POINT}), nowMs);
}

TEST(Controller, RefusesWhatItDoesNotHold) {
  Controller b(Config(LINK_TYPE_VXC_B, 50), nullptr);
  Controller a(Config(LINK_TYPE_VXC_A, 50), nullptr);
  // Holds the controller by reference, so the rows for one model all act on the same object and a
  // later row sees what earlier ones left behind.
  struct Row {
    const char* name;
    Controller& controller;
    LinkMessage request;
    uint16_t status;
  };
  // Several rows sit right at a limit. Cell 255 can be read, while 250 with a count of 7 reaches
  // 256. Adding 200 to 0x7FFFFFF0 would overflow a signed 32-bit sum, so a range check must not
  // rely on that sum. The write of three at 45 covers the last base cell, the writable gap at 46
  // and the first tip cell at 47.
  const Row rows[] = {
      {"B reads its file 1024", b, Request(LINK_OP_READ, 1, 1024, ELEM_SYNC, 1), LINK_STATUS_OK},
      {"B refuses file 56", b, Request(LINK_OP_READ, 1, 56, ELEM_SYNC, 1), LINK_STATUS_BAD_FILE},
      {"A reads its file 56", a, Request(LINK_OP_READ, 1, 56, ELEM_SYNC, 1), LINK_STATUS_OK},
      {"A refuses a write to 1024", a, Request(LINK_OP_WRITE, 1, 1024, 138, 1, {7}),
       LINK_STATUS_BAD_FILE},
      {"last cell", b, Request(LINK_OP_READ, 1, 1024, 255, 1), LINK_STATUS_OK},
      {"range past the end", b, Request(LINK_OP_READ, 1, 1024, 250, 7), LINK_STATUS_BAD_ELEMENT},
      {"negative element", b, Request(LINK_OP_READ, 1, 1024, -1, 1), LINK_STATUS_BAD_ELEMENT},
      {"huge element", b, Request(LINK_OP_READ, 1, 1024, 0x7FFFFFF0, 200), LINK_STATUS_BAD_ELEMENT},
      {"write to base joints", b, Request(LINK_OP_WRITE, 1, 1024, 40, 1, {0}),
       LINK_STATUS_READ_ONLY},
      {"write ending in tip joints", b, Request(LINK_OP_WRITE, 1, 1024, 45, 3, {0, 0, 0}),
       LINK_STATUS_READ_ONLY},
      {"write to the gap between them", b, Request(LINK_OP_WRITE, 1, 1024, 46, 1, {0}),
       LINK_STATUS_OK},
      {"read of zero values", b, Request(LINK_OP_READ, 1, 1024, 0, 0), LINK_STATUS_BAD_REQUEST},
      {"write short of its count", b, Request(LINK_OP_WRITE, 1, 1024, 0, 6, {1, 2}),
       LINK_STATUS_BAD_REQUEST},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LinkMessage reply = row.controller.Handle(row.request, 0);
    EXPECT_EQ(reply.status, row.status);
    EXPECT_EQ(reply.id, row.request.id);
    // Only an accepted read carries values; refusals and writes must come back without words.
    const size_t values = row.request.op == LINK_OP_READ && reply.status == LINK_STATUS_OK
                              ? size_t(row.request.count)
                              : 0;
    EXPECT_EQ(reply.words.size(), values);
  }
  // The one accepted write goes to cell 46, so no point may have been taken.
  EXPECT_EQ(b.PointsTaken(), 0u);
}

TEST(Controller, ReadyFlagPacesThePoints) {
  Controller c(Config(LINK_TYPE_VXC_B, 50), nullptr);
  // Reads the flag as it stands at time t. A refused read has no words, so at(0) throws and the
  // test fails instead of reading past the end.
  auto ready = [&c](double t) {
    return c.Handle(Request(LINK_OP_READ, 1, 1024, ELEM_SYNC, 1), t).words.at(0);
  };
  uint32_t id = 0;
  // The controller is ready before it has taken its first point.
  EXPECT_EQ(ready(0), 1u);
  SendPoint(c, 1024, 0, 3, {0, 0, 0, 0, 0, 0}, 10, id);
  EXPECT_EQ(ready(10), 0u);
  EXPECT_EQ(ready(59.9), 0u);
  // The point came at 10 ms and the wait is 50 ms, so the flag returns at exactly 60.
  EXPECT_EQ(ready(60), 1u);
  // A point written while not ready is taken all the same.
  SendPoint(c, 1024, 1, 3, {0, 0, 0, 0, 0, 0}, 61, id);
  SendPoint(c, 1024, 2, 3, {0, 0, 0, 0, 0, 0}, 62, id);
  EXPECT_EQ(c.PointsTaken(), 3u);
  // The wait runs from the latest point, at 62 ms, and so ends at 112. Counted from the one at 61
  // it would have ended at 111, and this read would give 1.
  EXPECT_EQ(ready(111.9), 0u);
  EXPECT_EQ(ready(112), 1u);
  // Values other than 2 take nothing.
  c.Handle(Request(LINK_OP_WRITE, ++id, 1024, ELEM_SYNC, 1, {1}), 200);
  EXPECT_EQ(c.PointsTaken(), 3u);

  Controller always(Config(LINK_TYPE_VXC_A, 0), nullptr);
  SendPoint(always, 56, 0, 1, {0, 0, 0, 0, 0, 0}, 5, id);
  // With a wait of 0 the flag reads 1 even at the moment of the point itself.
  EXPECT_EQ(always.Handle(Request(LINK_OP_READ, 1, 56, ELEM_SYNC, 1), 5).words.at(0), 1u);
}

TEST(Controller, PoseBecomesCurrentOnlyWithTheCommandValue) {
  Controller c(Config(LINK_TYPE_VXC_B, 0), nullptr);
  auto read = [&c](int32_t element, int32_t count) {
    return c.Handle(Request(LINK_OP_READ, 1, 1024, element, count), 0).words;
  };
  // Kept as the reference for the tips before any pose has been written.
  const std::vector<uint32_t> homeTips = read(ELEM_TIP_JOINTS, 18);
  uint32_t id = 0;
  // The order is x, y, z, yaw, pitch, roll, so this raises the platform by 0.25 m and turns it by
  // 30 degrees.
  c.Handle(Request(LINK_OP_WRITE, ++id, 1024, ELEM_POSE, 6, Floats({0, 0, 0.25f, 30, 0, 0})), 0);
  EXPECT_EQ(read(ELEM_POSE_YAW, 3), Floats({0, 0, 0}));  // still the current pose
  EXPECT_EQ(read(ELEM_TIP_JOINTS, 18), homeTips);

  c.Handle(Request(LINK_OP_WRITE, ++id, 1024, ELEM_SYNC, 1, {SYNC_NEW_POINT}), 0);
  EXPECT_EQ(read(ELEM_POSE_YAW, 3), Floats({30, 0, 0}));
  EXPECT_EQ(read(ELEM_POSE, 6), Floats({0, 0, 0.25f, 30, 0, 0}));
  const std::vector<uint32_t> tips = read(ELEM_TIP_JOINTS, 18);
  // Yaw turns about the vertical and changes no height, so each joint is raised by z alone. The
  // third value of a triple is its height above the home plane.
  for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(WordToFloat(tips[3 * j + 2]), 0.25f) << j;
  // Triple 0 is F1's joint (358 deg) turned by the yaw to 28 deg.
  EXPECT_NEAR(WordToFloat(tips[0]), std::cos(28 * 3.14159265358979 / 180), 1e-6);
  // The joint circle has a radius of 1 m, so x and z are the plain cosine and sine, about 0.8829
  // and 0.4695.
  EXPECT_NEAR(WordToFloat(tips[1]), std::sin(28 * 3.14159265358979 / 180), 1e-6);
}

TEST(Controller, RecordsEveryPointWithItsWrites) {
  // This must be a writable array, not a pointer to a literal, because mkstemp replaces the X
  // characters in place.
  char path[] = "/tmp/tavro-record-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the unique name is needed; the recorder opens the path itself.
  close(fd);
  {
    // The inner block closes the file before it is read back. The recorder is declared ahead of
    // the controller that holds a pointer to it, so it is destroyed after it.
    PointRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path, &error)) << error;
    ControllerConfig config = Config(LINK_TYPE_VXC_A, 0);
    config.ipAddress = 0x7F000105;
    Controller c(config, &recorder);
    uint32_t id = 0;
    // These values are exact in binary and print in short form; 0.1f would appear as 0.100000001.
    SendPoint(c, 56, 2, 3, {0.5f, -0.25f, 0.125f, 10, -20, 1.5f}, 12.5, id);
    // A point with the pose only: index and count stay as they were.
    c.Handle(Request(LINK_OP_WRITE, ++id, 56, ELEM_POSE, 6, Floats({0, 0, 0, 0, 0, 0})), 20);
    // This point's line must list 0,6 only, which shows that the list of writes starts again after
    // each point.
    c.Handle(Request(LINK_OP_WRITE, ++id, 56, ELEM_SYNC, 1, {SYNC_NEW_POINT}), 20);
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Removed before the comparison, so no file stays behind when the expectation fails.
  std::remove(path);
  EXPECT_EQ(text.str(),
            "# n time_ms address file index count x y z yaw pitch roll writes\n"
            "0 12.500 127.0.1.5 56 2 3 0.5 -0.25 0.125 10 -20 1.5 138,139,0,6\n"
            "1 20.000 127.0.1.5 56 2 3 0 0 0 0 0 0 0,6\n");
}

TEST(Controller, RecordsEveryReadItAnswers) {
  char path[] = "/tmp/tavro-reads-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    PointRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.OpenReads(path, &error)) << error;
    ControllerConfig config = Config(LINK_TYPE_VXC_B, 0);
    config.ipAddress = 0x7F000105;
    Controller c(config, &recorder);
    uint32_t id = 0;
    c.Handle(Request(LINK_OP_READ, ++id, 1024, ELEM_BASE_JOINTS, 12), 5);
    c.Handle(Request(LINK_OP_READ, ++id, 1024, ELEM_TIP_JOINTS, 18), 5.25);
    c.Handle(Request(LINK_OP_READ, ++id, 1024, ELEM_POSE_YAW, 3), 5.5);
    // Refused reads and writes are not reads answered.
    c.Handle(Request(LINK_OP_READ, ++id, 56, ELEM_POSE_YAW, 3), 6);
    // Starts at the last cell and asks for two, so the range ends one cell too far and the read is
    // refused.
    c.Handle(Request(LINK_OP_READ, ++id, 1024, CONTROLLER_FILE_CELLS - 1, 2), 6);
    c.Handle(Request(LINK_OP_WRITE, ++id, 1024, ELEM_SAMPLE_INDEX, 1, {7}), 6);
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path);
  EXPECT_EQ(text.str(),
            "# time_ms address file element count\n"
            "5.000 127.0.1.5 1024 34 12\n"
            "5.250 127.0.1.5 1024 47 18\n"
            "5.500 127.0.1.5 1024 3 3\n");
}

TEST(LinkTransport, RetriedRequestIsAnsweredWithoutBeingRepeated) {
  Controller c(Config(LINK_TYPE_VXC_B, 50), nullptr);
  LinkTransport transport(c);
  // Goes straight to Answer with encoded bytes, so the test needs no open socket and can choose
  // the sender's port and the time.
  auto send = [&transport](uint16_t port, const LinkMessage& m, double t) {
    const std::vector<uint8_t> bytes = EncodeLinkMessage(m);
    return transport.Answer(0x7F000001, port, bytes.data(), bytes.size(), t);
  };
  const LinkMessage sync = Request(LINK_OP_WRITE, 7, 1024, ELEM_SYNC, 1, {SYNC_NEW_POINT});
  const std::vector<uint8_t> first = send(4000, sync, 0);
  EXPECT_EQ(c.PointsTaken(), 1u);
  // The bytes match and the point count stays at 1, so the reply came from the stored exchange.
  EXPECT_EQ(send(4000, sync, 1), first);  // the retry
  EXPECT_EQ(c.PointsTaken(), 1u);

  // Another sender, or the next id, is a new request.
  send(4001, sync, 2);
  // Port 4001 has its own entry, so the same id 7 is new there and takes a second point.
  EXPECT_EQ(c.PointsTaken(), 2u);
  LinkMessage next = sync;
  next.id = 8;
  send(4000, next, 3);
  EXPECT_EQ(c.PointsTaken(), 3u);

  // A retried read answers with the values of its first answer.
  const LinkMessage flag = Request(LINK_OP_READ, 9, 1024, ELEM_SYNC, 1);
  const std::vector<uint8_t> busy = send(4000, flag, 10);
  // The last point was at 3 ms, so the flag is 0 at 10 and would read 1 from 53 on. Getting the
  // same bytes at 100 shows that the register was not read again.
  EXPECT_EQ(send(4000, flag, 100), busy);

  // Garbage gets no answer.
  const uint8_t junk[] = {1, 2, 3};
  // Three bytes do not decode, so Answer returns before it looks up the sender or calls the
  // controller.
  EXPECT_TRUE(transport.Answer(0x7F000001, 4000, junk, sizeof junk, 0).empty());
}

}  // namespace
