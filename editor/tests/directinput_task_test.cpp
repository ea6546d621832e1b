// DirectInputTask: Tick driven from the test thread against a fake game controller
// and a fake link (the motion walks, the ticks that send nothing, the register file,
// the bounded re-acquisition), and the task through its own thread.
#include "DirectInputTask.h"
#include "VXCLink.h"
#include "FakeDirectInput.h"
#include "MessageBoxes.h"

#include "FakeLink.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Pose = std::array<float, 6>;

// One task handed a fake link that is always ready, a fake game controller and
// VXC-A, as the dialog hands them over; the kept pose back at 0.
struct Rig {
  Rig() {
    g_joystickPose = JoystickPose();  // the program never resets it; each case starts from 0
    link.SetReady(true);
    task.m_link = &holder;
    task.m_joystick = &joystick;
    task.m_controllerType = CONTROLLER_TYPE_VXC_A;
  }

  BoxRecorder boxes;  // before the task is constructed
  FakeLink link;
  CVXCLink holder{&link};
  FakeJoystick joystick;
  DirectInputTask task;  // thread created suspended, never started unless a test does
};

// Checks that every point is ReadFlag, the pose, then 2 to the sync element, all to
// `file`, and returns the poses sent.
std::vector<Pose> SentPoses(FakeLink& link, LONG file) {
  std::vector<LinkCall> calls = link.Calls();
  std::vector<Pose> poses;
  EXPECT_EQ(0u, calls.size() % 3) << "a point is a flag read and two writes";
  for (size_t i = 0; i + 2 < calls.size(); i += 3) {
    const LinkCall& flag = calls[i];
    const LinkCall& pose = calls[i + 1];
    const LinkCall& command = calls[i + 2];
    EXPECT_EQ("ReadFlag", flag.method);
    EXPECT_EQ(file, flag.file);
    EXPECT_EQ(ELEM_SYNC, flag.element);
    EXPECT_EQ("WriteFloats", pose.method);
    EXPECT_EQ(file, pose.file);
    EXPECT_EQ(ELEM_POSE, pose.element);
    EXPECT_EQ(6, pose.count);
    EXPECT_EQ(VT_ARRAY | VT_R4, pose.type);
    EXPECT_EQ("WriteInts", command.method);
    EXPECT_EQ(file, command.file);
    EXPECT_EQ(ELEM_SYNC, command.element);
    EXPECT_EQ(std::vector<LONG>{SYNC_NEW_POINT}, command.ints);
    Pose p = {};
    if (pose.floats.size() == 6) std::copy(pose.floats.begin(), pose.floats.end(), p.begin());
    poses.push_back(p);
  }
  return poses;
}

bool PoseIsZero() {
  const JoystickPose& p = g_joystickPose;
  return p.x == 0 && p.y == 0 && p.z == 0 && p.yaw == 0 && p.pitch == 0 && p.roll == 0;
}

class DirectInputTaskTest : public ::testing::Test {
 protected:
  // A new rig for the next case (the previous task is stopped first).
  Rig& Fresh() {
    m_rig.reset();
    m_rig = std::make_unique<Rig>();
    return *m_rig;
  }
  std::unique_ptr<Rig> m_rig;
};

TEST_F(DirectInputTaskTest, IsCreatedSuspendedWithEmptyHandOver) {
  BoxRecorder boxes;
  DirectInputTask task;
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_EQ(THREAD_STATE_SUSPENDED, task.m_state);
  EXPECT_EQ(5u, task.m_periodMs);
  EXPECT_EQ(nullptr, task.m_link);
  EXPECT_EQ(nullptr, task.m_joystick);
  EXPECT_EQ(CONTROLLER_TYPE_UNKNOWN, task.m_controllerType);
}

// A sent value that walks by `step` per point for `steps` points, then stays.
struct Walk {
  int index;  // into the sent pose: x, y, z, yaw, pitch, roll (degrees)
  float step;
  int steps;
};

struct MotionCase {
  const char* name;
  JoystickAxes axes;        // lX, lY, lZ, lRx, lRy, lRz
  std::vector<Walk> walks;  // every other value stays 0
  int points;
};

