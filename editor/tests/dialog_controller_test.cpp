// The main dialog's controller panel, input sources, settings and ending, driven
// from code under Wine against a fake link server (no network): the settings read
// at start, connect and disconnect, the button table, the profile run and the game
// controller, and how Escape and Enter end the dialog while a task runs.
#include "TestTime.h"
#include "dialog_support.h"

#include "WynDlg.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace dialog_test;

namespace {

// Nothing reads the pointer. Its initializer matters: it runs during static initialization, so the
// environment is registered before the tests start.
const auto* const g_environment = RegisterEnvironment(true);

const wchar_t kTitle[] = L"Wyn - Tavro Profile Editor";
const wchar_t kUnknownType[] = L"Unknown controller type - browse for and select the controller.";
const wchar_t kConnectFailed[] = L"CVXCLink::Connect() failed";

// One step of `seconds` moving x linearly to 1: 20 samples a second, x = j / n.
std::wstring WriteRamp(const std::wstring& path, const char* seconds) {
  // The stream closes when the function returns, so the file is complete before a dialog reads it.
  std::ofstream out(Narrow(path));
  // The fields are the step number, the time, then six pairs of target and code, of which only x
  // moves. With "0.2" the step gives 0.2 * 20 = 4 samples with x at 0, 0.25, 0.5 and 0.75; the
  // target 1 itself is not sampled, as the loop starts again at 0.
  out << "0 " << seconds << " 1.0 L 0.0 L 0.0 L 0.0 L 0.0 L 0.0 L \n";
  return path;
}

// Waits (bounded) until the link has seen at least `points` sync commands.
int SyncWrites(FakeLink& link) {
  int n = 0;
  // Element 6 is the last of the four writes of a point, so this counts complete points; one whose
  // index and pose alone have arrived is not counted.
  for (const LinkCall& w : link.Writes()) n += w.element == 6;
  return n;
}
bool WaitForPoints(FakeLink& link, int points) {
  // The count covers what the link has recorded since its last ClearCalls, so a test that wants to
  // see new points clears the calls first. The result is false when the points do not come in
  // time.
  return WaitFor([&] { return SyncWrites(link) >= points; }, 2000, 5);
}

// The sample indexes written, in order.
std::vector<int> Indexes(FakeLink& link) {
  std::vector<int> out;
  for (const LinkCall& w : link.Writes())
    if (w.element == 138) out.push_back(int(w.values.at(0)));
  return out;
}

// What the panel shows.
struct Panel {
  std::wstring connect;
  // Whether each of the three buttons is enabled. With a usable connection Browse is off and at
  // least one of the other two is on; without one it is the reverse, with both others off.
  bool browse, motionProfile, gameController;
  std::wstring model;
};
Panel PanelOf(HWND d) {
  // The values are matched to the members by position, so this order must follow the declaration
  // of Panel.
  return {Text(d, IDC_CONNECT_CONTROLLER), Enabled(d, IDC_BROWSE_CONTROLLER),
          Enabled(d, IDC_MOTION_PROFILE), Enabled(d, IDC_GAME_CONTROLLER),
          Text(d, IDC_CONTROLLER_MODEL)};
}
::testing::AssertionResult PanelIs(HWND d, const Panel& want) {
  const Panel have = PanelOf(d);
  if (have.connect == want.connect && have.browse == want.browse &&
      have.motionProfile == want.motionProfile && have.gameController == want.gameController &&
      have.model == want.model)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "panel shows \"" << Narrow(have.connect) << "\" browse " << have.browse << " profile "
         << have.motionProfile << " game " << have.gameController << " model \""
         << Narrow(have.model) << "\"";
}

// The links are members of the fixture, while each test's dialog is local to the test body. The
// dialog is therefore destroyed first, and its destructor can still stop tasks and drop a link
// that exists.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings, boxes, file dialog calls and the link server's queue are shared by the tests of
    // the program. Without these calls a type stored by one test would choose the model shown in
    // the next, and box counts would add up.
    ClearSettings();
    ClearBoxes();
    ClearFileDialogCalls();
    ClearFakeLinkServer();
    folder = TestFolder(L"wyn_ctl_");
  }
  // A stored VXC-B controller at 10.0.0.9 and a profile of `seconds`.
  void StoreVxcB(const char* seconds = "0.2") {
    // The dialog takes its settings when it starts, so a test calls this before RunModal.
    SetSettingInt(L"VXCType", 2);
    SetSettingString(L"VXCAddress", L"10.0.0.9");
    SetSettingString(L"ProfileFile", WriteRamp(folder + L"ramp.tavro", seconds));
  }
  void Connect(HWND d, FakeLink& fake) {
    // The link must be queued before the click, because the dialog asks the factory for it while
    // handling the click. One queued link serves one connect.
    QueueFakeLink(&fake);
    Click(d, IDC_CONNECT_CONTROLLER);
  }
  std::wstring folder;
  FakeLink link, second;
};

