// RunProfileTask against an in-test fake link: what each tick sends, in which
// order and to which register file, and where a new run continues.
#include "RunProfileTask.h"

#include "MotionProfile.h"
#include "VXCLink.h"
#include "FakeLink.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// Samples whose six values tell the sample apart: sample i is (i, i+.1, ..., i+.5).
std::vector<ProfileSample> MakeSamples(int count) {
  std::vector<ProfileSample> samples;
  for (int i = 0; i < count; ++i) {
    float f = static_cast<float>(i);
    samples.push_back({f, f + 0.1f, f + 0.2f, f + 0.3f, f + 0.4f, f + 0.5f});
  }
  return samples;
}

// Lists the axes in the order in which a pose is written to the controller. The values are copied,
// not computed again, so tests can compare them exactly.
std::vector<float> PoseOf(const std::vector<ProfileSample>& samples, size_t i) {
  const ProfileSample& s = samples[i];
  return {s.x, s.y, s.z, s.yaw, s.pitch, s.roll};
}

// One point as the controller sees it.
struct Point {
  // -1 marks a value that was not written, as 0 is a valid index.
  LONG index = -1, count = -1;
  std::vector<float> pose;
};

// The points in a call record: a sample-index write opens a point.
std::vector<Point> PointsIn(const std::vector<LinkCall>& calls) {
  std::vector<Point> points;
  for (const LinkCall& c : calls) {
    // The index write comes first in each point, so the count and pose that follow belong to the
    // last point opened; those before the first index are dropped. A point is therefore listed
    // before its pose has arrived.
    if (c.method == "WriteInts" && c.element == ELEM_SAMPLE_INDEX && !c.ints.empty()) {
      points.push_back(Point());
      points.back().index = c.ints[0];
    } else if (!points.empty() && c.method == "WriteInts" && c.element == ELEM_SAMPLE_COUNT) {
      points.back().count = c.ints.empty() ? -1 : c.ints[0];
    } else if (!points.empty() && c.method == "WriteFloats") {
      points.back().pose = c.floats;
    }
  }
  return points;
}

size_t CountOf(const std::vector<LinkCall>& calls, const std::string& method) {
  size_t n = 0;
  for (const LinkCall& c : calls) n += c.method == method;
  return n;
}

// A task wired to a fake link and a profile, as the dialog leaves it before Start.
// Most tests call Tick from the test thread while the task's own thread stays
// suspended: deterministic, one tick at a time.
class RunProfileTaskTest : public ::testing::Test {
 protected:
  RunProfileTaskTest() : m_link(&m_fake) {
    m_task.m_profile = &m_profile;
    m_task.m_link = &m_link;
    m_task.m_controllerType = CONTROLLER_TYPE_VXC_A;
  }
  // Tick returns 0 even when it sends nothing or its writes fail, so the tests have to look at the
  // recorded calls to tell these apart.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(0, m_task.Tick());
  }

  // The order of these members matters: m_link is built on m_fake, and m_task, declared last, is
  // destroyed first, while the link and profile it points to still exist.
  FakeLink m_fake;
  CVXCLink m_link;
  MotionProfile m_profile;
  RunProfileTask m_task;
};

TEST_F(RunProfileTaskTest, StartsSuspendedWithTheTasksDefaults) {
  RunProfileTask task;
  EXPECT_EQ(THREAD_STATE_SUSPENDED, task.m_state);
  EXPECT_EQ(5u, task.m_periodMs);
  EXPECT_EQ(nullptr, task.m_link);
  EXPECT_EQ(nullptr, task.m_profile);
  EXPECT_EQ(CONTROLLER_TYPE_UNKNOWN, task.m_controllerType);
  EXPECT_EQ(0u, task.m_sampleIndex);
  EXPECT_TRUE(task.m_listeners.Empty());
}

// A point needs both a successful read and a set flag; a set flag from a failed read does not
// count.
TEST_F(RunProfileTaskTest, SendsNothingUnlessTheControllerReadsAsReady) {
  struct Case {
    const char* name;
    bool ready;
    HRESULT readResult;
  } const cases[] = {
      {"flag clear", false, S_OK},
      {"flag clear, S_FALSE", false, S_FALSE},
      {"read fails with the flag set", true, E_FAIL},
      {"read fails with the flag clear", false, HRESULT(0x8007274C)},
  };
  m_profile.m_samples = MakeSamples(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLink fake;
    CVXCLink link(&fake);
    m_task.m_link = &link;
    // Starts at 1, so that both a step forward and a reset to 0 would show.
    m_task.m_sampleIndex = 1;
    fake.SetReady(c.ready);
    fake.SetReadFlagResult(c.readResult);

    Ticks(4);

    std::vector<LinkCall> calls = fake.Calls();
    EXPECT_EQ(4u, calls.size());
    EXPECT_EQ(4u, CountOf(calls, "ReadFlag")) << "only the flag is read";
    EXPECT_EQ(1u, m_task.m_sampleIndex);
  }
  // The links of the loop are gone by now, so the task must not keep a pointer to one of them.
  m_task.m_link = &m_link;
}