TEST_F(DirectInputTaskTest, EachReadyPointMovesTheKeptPoseOneLimitedStep) {
  const float diagonal = 0.1f / std::sqrt(2.0f);
  const MotionCase cases[] = {
      {"stick at rest sends zeros", {0, 0, 0, 0, 0, 0}, {}, 3},
      {"lX -1000 walks x 0.1 to 0.9 and stays", {-1000, 0, 0, 0, 0, 0}, {{0, 0.1f, 9}}, 12},
      {"lX -950 stops at 0.9 too", {-950, 0, 0, 0, 0, 0}, {{0, 0.1f, 9}}, 11},
      {"lX -80 is within one step and never moves", {-80, 0, 0, 0, 0, 0}, {}, 3},
      {"lX 1000 walks x negative", {1000, 0, 0, 0, 0, 0}, {{0, -0.1f, 9}}, 10},
      {"lY 1000 walks y positive", {0, 1000, 0, 0, 0, 0}, {{1, 0.1f, 9}}, 10},
      {"lZ negative keeps z at 0", {0, 0, -1000, 0, 0, 0}, {}, 3},
      {"lZ 500 stops at 0.4", {0, 0, 500, 0, 0, 0}, {{2, 0.1f, 4}}, 6},
      {"lRz 1000 sends yaw -2 to -18 degrees", {0, 0, 0, 0, 0, 1000}, {{3, -2.0f, 9}}, 11},
      {"lRx -1000 sends pitch 2 to 18 degrees", {0, 0, 0, -1000, 0, 0}, {{4, 2.0f, 9}}, 11},
      {"lRy 1000 sends roll -2 to -18 degrees", {0, 0, 0, 0, 1000, 0}, {{5, -2.0f, 9}}, 11},
      {"diagonal stops at about 0.99",
       {-1000, 1000, 0, 0, 0, 0},
       {{0, diagonal, 14}, {1, diagonal, 14}},
       16},
      {"translation and rotation step apart",
       {1000, 0, 0, 0, 0, -1000},
       {{0, -0.1f, 9}, {3, 2.0f, 9}},
       10},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig& rig = Fresh();
    rig.joystick.SetAxes(c.axes);

    for (int i = 0; i < c.points; ++i) ASSERT_EQ(0, rig.task.Tick());

    std::vector<Pose> poses = SentPoses(rig.link, PLATFORM_FILE_VXC_A);
    ASSERT_EQ(static_cast<size_t>(c.points), poses.size());
    for (int point = 1; point <= c.points; ++point) {
      Pose expected = {};
      for (const Walk& w : c.walks)
        expected[w.index] = w.step * static_cast<float>(std::min(point, w.steps));
      for (int v = 0; v < 6; ++v)
        EXPECT_NEAR(expected[v], poses[point - 1][v], 1e-4) << "point " << point << ", value " << v;
    }
  }
}

TEST_F(DirectInputTaskTest, PollAnsweringNoEffectStillReadsTheState) {
  Rig& rig = Fresh();
  rig.joystick.pollResult = DI_NOEFFECT;  // a device that needs no polling
  rig.joystick.SetAxes({-1000, 0, 0, 0, 0, 0});
  EXPECT_EQ(0, rig.task.Tick());
  std::vector<Pose> poses = SentPoses(rig.link, PLATFORM_FILE_VXC_A);
  ASSERT_EQ(1u, poses.size());
  EXPECT_NEAR(0.1f, poses[0][0], 1e-6);
  EXPECT_EQ(0, rig.joystick.acquires);
}

struct QuietCase {
  const char* name;
  std::function<void(Rig&)> arrange;
  int32_t result;                   // of every tick
  int polls, acquires, stateReads;  // over the three ticks
  size_t linkCalls;                 // over the three ticks
};

// Three ticks that send nothing leave the kept pose where it is, however the stick stands.
TEST_F(DirectInputTaskTest, TicksThatSendNothingLeaveThePose) {
  const int n = REACQUIRE_MAX_ATTEMPTS;
  const QuietCase cases[] = {
      {"cleared ready flag", [](Rig& r) { r.link.SetReady(false); }, 0, 3, 0, 3, 3},
      {"failed flag read", [](Rig& r) { r.link.SetReadFlagResult(E_FAIL); }, 0, 3, 0, 3, 3},
      {"failed poll re-acquires", [](Rig& r) { r.joystick.pollResult = DIERR_NOTACQUIRED; }, 0, 3,
       3, 0, 0},
      {"input lost twice, then acquired at once",
       [](Rig& r) {
         r.joystick.pollResult = DIERR_INPUTLOST;
         r.joystick.inputLostAnswers = 2;
       },
       0, 3, 3 + 1 + 1, 0, 0},
      {"acquire failing otherwise is not retried",
       [](Rig& r) {
         r.joystick.pollResult = DIERR_INPUTLOST;
         r.joystick.acquireResult = DIERR_OTHERAPPHASPRIO;
       },
       0, 3, 3, 0, 0},
      {"device that never comes back: attempts bounded per tick",
       [](Rig& r) {
         r.joystick.pollResult = DIERR_INPUTLOST;
         r.joystick.inputLostAnswers = -1;
       },
       0, 3, 3 * n, 0, 0},
      {"failed state read becomes the result",
       [](Rig& r) { r.joystick.stateResult = DIERR_INPUTLOST; }, DIERR_INPUTLOST, 3, 0, 3, 0},
      {"no link", [](Rig& r) { r.task.m_link = nullptr; }, 0, 0, 0, 0, 0},
      {"no joystick", [](Rig& r) { r.task.m_joystick = nullptr; }, 0, 0, 0, 0, 0},
  };
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig& rig = Fresh();
    rig.joystick.SetAxes({-1000, 1000, 1000, 1000, 1000, 1000});
    c.arrange(rig);

    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.result, rig.task.Tick());

    EXPECT_EQ(c.polls, rig.joystick.polls);
    EXPECT_EQ(c.acquires, rig.joystick.acquires);
    EXPECT_EQ(c.stateReads, rig.joystick.stateReads);
    EXPECT_EQ(c.linkCalls, rig.link.CallCount());
    EXPECT_TRUE(PoseIsZero());
  }
}