struct StartCase {
  const char* name;
  bool stored;
  DWORD type;
  const wchar_t* model;
  int controllerType;
};

class StartUpTest : public ControllerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpTest, StoredTypeGivesModelAndType) {
  const StartCase& c = GetParam();
  // The "Absent" case leaves the setting out altogether, which is not the same start as a stored
  // 0.
  if (c.stored) SetSettingInt(L"VXCType", c.type);
  SetSettingString(L"VXCAddress", L"10.0.0.7");
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    EXPECT_TRUE(PanelIs(d, {L"Connect", true, false, false, c.model}));
    EXPECT_EQ(int(dlg.m_controllerType), c.controllerType);
    EXPECT_EQ(Text(d, IDC_CONTROLLER_ADDRESS), L"10.0.0.7");
  });
}

// Absent, zero and 0xFFFFFFFF, which is -1 as a signed number, all end as type 3, while 7 is kept
// as 7. The model reads "Unknown" for both, so the type has to be checked apart from the text.
INSTANTIATE_TEST_SUITE_P(Settings, StartUpTest,
                         ::testing::Values(StartCase{"Absent", false, 0, L"Unknown", 3},
                                           StartCase{"Seven", true, 7, L"Unknown", 7},
                                           StartCase{"Zero", true, 0, L"Unknown", 3},
                                           StartCase{"Negative", true, 0xFFFFFFFFu, L"Unknown", 3},
                                           StartCase{"VxcA", true, 1, L"VXC-A", 1},
                                           StartCase{"VxcB", true, 2, L"VXC-B", 2}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerTest, UnknownTypeShowsBothMessagesAndCreatesNoLink) {
  SetSettingInt(L"VXCType", 7);
  CWynDlg dlg;
  HWND shown = nullptr;
  RunModal(dlg, [&](HWND d) {
    // The handle is kept only to be compared with the owner of the boxes once the dialog has
    // ended.
    shown = d;
    Click(d, IDC_CONNECT_CONTROLLER);
    EXPECT_TRUE(PanelIs(d, {L"Connect", true, false, false, L"Unknown"}));
    EXPECT_EQ(dlg.m_link, nullptr);
  });
  // The type is judged before the factory is asked, so the refusal leaves no NewLink call behind,
  // not even a failed one.
  EXPECT_TRUE(NewLinkCalls().empty());
  const std::vector<Box> boxes = Boxes();
  // This stops the test on a wrong count, since the next lines index both boxes.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kUnknownType);
  // The specific reason comes first, then the general failure of the connect that it caused.
  EXPECT_EQ(boxes[1].text, kConnectFailed);
  for (const Box& box : boxes) {
    EXPECT_EQ(box.owner, shown);
    EXPECT_EQ(box.caption, AfxGetAppName());
    EXPECT_EQ(box.type, UINT(MB_OK));
  }
}

struct ModelCase {
  const char* name;
  DWORD type;
  // The link type asked of the factory is numbered differently from the stored type: stored 1 asks
  // for 3, stored 2 asks for 4.
  LONG linkType;
};
class ConnectModelTest : public ControllerTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ConnectModelTest, ConnectCreatesTheLinkOfTheStoredModel) {
  SetSettingInt(L"VXCType", GetParam().type);
  SetSettingString(L"VXCAddress", L"192.168.1.20");
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    EXPECT_EQ(link.CallsOf("Connect"), 1);
    EXPECT_TRUE(
        PanelIs(d, {L"Disconnect", false, true, true, GetParam().type == 1 ? L"VXC-A" : L"VXC-B"}));
    // "Disconnect" drops the link again.
    Click(d, IDC_CONNECT_CONTROLLER);
    EXPECT_EQ(link.CallsOf("Disconnect"), 1);
    EXPECT_EQ(dlg.m_link, nullptr);
    EXPECT_TRUE(
        PanelIs(d, {L"Connect", true, false, false, GetParam().type == 1 ? L"VXC-A" : L"VXC-B"}));
  });
  // One call for the whole test: the click that disconnects creates no link.
  ASSERT_EQ(NewLinkCalls().size(), 1u);
  EXPECT_EQ(NewLinkCalls()[0].linkType, GetParam().linkType);
  EXPECT_EQ(NewLinkCalls()[0].address, L"192.168.1.20");
  EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, ConnectModelTest,
                         ::testing::Values(ModelCase{"VxcA", 1, 3}, ModelCase{"VxcB", 2, 4}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerTest, FailedConnectKeepsTheHolderUntilTheNextConnectReplacesIt) {
  StoreVxcB();
  link.SetConnectResult(E_FAIL);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    EXPECT_TRUE(PanelIs(d, {L"Connect", true, false, false, L"VXC-B"}));
    // The holder stays although the connect failed, so a pointer that is not null does not mean
    // connected. The panel above still offers "Connect".
    EXPECT_NE(dlg.m_link, nullptr);
    Connect(d, second);
    // The failed link gets its Disconnect here, when the second connect replaces it.
    EXPECT_EQ(link.CallsOf("Disconnect"), 1);
    EXPECT_TRUE(PanelIs(d, {L"Disconnect", false, true, true, L"VXC-B"}));
    // A factory without a link to hand out: no holder at all.
    Click(d, IDC_CONNECT_CONTROLLER);  // disconnect
    Click(d, IDC_CONNECT_CONTROLLER);  // nothing queued: NewLink fails
    EXPECT_EQ(dlg.m_link, nullptr);
  });
  // The three calls are the failed connect, the good one and the one that found nothing queued.
  EXPECT_EQ(NewLinkCalls().size(), 3u);
  // A link that fails to connect and a factory that fails give the same box. The disconnect
  // between them shows none.
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{kConnectFailed, kConnectFailed}));
}

