// The joint registers into the model: the neutral pose, where each live pair and
// triple lands, the yaw's sign and scale, and the poll's register file, order and
// keeping of the values last read when a read fails. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ControllerTypes.h"
#include "WireJoints.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectAt(Float3 expected, Float3 actual, float tolerance = 0) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << "x";
  EXPECT_NEAR(expected.y, actual.y, tolerance) << "y";
  EXPECT_NEAR(expected.z, actual.z, tolerance) << "z";
}

Float3 OnCircle(double degrees, float height) {
  const double a = degrees * kPi / 180;
  return {float(std::cos(a)), height, float(std::sin(a))};
}

TEST(MapWireJoints, NeutralPoseOnTheUnitCircles) {
  ActuatorJoints actuators[kActuatorCount];
  float yaw = 1;
  MapWireJoints(kNeutralWireJoints, kPlatformHeightOffset, actuators, &yaw);
  const double base[kActuatorCount] = {58, 62, 178, 182, 298, 302};
  const double tip[kActuatorCount] = {2, 118, 122, 238, 242, 358};
  for (int i = 0; i < kActuatorCount; ++i) {
    SCOPED_TRACE(kActuatorLabels[i]);
    ExpectAt(OnCircle(base[i], 0), actuators[i].base, 1e-7f);
    ExpectAt(OnCircle(tip[i], 1.0f), actuators[i].tip, 1e-7f);
  }
  // The yaw is a negative zero, which the overlay prints as -000.0.
  EXPECT_EQ(0.0f, yaw);
  EXPECT_TRUE(std::signbit(yaw));
}

// Pair k holds (10k + 1, 10k + 2); triple j holds (100 + 10j + 1, +2, +3).
WireJoints NumberedWire() {
  WireJoints wire = {};
  for (int k = 0; k < 6; ++k) {
    wire.base[2 * k] = 10.0f * k + 1;
    wire.base[2 * k + 1] = 10.0f * k + 2;
    for (int i = 0; i < 3; ++i) wire.tip[3 * k + i] = 100.0f + 10.0f * k + i + 1;
  }
  return wire;
}

TEST(MapWireJoints, EachPairAndTripleLandsOnItsActuator) {
  struct Case {
    const char* name;
    int actuator;
    Float3 base, tip;
  };
  // Tip: (x, height + 1, z) from the triple's (x, z, height).
  const Case cases[] = {
      {"pair 0 and triple 1 -> B0", 0, {1, 0, 2}, {111, 114, 112}},
      {"pair 1 and triple 2 -> B1", 1, {11, 0, 12}, {121, 124, 122}},
      {"pair 2 and triple 3 -> D0", 2, {21, 0, 22}, {131, 134, 132}},
      {"pair 3 and triple 4 -> D1", 3, {31, 0, 32}, {141, 144, 142}},
      {"pair 4 and triple 5 -> F0", 4, {41, 0, 42}, {151, 154, 152}},
      {"pair 5 and triple 0 -> F1", 5, {51, 0, 52}, {101, 104, 102}},
  };
  ActuatorJoints actuators[kActuatorCount];
  float yaw;
  MapWireJoints(NumberedWire(), 1.0f, actuators, &yaw);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAt(c.base, actuators[c.actuator].base);
    ExpectAt(c.tip, actuators[c.actuator].tip);
  }
}