TEST_F(RunProfileTaskTest, ThreeSamplesAreSentInALoopWithTheirCount) {
  m_profile.m_samples = MakeSamples(3);
  m_fake.SetReady(true);

  Ticks(7);

  std::vector<Point> points = PointsIn(m_fake.Calls());
  ASSERT_EQ(7u, points.size());
  const LONG expected[] = {0, 1, 2, 0, 1, 2, 0};
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i], points[i].index);
    EXPECT_EQ(3, points[i].count);
    EXPECT_EQ(PoseOf(m_profile.m_samples, expected[i]), points[i].pose);
  }
  // Seven points over three samples leave the index at 7 - 2 * 3 = 1.
  EXPECT_EQ(1u, m_task.m_sampleIndex) << "wrapped, not reset";
}

// Only VXC-B uses file 1024; other types, even values outside the enumeration, fall back to 56.
// The last write goes to element 6, the one the flag was read from, so index, count and pose are
// already written when the new point is announced.
TEST_F(RunProfileTaskTest, EachPointIsIndexCountPoseThenTwoInTheControllersFile) {
  struct Case {
    const char* name;
    int32_t controllerType;
    LONG file;
  } const cases[] = {
      {"VXC-B", CONTROLLER_TYPE_VXC_B, 1024},
      {"VXC-A", CONTROLLER_TYPE_VXC_A, 56},
      {"unknown", CONTROLLER_TYPE_UNKNOWN, 56},
      {"out of range 0", 0, 56},
      {"out of range 7", 7, 56},
  };
  m_profile.m_samples = MakeSamples(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLink fake;
    CVXCLink link(&fake);
    fake.SetReady(true);
    m_task.m_link = &link;
    m_task.m_controllerType = static_cast<ControllerType>(c.controllerType);
    // Index 2 of 4 samples differs from the count and from the first sample, so mixed-up values
    // would show.
    m_task.m_sampleIndex = 2;

    Ticks(1);

    std::vector<LinkCall> calls = fake.Calls();
    ASSERT_EQ(5u, calls.size());
    struct Expected {
      const char* method;
      LONG element, count;
    } const order[] = {{"ReadFlag", 6, 0},
                       {"WriteInts", 138, 1},
                       {"WriteInts", 139, 1},
                       {"WriteFloats", 0, 6},
                       {"WriteInts", 6, 1}};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(order[i].method, calls[i].method);
      EXPECT_EQ(c.file, calls[i].file);
      EXPECT_EQ(order[i].element, calls[i].element);
      EXPECT_EQ(order[i].count, calls[i].count);
    }
    EXPECT_EQ(std::vector<LONG>{2}, calls[1].ints);
    EXPECT_EQ(std::vector<LONG>{4}, calls[2].ints);
    EXPECT_EQ(PoseOf(m_profile.m_samples, 2), calls[3].floats);
    EXPECT_EQ(VT_ARRAY | VT_R4, calls[3].type);
    EXPECT_EQ(std::vector<LONG>{SYNC_NEW_POINT}, calls[4].ints);
    // Even a single integer travels as an array of 32-bit integers, not as a plain value.
    for (int i : {1, 2, 4}) EXPECT_EQ(VT_ARRAY | VT_I4, calls[i].type);
    EXPECT_EQ(3u, m_task.m_sampleIndex);
  }
  m_task.m_link = &m_link;
}

// A failed write is not repeated: the next tick goes on to the next sample, and the failed point
// is sent again only when the loop comes round.
TEST_F(RunProfileTaskTest, FailingWritesStillMoveTheIndexOn) {
  m_profile.m_samples = MakeSamples(5);
  m_fake.SetReady(true);
  m_fake.SetWriteResult(E_FAIL);

  Ticks(3);

  std::vector<Point> points = PointsIn(m_fake.Calls());
  ASSERT_EQ(3u, points.size());
  EXPECT_EQ(0, points[0].index);
  EXPECT_EQ(1, points[1].index);
  EXPECT_EQ(2, points[2].index);
  EXPECT_EQ(3u, m_task.m_sampleIndex);
}

TEST_F(RunProfileTaskTest, AnEmptyTrajectorySendsNothing) {
  m_fake.SetReady(true);
  // Index 4 lies outside the empty trajectory. The flag is still read on each tick, but no write
  // follows.
  m_task.m_sampleIndex = 4;

  Ticks(5);

  std::vector<LinkCall> calls = m_fake.Calls();
  EXPECT_EQ(5u, calls.size());
  EXPECT_EQ(5u, CountOf(calls, "ReadFlag"));
}

// Here not even the flag is read, unlike with an empty trajectory: a missing profile ends the tick
// before the link is used.
TEST_F(RunProfileTaskTest, WithoutLinkOrProfileATickSendsNothing) {
  m_profile.m_samples = MakeSamples(3);
  m_fake.SetReady(true);
  m_task.m_link = nullptr;
  Ticks(2);
  m_task.m_link = &m_link;
  m_task.m_profile = nullptr;
  Ticks(2);
  EXPECT_EQ(0u, m_fake.CallCount());
  EXPECT_EQ(0u, m_task.m_sampleIndex);
}