// The button table of UpdateControls, state after state in one dialog.
TEST_F(ControllerTest, ButtonsFollowConnectionAndTasks) {
  StoreVxcB();
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    auto expect = [&](const char* state, const Panel& panel) {
      // Some steps below change a task or the link directly, without a click, so the panel has to
      // be told to look again.
      dlg.UpdateControls();
      EXPECT_TRUE(PanelIs(d, panel)) << state;
    };
    expect("no link", {L"Connect", true, false, false, L"VXC-B"});
    Connect(d, link);
    expect("connected, neither task", {L"Disconnect", false, true, true, L"VXC-B"});
    Click(d, IDC_MOTION_PROFILE);
    expect("run task running", {L"Disconnect", false, false, true, L"VXC-B"});
    dlg.m_inputTask.Start();  // no device: its ticks send nothing
    // With both tasks running the game controller decides: its own button is off and "Motion
    // Profile" is on, just as when it runs alone.
    expect("both running", {L"Disconnect", false, true, false, L"VXC-B"});
    dlg.m_runTask.Suspend();
    expect("game controller running", {L"Disconnect", false, true, false, L"VXC-B"});
    link.connected = false;
    // The lost connection outranks the tasks: the input task is still running here, yet both task
    // buttons are off.
    expect("link no longer connected", {L"Connect", true, false, false, L"VXC-B"});
    dlg.m_inputTask.Suspend();
  });
}