TEST(MapWireJoints, HeightAndYaw) {
  struct Case {
    const char* name;
    float height, yawDegrees;
    float tipY, modelYaw;
    float yawTolerance;
  };
  const Case cases[] = {
      {"height 0.25 gives y 1.25", 0.25f, 0, 1.25f, 0, 0},
      {"a lowered platform", -0.4f, 0, 0.6f, 0, 0},
      {"yaw 30 degrees turns the other way", 0, 30, 1.0f, -0.5236f, 1e-4f},
      {"yaw -90 degrees", 0, -90, 1.0f, float(kPi / 2), 1e-6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WireJoints wire = kNeutralWireJoints;
    wire.tip[2] = c.height;  // triple 0: F1
    wire.pose[0] = c.yawDegrees;
    wire.pose[1] = 45;  // pitch and roll are not used
    wire.pose[2] = -45;
    ActuatorJoints actuators[kActuatorCount];
    float yaw;
    MapWireJoints(wire, kPlatformHeightOffset, actuators, &yaw);
    EXPECT_FLOAT_EQ(c.tipY, actuators[5].tip.y);
    EXPECT_FLOAT_EQ(1.0f, actuators[0].tip.y);
    EXPECT_NEAR(c.modelYaw, yaw, c.yawTolerance);
    EXPECT_EQ(-c.yawDegrees * 0.017453292f, yaw);
  }
}

// A link that answers from a script: the reads it saw, and which of them fail.
struct ScriptedLink {
  struct Read {
    int32_t file, element, count;
  };
  std::vector<Read> reads;
  std::vector<int32_t> failing;  // elements whose read fails
  float value = 7;               // what a read delivers (or scribbles before failing)

  ReadFloatsFn Reader() {
    return [this](int32_t file, int32_t element, int32_t count, float* values) {
      reads.push_back({file, element, count});
      for (int32_t i = 0; i < count; ++i) values[i] = value + float(i);
      for (int32_t e : failing)
        if (e == element) return false;
      return true;
    };
  }
};

TEST(PollWireJoints, ReadsTheControllerTypesFileInOrder) {
  struct Case {
    const char* name;
    int32_t controllerType, file;
  };
  const Case cases[] = {
      {"VXC-B", CONTROLLER_TYPE_VXC_B, 1024},
      {"VXC-A", CONTROLLER_TYPE_VXC_A, 56},
      {"unknown", CONTROLLER_TYPE_UNKNOWN, 56},
      {"no type", 0, 56},
      {"out of range", 9, 56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLink link;
    WireJoints kept = kNeutralWireJoints;
    PollWireJoints(c.controllerType, link.Reader(), kept);
    ASSERT_EQ(3u, link.reads.size());
    const int32_t elements[3] = {34, 47, 3}, counts[3] = {12, 18, 3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.file, link.reads[i].file) << i;
      EXPECT_EQ(elements[i], link.reads[i].element) << i;
      EXPECT_EQ(counts[i], link.reads[i].count) << i;
    }
  }
}

TEST(PollWireJoints, AFailedReadKeepsTheValuesLastRead) {
  struct Case {
    const char* name;
    std::vector<int32_t> failing;
    bool baseRead, tipRead, poseRead;
  };
  const Case cases[] = {
      {"all read", {}, true, true, true},
      {"base fails", {ELEM_BASE_JOINTS}, false, true, true},
      {"tip fails", {ELEM_TIP_JOINTS}, true, false, true},
      {"angles fail", {ELEM_POSE_YAW}, true, true, false},
      {"all fail", {ELEM_BASE_JOINTS, ELEM_TIP_JOINTS, ELEM_POSE_YAW}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Before any read the kept values are the neutral pose; the first frame reads 7,
    // 8, ...; the second frame reads 20, 21, ... with the case's failures.
    WireJoints kept = kNeutralWireJoints;
    ScriptedLink link;
    PollWireJoints(CONTROLLER_TYPE_VXC_B, link.Reader(), kept);
    const WireJoints first = kept;
    EXPECT_EQ(7.0f, first.base[0]);
    EXPECT_EQ(24.0f, first.tip[17]);
    EXPECT_EQ(9.0f, first.pose[2]);

    link.failing = c.failing;
    link.value = 20;
    PollWireJoints(CONTROLLER_TYPE_VXC_B, link.Reader(), kept);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(c.baseRead ? 20.0f + i : first.base[i], kept.base[i]) << "base " << i;
    for (int i = 0; i < 18; ++i)
      EXPECT_EQ(c.tipRead ? 20.0f + i : first.tip[i], kept.tip[i]) << "tip " << i;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(c.poseRead ? 20.0f + i : first.pose[i], kept.pose[i]) << "pose " << i;
  }

  // Failing from the first frame on: the neutral pose stays.
  WireJoints kept = kNeutralWireJoints;
  ScriptedLink link;
  link.failing = {ELEM_BASE_JOINTS, ELEM_TIP_JOINTS, ELEM_POSE_YAW};
  PollWireJoints(CONTROLLER_TYPE_VXC_A, link.Reader(), kept);
  EXPECT_EQ(0, std::memcmp(&kNeutralWireJoints, &kept, sizeof kept));
}

}  // namespace