// On the task's own thread: a run suspended after samples 0..6 continues, with a new
// trajectory, at 7 when that lies inside it and at 0 otherwise.
TEST_F(RunProfileTaskTest, ANewRunContinuesAfterTheLastSampleSentOrWraps) {
  // An index past the end restarts at 0 and is not reduced by the sample count: with 5 samples, 7
  // gives 0 and not 7 - 5 = 2. With 8 samples 7 is the last valid index, with 7 it is the first
  // invalid one.
  struct Case {
    const char* name;
    int newSamples;
    LONG firstIndex;
  } const cases[] = {
      {"20 samples", 20, 7},
      {"8 samples", 8, 7},
      {"exactly 7 samples", 7, 0},
      {"5 samples", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLink fake;
    CVXCLink link(&fake);
    MotionProfile profile;
    profile.m_samples = MakeSamples(10);
    RunProfileTask task;
    task.m_profile = &profile;
    task.m_link = &link;
    task.m_controllerType = CONTROLLER_TYPE_VXC_B;
    // The test relies on the 7 to limit this run to seven points, samples 0 to 6 of the ten, so
    // the first run does not wrap.
    fake.SetReady(true, 7);

    task.Start();
    // The seventh point counts from its index write on, so its tick may still be running here.
    // m_sampleIndex is therefore read only after Suspend.
    ASSERT_TRUE(WaitFor([&] { return PointsIn(fake.Calls()).size() == 7; }));
    task.Suspend();
    EXPECT_EQ(7u, task.m_sampleIndex);

    // The samples are replaced while the task is suspended, since its thread reads the same
    // vector.
    profile.m_samples = MakeSamples(c.newSamples);
    fake.SetReady(true, 1);
    task.Start();
    ASSERT_TRUE(WaitFor([&] { return PointsIn(fake.Calls()).size() == 8; }));
    task.Suspend();

    // The record holds both runs, so point 7 is the first one of the second run.
    std::vector<Point> points = PointsIn(fake.Calls());
    ASSERT_EQ(8u, points.size());
    for (LONG i = 0; i < 7; ++i) EXPECT_EQ(i, points[i].index);
    EXPECT_EQ(c.firstIndex, points[7].index);
    EXPECT_EQ(c.newSamples, points[7].count);
    EXPECT_EQ(PoseOf(profile.m_samples, c.firstIndex), points[7].pose);
    for (const LinkCall& call : fake.Calls()) EXPECT_EQ(1024, call.file);
  }
}

TEST_F(RunProfileTaskTest, AddListenerWakesTheTaskAndRegistrationsAreCounted) {
  HWND window = reinterpret_cast<HWND>(0x1234);
  m_fake.SetReady(false);
  // Set before Start and far longer than the 2 s wait below, so a tick seen in that time can only
  // come from the wake. Start alone does not tick at once.
  m_task.m_periodMs = 60000;
  m_task.Start();
  Sleep(30);
  EXPECT_EQ(0u, m_fake.CallCount());

  m_task.AddListener(window);
  EXPECT_TRUE(WaitFor([&] { return m_fake.CallCount() >= 1; }, 2000)) << "woken at once";
  m_task.AddListener(window);
  EXPECT_EQ(2, m_task.m_listeners.Count(window));
  m_task.RemoveListener(window);
  // Removing a window that was not registered must leave the other counts as they are.
  m_task.RemoveListener(reinterpret_cast<HWND>(0x99));
  EXPECT_EQ(1, m_task.m_listeners.Count(window));
  m_task.RemoveListener(window);
  EXPECT_TRUE(m_task.m_listeners.Empty());
  m_task.Suspend();
}

TEST_F(RunProfileTaskTest, DestroyingARunningTaskEndsItsThread) {
  FakeLink fake;
  CVXCLink link(&fake);
  m_profile.m_samples = MakeSamples(3);
  fake.SetReady(true);
  HANDLE thread = nullptr;
  {
    RunProfileTask task;
    task.m_profile = &m_profile;
    task.m_link = &link;
    task.Start();
    ASSERT_TRUE(WaitFor([&] { return PointsIn(fake.Calls()).size() >= 2; }));
    // The test needs its own handle to wait on the thread after the task and its m_hThread are
    // gone. A thread handle becomes signalled when the thread ends.
    DuplicateHandle(GetCurrentProcess(), task.m_hThread, GetCurrentProcess(), &thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  }
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 2000)) << "thread still running";
  CloseHandle(thread);
  size_t calls = fake.CallCount();
  // 20 ms spans several of the default 5 ms periods, so a thread still ticking would add calls.
  Sleep(20);
  EXPECT_EQ(calls, fake.CallCount());
}

}  // namespace