struct RunCase {
  const char* name;
  DWORD type;
  LONG file;
};
class ProfileRunTest : public ControllerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ProfileRunTest, StreamsTheTrajectoryInOrderAndInALoop) {
  SetSettingInt(L"VXCType", GetParam().type);
  const std::wstring path = WriteRamp(folder + L"ramp.tavro", "0.2");
  SetSettingString(L"ProfileFile", path);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    Click(d, IDC_MOTION_PROFILE);
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_RUNNING);
    // Ten points are two and a half loops of four samples, so the step from index 3 back to 0 is
    // seen twice.
    EXPECT_TRUE(WaitForPoints(link, 10));
    // The task is stopped before the writes are copied, so that the list no longer grows.
    dlg.m_runTask.Suspend();
  });
  // Each point: index, count, pose, then the command 2, all to the model's file.
  const std::vector<LinkCall> writes = link.Writes();
  // Ten points of four writes make 40. More may have arrived before the suspend, hence no exact
  // count.
  ASSERT_GE(writes.size(), 40u);
  const float x[4] = {0.0f, 0.25f, 0.5f, 0.75f};
  // The condition leaves out a last point with fewer than four writes.
  for (size_t p = 0; p + 4 <= writes.size(); p += 4) {
    SCOPED_TRACE("point " + std::to_string(p / 4));
    // At p = 20 this is point 5, and 5 % 4 = 1, so the pose must have x = 0.25.
    const int index = int(p / 4) % 4;
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(writes[p + k].file, GetParam().file);
    EXPECT_EQ(writes[p].element, 138);
    EXPECT_EQ(writes[p].values, std::vector<double>{double(index)});
    EXPECT_EQ(writes[p + 1].element, 139);
    EXPECT_EQ(writes[p + 1].values, std::vector<double>{4.0});
    EXPECT_EQ(writes[p + 2].element, 0);
    EXPECT_EQ(writes[p + 2].method, "WriteFloats");
    EXPECT_EQ(writes[p + 2].values, (std::vector<double>{x[index], 0, 0, 0, 0, 0}));
    EXPECT_EQ(writes[p + 3].element, 6);
    // The command comes last, after the index, count and pose it applies to are in place.
    EXPECT_EQ(writes[p + 3].values, std::vector<double>{2.0});
  }
  // The sample export beside the profile.
  std::ifstream exported(Narrow(path + L".txt"));
  int lines = 0;
  for (std::string line; std::getline(exported, line);) ++lines;
  // One line for each of the four samples, however often the run has looped.
  EXPECT_EQ(lines, 4);
}

INSTANTIATE_TEST_SUITE_P(Models, ProfileRunTest,
                         ::testing::Values(RunCase{"VxcB", 2, 1024}, RunCase{"VxcA", 1, 56}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerTest, MotionProfileWithoutStepsIsRefusedAndTheGameControllerKeepsRunning) {
  StoreVxcB();
  // This replaces the ramp that StoreVxcB stored; the type and address stay.
  SetSettingString(L"ProfileFile", folder + L"missing.tavro");
  CWynDlg dlg;
  HWND shown = nullptr;
  RunModal(dlg, [&](HWND d) {
    shown = d;
    Connect(d, link);
    dlg.m_inputTask.Start();
    Click(d, IDC_MOTION_PROFILE);
    // The refusal must come before the other task is touched: a click that cannot start a run does
    // not stop the game controller.
    EXPECT_EQ(dlg.m_inputTask.m_state, THREAD_STATE_RUNNING);
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_SUSPENDED);
    dlg.m_inputTask.Suspend();
  });
  const std::vector<Box> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"No motion profile loaded.");
  EXPECT_EQ(boxes[0].caption, kTitle);
  EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING | MB_OK));
  EXPECT_EQ(boxes[0].owner, shown);
}

TEST_F(ControllerTest, MotionProfileWithoutAnyProfileIsRefused) {
  // No ProfileFile is stored here, so the dialog has no profile object at all, unlike the test
  // above, where a profile without steps exists. Both must end in the same box.
  SetSettingInt(L"VXCType", 2);
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    Click(d, IDC_MOTION_PROFILE);
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_SUSPENDED);
  });
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"No motion profile loaded."});
}