TEST_F(DirectInputTaskTest, ReacquisitionAlsoEndsByTime) {
  Rig& rig = Fresh();
  rig.joystick.pollResult = DIERR_INPUTLOST;
  rig.joystick.inputLostAnswers = -1;
  rig.joystick.acquireSleepMs = 5;  // all attempts would take 250 ms
  EXPECT_EQ(0, rig.task.Tick());
  EXPECT_GE(rig.joystick.acquires, 1);
  EXPECT_LT(rig.joystick.acquires, REACQUIRE_MAX_ATTEMPTS);
  EXPECT_EQ(0u, rig.link.CallCount());
}

struct FileCase {
  const char* name;
  int32_t controllerType;
  LONG file;
};

TEST_F(DirectInputTaskTest, WritesToTheFileOfTheControllerType) {
  const FileCase cases[] = {
      {"VXC-A", CONTROLLER_TYPE_VXC_A, 56},
      {"VXC-B", CONTROLLER_TYPE_VXC_B, 1024},
      {"unknown", CONTROLLER_TYPE_UNKNOWN, 56},
      {"out of range", 7, 56},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig& rig = Fresh();
    rig.task.m_controllerType = static_cast<ControllerType>(c.controllerType);
    EXPECT_EQ(0, rig.task.Tick());
    EXPECT_EQ(1u, SentPoses(rig.link, c.file).size());
  }
}

TEST_F(DirectInputTaskTest, ThreadAcquiresSendsPointsUntilSuspendedAndStops) {
  Rig& rig = Fresh();
  rig.joystick.modelAcquisition = true;  // the set-up leaves the device unacquired
  rig.joystick.SetAxes({-1000, 0, 0, 0, 0, 0});
  rig.task.Start();
  ASSERT_TRUE(WaitFor([&] { return rig.link.CallCount() >= 3 * 12; }));
  rig.task.Suspend();
  EXPECT_EQ(THREAD_STATE_SUSPENDED, rig.task.m_state);
  const size_t calls = rig.link.CallCount();
  Sleep(30);
  EXPECT_EQ(calls, rig.link.CallCount()) << "ticked while suspended";

  EXPECT_EQ(1, rig.joystick.acquires);
  std::vector<Pose> poses = SentPoses(rig.link, PLATFORM_FILE_VXC_A);
  ASSERT_GE(poses.size(), 12u);
  for (size_t i = 0; i < poses.size(); ++i)
    EXPECT_NEAR(0.1f * static_cast<float>(std::min<size_t>(i + 1, 9)), poses[i][0], 1e-4)
        << "point " << i + 1;

  rig.task.Stop();
  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(rig.task.m_finishedEvent, 3000));
  EXPECT_EQ(calls, rig.link.CallCount());
}

TEST_F(DirectInputTaskTest, SuspendIsNotHeldUpByADeviceThatNeverComesBack) {
  Rig& rig = Fresh();
  rig.joystick.pollResult = DIERR_INPUTLOST;
  rig.joystick.inputLostAnswers = -1;
  rig.joystick.acquireSleepMs = 2;  // without a bound a tick would last seconds
  rig.task.Start();
  ASSERT_TRUE(WaitFor([&] { return rig.joystick.acquires > 20; }));

  HANDLE suspended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread suspender([&] {
    rig.task.Suspend();
    SetEvent(suspended);
  });
  const bool returned = WaitForSingleObject(suspended, 1000) == WAIT_OBJECT_0;
  if (!returned) rig.joystick.inputLostAnswers = 0;  // let the tick end so the test can finish
  suspender.join();
  CloseHandle(suspended);
  EXPECT_TRUE(returned) << "Suspend waited for a re-acquisition that never ends";
  EXPECT_EQ(THREAD_STATE_SUSPENDED, rig.task.m_state);
  EXPECT_EQ(0u, rig.link.CallCount());
}

}  // namespace
