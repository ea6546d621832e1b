// The global timer's arithmetic over a fake counter: frame times, never a negative
// elapsed time, time since start from 0, and the stop count.
#include <gtest/gtest.h>

#include "GlobalTimer.h"

namespace {

int64_t g_counter = 0;
int64_t FakeCounter() { return g_counter; }

struct FrameTimes {
  double sinceStart;
  double absolute;
  float elapsed;
};

FrameTimes Read(GlobalTimer& timer) {
  FrameTimes t;
  timer.ReadFrameTimes(&t.sinceStart, &t.absolute, &t.elapsed);
  return t;
}

TEST(GlobalTimer, IsCreatedStoppedAndStartsFromTheCounter) {
  g_counter = 7000;
  GlobalTimer timer(1000, &FakeCounter);
  EXPECT_TRUE(timer.m_stopped);
  EXPECT_EQ(0, timer.m_lastCount);
  EXPECT_EQ(0, timer.m_baseCount);

  timer.Start();
  EXPECT_FALSE(timer.m_stopped);
  EXPECT_EQ(7000, timer.m_baseCount);
  EXPECT_EQ(7000, timer.m_lastCount);

  const FrameTimes first = Read(timer);
  EXPECT_EQ(0.0, first.sinceStart);
  EXPECT_EQ(7.0, first.absolute);
  EXPECT_EQ(0.0f, first.elapsed);
}

TEST(GlobalTimer, FrameReadsFollowTheCounter) {
  // Counter steps from a start at 1000 ticks of a 1000 Hz counter.
  const struct {
    const char* name;
    int64_t counter;
    double sinceStart, absolute;
    float elapsed;
  } steps[] = {
      {"a frame later", 1016, 0.016, 1.016, 0.016f},
      {"unchanged counter", 1016, 0.016, 1.016, 0.0f},
      {"a long frame", 3516, 2.516, 3.516, 2.5f},
      {"counter went backwards", 3000, 2.0, 3.0, 0.0f},
      {"forward again, from the backward reading", 3010, 2.010, 3.010, 0.010f},
  };
  g_counter = 1000;
  GlobalTimer timer(1000, &FakeCounter);
  timer.Start();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    g_counter = s.counter;
    const FrameTimes t = Read(timer);
    EXPECT_DOUBLE_EQ(s.sinceStart, t.sinceStart);
    EXPECT_DOUBLE_EQ(s.absolute, t.absolute);
    EXPECT_FLOAT_EQ(s.elapsed, t.elapsed);
    EXPECT_GE(t.elapsed, 0.0f);
  }
}

TEST(GlobalTimer, ARestartCountsAfreshFromThatMoment) {
  g_counter = 5000;
  GlobalTimer timer(1000, &FakeCounter);
  timer.Start();
  g_counter = 9000;
  Read(timer);
  g_counter = 12000;  // e.g. a resume after a suspend
  timer.Start();
  FrameTimes t = Read(timer);
  EXPECT_EQ(0.0, t.sinceStart);
  EXPECT_EQ(0.0f, t.elapsed);  // not the 3 s spent suspended
  g_counter = 12250;
  t = Read(timer);
  EXPECT_DOUBLE_EQ(0.25, t.sinceStart);
  EXPECT_FLOAT_EQ(0.25f, t.elapsed);
}

TEST(GlobalTimer, ElapsedTimeIsRoundedToSinglePrecision) {
  // 1/3 s of a 3 MHz counter: double 0.3333333333, float 0.33333334.
  g_counter = 0;
  GlobalTimer timer(3000000, &FakeCounter);
  timer.Start();
  g_counter = 1000000;
  const FrameTimes t = Read(timer);
  EXPECT_EQ(static_cast<float>(1.0 / 3.0), t.elapsed);
  EXPECT_DOUBLE_EQ(1.0 / 3.0, t.sinceStart);
}

TEST(GlobalTimer, AStopCountHoldsTheFrameReadsButNotNowSeconds) {
  g_counter = 2000;
  GlobalTimer timer(1000, &FakeCounter);
  timer.Start();
  timer.m_stopCount = 2500;
  g_counter = 4000;
  FrameTimes t = Read(timer);
  EXPECT_DOUBLE_EQ(0.5, t.sinceStart);
  EXPECT_FLOAT_EQ(0.5f, t.elapsed);
  t = Read(timer);
  EXPECT_EQ(0.0f, t.elapsed);
  EXPECT_DOUBLE_EQ(4.0, timer.NowSeconds());

  // Starting takes the stop count as the moment and clears it.
  timer.Start();
  EXPECT_EQ(0, timer.m_stopCount);
  EXPECT_EQ(2500, timer.m_baseCount);
}

TEST(GlobalTimer, NowSecondsIsTheLiveCounterOverTheFrequency) {
  g_counter = 123456789;
  GlobalTimer timer(1000000, &FakeCounter);  // before any start, too
  EXPECT_DOUBLE_EQ(123.456789, timer.NowSeconds());
}

}  // namespace