// Step times typed into the grid that give no samples, or more than a run holds: the
// run is refused with a box, nothing is sent, and a too-long profile is not exported
// (a cut export would be as wrong as a cut loop). Grid text reads as the file reads it.
TEST_F(ControllerTest, ProfilesWithoutSamplesOrBeyondTheBoundAreNotRun) {
  const std::wstring noSamples =
      L"The motion profile gives no samples: every step is shorter than 0.05 s.";
  const std::wstring tooLong =
      L"The motion profile gives more than 180000 samples (9000 s at 20 samples a second), the "
      L"most a run can "
      L"hold.";
  struct Case {
    const char* name;
    const wchar_t* time;
    const std::wstring* box;  // null: the run starts
    // A profile without samples is still exported although its run is refused; one that is too
    // long is not.
    bool exported;
  } const cases[] = {
      {"shorter than a sample", L"0.04", &noSamples, true},
      {"\"inf\" is no number", L"inf", &noSamples, true},
      {"\"nan\" is no number", L"nan", &noSamples, true},
      {"hexadecimal is no number", L"0x1p20", &noSamples, true},
      {"past the bound by a tenth of a second", L"9000.1", &tooLong, false},
      {"beyond the float range", L"1e39", &tooLong, false},
      {"exactly the bound runs", L"9000", nullptr, true},
  };
  // The stored profile is a valid one of 1.0 s, so the time typed in each case alone decides the
  // outcome.
  StoreVxcB("1.0");
  const std::wstring exported = folder + L"ramp.tavro.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoxes();
    // An export left by the case before would make the check for the file meaningless.
    DeleteFileW(exported.c_str());
    // Declared before the dialog and so destroyed after it. The case that starts a run never
    // suspends it, and the dialog's destructor still needs the link.
    FakeLink fake;
    CWynDlg dlg;
    RunModal(dlg, [&](HWND d) {
      Connect(d, fake);
      // Row r of the grid has the control id base + r, counted from 1, so this is the time of the
      // first step.
      SetText(d, IDC_STEP_TIME + 1, c.time);
      Click(d, IDC_MOTION_PROFILE);
      if (c.box) {
        EXPECT_NE(dlg.m_runTask.m_state, THREAD_STATE_RUNNING);
        EXPECT_TRUE(PanelIs(d, {L"Disconnect", false, true, true, L"VXC-B"}));
      } else {
        EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_RUNNING);
        // 9000 s * 20 samples a second = 180000, the most that is accepted; 9000.1 s is already
        // refused.
        EXPECT_EQ(dlg.m_profile->m_samples.size(), 180000u);
      }
    });
    EXPECT_EQ(GetFileAttributesW(exported.c_str()) != INVALID_FILE_ATTRIBUTES, c.exported);
    const std::vector<Box> boxes = Boxes();
    if (!c.box) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    EXPECT_TRUE(fake.Writes().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, *c.box);
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING | MB_OK));
  }
}

// A number of the file beyond the float range is infinite: the grid shows a text that
// reads back as that infinity, and "Motion Profile" is refused with the box that the
// same text typed into the grid gets (an infinite time asks for too many samples, an
// infinite target has no pose). Nothing is sent, nothing exported. The largest float
// is finite and runs.
TEST_F(ControllerTest, ValuesBeyondTheFloatRangeFromTheFileAreRefusedAsTypedOnes) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::wstring tooLong =
      L"The motion profile gives more than 180000 samples (9000 s at 20 samples a second), the "
      L"most a run can hold.";
  const std::wstring bigX = L"The motion profile holds a target too large for a run (step 0, X).";
  const std::wstring bigRoll =
      L"The motion profile holds a target too large for a run (step 0, Roll).";
  struct Case {
    const char* name;
    // The position also decides the code letter: numbers from 2 on are targets and carry one, the
    // time does not.
    int number;  // which of the step's numbers in the file: 1 time, 2 x, ... 7 roll
    int column;
    // A pointer to member, so that one loop can check whichever field the case is about.
    float ProfileStep::*field;
    const char* token;
    const wchar_t* shown;
    float value;              // what the run's profile holds
    const std::wstring* box;  // null: the run starts
  } const cases[] = {
      {"infinite time", 1, IDC_STEP_TIME, &ProfileStep::time, "1e39", L"1e39", inf, &tooLong},
      {"far beyond the range", 1, IDC_STEP_TIME, &ProfileStep::time, "1e300", L"1e39", inf,
       &tooLong},
      {"infinite x", 2, IDC_STEP_X, &ProfileStep::x, "1e39", L"1e39", inf, &bigX},
      {"minus infinite roll", 7, IDC_STEP_ROLL, &ProfileStep::roll, "-1e39", L"-1e39", -inf,
       &bigRoll},
      {"the largest float runs", 2, IDC_STEP_X, &ProfileStep::x, "3.4028235e38",
       L"340282346638528859811704183484516925440.0", 3.4028235e38f, nullptr},
  };
  SetSettingInt(L"VXCType", 2);
  SetSettingString(L"VXCAddress", L"10.0.0.9");
  const std::wstring path = folder + L"big.tavro";
  const std::wstring exported = path + L".txt";
  for (const Case& c : cases) {
    // Both ways must end alike. Typed, the file holds harmless numbers and the text the grid would
    // show is entered instead, so "1e300" from the file is compared with a typed "1e39".
    for (bool typed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (typed ? ", typed" : ", from the file"));
      // One step of 1.0 s to zero targets; from the file, the case's token in its place.
      std::string line = "0";
      for (int number = 1; number <= 7; ++number) {
        const char* token = number == 1 ? "1.0" : "0.0";
        if (!typed && number == c.number) token = c.token;
        // For "infinite x" from the file the line becomes "0 1.0 1e39 L 0.0 L 0.0 L 0.0 L 0.0 L
        // 0.0 L".
        line += std::string(" ") + token + (number >= 2 ? " L" : "");
      }
      // The temporary stream closes at the end of this statement, before the dialog opens the
      // file.
      std::ofstream(Narrow(path)) << line << " \n";
      SetSettingString(L"ProfileFile", path);
      ClearBoxes();
      DeleteFileW(exported.c_str());
      FakeLink fake;
      CWynDlg dlg;
      RunModal(dlg, [&](HWND d) {
        Connect(d, fake);
        if (typed) SetText(d, c.column + 1, c.shown);
        // From the file this checks the text the dialog made from the number; typed, it only
        // confirms the entry.
        EXPECT_EQ(Text(d, c.column + 1), c.shown);
        Click(d, IDC_MOTION_PROFILE);
        // The check follows the click because the click collects the grid into the profile. The
        // value has thus made the way through the shown text and back.
        EXPECT_EQ(dlg.m_profile->m_steps.at(0).*c.field, c.value);
        if (c.box) {
          EXPECT_NE(dlg.m_runTask.m_state, THREAD_STATE_RUNNING);
          EXPECT_TRUE(PanelIs(d, {L"Disconnect", false, true, true, L"VXC-B"}));
        } else {
          EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_RUNNING);
          // The step is 1.0 s long, so 20 samples, however large the target is.
          EXPECT_EQ(dlg.m_profile->m_samples.size(), 20u);
          EXPECT_TRUE(WaitForPoints(fake, 1));
          dlg.m_runTask.Suspend();
        }
      });
      const std::vector<Box> boxes = Boxes();
      if (!c.box) {
        EXPECT_TRUE(boxes.empty());
        continue;
      }
      EXPECT_TRUE(fake.Writes().empty());
      EXPECT_EQ(GetFileAttributesW(exported.c_str()), INVALID_FILE_ATTRIBUTES);
      // Not an ASSERT, which would leave the test: a wrong count skips the rest of this case and
      // the other cases still run.
      EXPECT_EQ(boxes.size(), 1u);
      if (boxes.size() != 1) continue;
      EXPECT_EQ(boxes[0].text, *c.box);
      EXPECT_EQ(boxes[0].caption, kTitle);
      EXPECT_EQ(boxes[0].type, UINT(MB_ICONWARNING | MB_OK));
    }
  }
}

TEST_F(ControllerTest, GameControllerWithoutADeviceLeavesBothButtonsAndTheRunContinuesLater) {
  StoreVxcB("1.0");
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    Click(d, IDC_MOTION_PROFILE);
    // Inside the callback a failed ASSERT leaves only the callback. The dialog then ends and the
    // checks after RunModal still run.
    ASSERT_TRUE(WaitForPoints(link, 3));
    Click(d, IDC_GAME_CONTROLLER);
    // The run is suspended even though no device is found, so the click stops one task without
    // starting the other. That is why both buttons are on afterwards.
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_SUSPENDED);
    EXPECT_NE(dlg.m_inputTask.m_state, THREAD_STATE_RUNNING);
    EXPECT_TRUE(PanelIs(d, {L"Disconnect", false, true, true, L"VXC-B"}));
    // Taken before the calls are cleared, since the last index sent is needed further down.
    const std::vector<int> before = Indexes(link);
    link.ClearCalls();
    Sleep(30);
    EXPECT_TRUE(link.Writes().empty());  // suspended: nothing more
    Click(d, IDC_MOTION_PROFILE);
    ASSERT_TRUE(WaitForPoints(link, 1));
    dlg.m_runTask.Suspend();
    // The run continues with the sample after the last one sent.
    EXPECT_EQ(Indexes(link).at(0), (before.back() + 1) % 20);
  });
  const std::vector<Box> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Input device not found.");
  // Only the icon bits are compared; the buttons of this box are left open.
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
}

TEST_F(ControllerTest, DisconnectAndLoadSuspendTheTasksAndDropTheLink) {
  StoreVxcB();
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    Click(d, IDC_MOTION_PROFILE);
    ASSERT_TRUE(WaitForPoints(link, 2));
    // The same button disconnects now. The running task is suspended before the link it writes to
    // is dropped.
    Click(d, IDC_CONNECT_CONTROLLER);
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_SUSPENDED);
    EXPECT_EQ(link.CallsOf("Disconnect"), 1);
    EXPECT_EQ(dlg.m_link, nullptr);
    EXPECT_TRUE(PanelIs(d, {L"Connect", true, false, false, L"VXC-B"}));

    // Loading, even a file that cannot be read, disconnects first.
    Connect(d, second);
    Click(d, IDC_MOTION_PROFILE);
    ASSERT_TRUE(WaitForPoints(second, 2));
    ScriptFileDialog(folder + L"missing.tavro");
    Click(d, IDC_LOAD);
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_SUSPENDED);
    EXPECT_EQ(second.CallsOf("Disconnect"), 1);
    EXPECT_EQ(dlg.m_link, nullptr);
    EXPECT_TRUE(PanelIs(d, {L"Connect", true, false, false, L"VXC-B"}));
    // The count must stand still from here on: a task that still ran would add to it during the
    // sleep.
    const size_t writes = second.Writes().size();
    Sleep(30);
    EXPECT_EQ(second.Writes().size(), writes);
  });
}

TEST_F(ControllerTest, ALinkThatDroppedIsReplacedByTheNextConnect) {
  StoreVxcB();
  CWynDlg dlg;
  RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    Click(d, IDC_MOTION_PROFILE);
    link.connected = false;  // the controller went away; the panel does not watch
    EXPECT_EQ(Text(d, IDC_CONNECT_CONTROLLER), L"Disconnect");
    // The button still reads "Disconnect", yet the click connects: the state of the link decides,
    // not the label.
    Connect(d, second);  // connects again
    EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_SUSPENDED);
    // The old link gets its Disconnect although it had already dropped.
    EXPECT_EQ(link.CallsOf("Disconnect"), 1);
    EXPECT_EQ(second.CallsOf("Connect"), 1);
    EXPECT_TRUE(PanelIs(d, {L"Disconnect", false, true, true, L"VXC-B"}));
  });
  // One link for each of the two connects; the dropped one is not used again.
  EXPECT_EQ(NewLinkCalls().size(), 2u);
}

// Escape as the dialog manager turns it into a command.
void PressKey(HWND d, int focusId, WPARAM key) {
  HWND focus = GetDlgItem(d, focusId);
  SetFocus(focus);
  MSG msg = {focus, WM_KEYDOWN, key, 0, GetTickCount(), {0, 0}};
  // The dialog manager turns Escape into IDCANCEL and Enter into the default button's command. The
  // message is handed over directly, so the test does not depend on the real keyboard.
  IsDialogMessageW(d, &msg);
}

TEST_F(ControllerTest, EscapeWhileStreamingClosesOnlyAfterTheTaskThreadEnded) {
  StoreVxcB();
  link.flagDelayMs = 20;  // long ticks
  CWynDlg dlg;
  bool finished = false;
  // The start values of both variables fail the checks below if the callback ends early.
  int inProgress = -1;
  const INT_PTR result = RunModal(dlg, [&](HWND d) {
    Connect(d, link);
    Click(d, IDC_MOTION_PROFILE);
    ASSERT_TRUE(WaitForPoints(link, 2));
    PressKey(d, IDC_STEP_TIME + 1, VK_ESCAPE);
    // Asked inside the callback right after the key, with no waiting time. The event is set only
    // if the handling of Escape itself waited for the thread.
    finished = WaitForSingleObject(dlg.m_runTask.m_finishedEvent, 0) == WAIT_OBJECT_0;
    inProgress = link.callsInProgress;
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(finished);
  EXPECT_EQ(inProgress, 0);
  EXPECT_EQ(dlg.m_runTask.m_state, THREAD_STATE_FINISHED);
  const int reads = link.CallsOf("ReadFlag");
  Sleep(50);
  // The sleep is longer than two of the 20 ms delays, so a thread that still ran would show up as
  // further reads.
  EXPECT_EQ(link.CallsOf("ReadFlag"), reads);
}

TEST_F(ControllerTest, EnterEndsAtOnceAndTheDestructorStopsTheTasksBeforeReleasingTheDevice) {
  StoreVxcB();
  FakeJoystick joystick;
  int polls = 0;
  {
    // The dialog has a block of its own so that its destructor runs before the checks below, while
    // the joystick outside the block still exists to record the calls.
    CWynDlg dlg;
    // The fake notes whether this event is set when it is released, which shows if the thread had
    // ended by then.
    joystick.watched = dlg.m_inputTask.m_finishedEvent;
    const INT_PTR result = RunModal(dlg, [&](HWND d) {
      Connect(d, link);
      // The game controller runs on a device of our own.
      g_joystick = &joystick;
      // The task gets its device, link and type before Start, because its thread uses them from
      // the first tick on.
      dlg.m_inputTask.m_joystick = &joystick;
      dlg.m_inputTask.m_link = dlg.m_link.get();
      dlg.m_inputTask.m_controllerType = CONTROLLER_TYPE_VXC_B;
      dlg.m_inputTask.Start();
      ASSERT_TRUE(WaitForPoints(link, 3));
      SetText(d, IDC_CONTROLLER_ADDRESS, L"10.9.9.9");
      PressKey(d, IDC_STEP_TIME + 1, VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_inputTask.m_state, THREAD_STATE_RUNNING);  // not stopped by Enter
    EXPECT_EQ(dlg.m_controllerAddress, L"10.9.9.9");           // the boxes were read back
    // Copied while the dialog still exists, to prove that the task really used the device before
    // the destructor ran.
    polls = joystick.polls;
  }
  EXPECT_GT(polls, 0);
  // Exactly one unacquire and one release: a second release would give back a reference the dialog
  // does not hold.
  EXPECT_EQ(joystick.unacquires, 1);
  EXPECT_EQ(joystick.releases, 1);
  EXPECT_TRUE(joystick.watchedSignalledAtRelease);
  // A poll after the release would mean that the thread outlived the device.
  EXPECT_EQ(joystick.usesAfterRelease, 0);
  EXPECT_EQ(g_joystick, nullptr);
  EXPECT_EQ(link.callsInProgress, 0);
}

}  // namespace
