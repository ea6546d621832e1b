// ProcessFrame against the framework's fake Direct3D object and devices with a real
// main window: every recovery branch of a lost device, over the frames it takes (what
// is called, whether the frame is drawn and presented, what is shown, where the window
// goes, when the program ends), the sleep while lost or inactive, the present results
// that flag a loss, no drawing once the device is gone; and the joints of a frame
// from a fake link or the neutral pose: the reads in order from the controller type's
// file once a frame, the mapping into the model, the values kept across a failed read.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ControllerTypes.h"
#include "DeviceLifecycle.h"
#include "FakeLink.h"
#include "FrameworkErrors.h"
#include "FullScreen.h"
#include "MachineStewart.h"
#include "MessageBoxes.h"
#include "VXCLink.h"
#include "ViewerApp.h"
#include "ViewerGlobals.h"
#include "WindowDeviceScope.h"
#include "WireJoints.h"

namespace {

using Log = std::vector<std::string>;

// The message box texts are compared whole and in order with what ShownBoxTexts returns, so a
// changed wording in the program fails the rows that expect it.
const wchar_t kNoDeviceText[] = L"Could not find any compatible Direct3D devices.";
const wchar_t kResetCallbackText[] = L"An error occurred in the device reset callback function.";
const wchar_t kMediaText[] = L"Could not find required media.";
const wchar_t kCreateText[] = L"Failed creating the Direct3D device.";

// The work area of the adapter's monitor in the recovery table, off the screen's
// origin, so a window at the origin lies outside it.
const RECT kScreen = {0, 0, 1280, 1024};
const RECT kWork = {100, 50, 1180, 1000};

// Whether the frame reached a device's Present.
bool Presented(const CallLog& log, const std::string& device) {
  // Looks for the complete entry, such as "device1.Present()", so a call by another device or
  // another method of the same device does not count.
  const std::string call = device + ".Present()";
  return std::find(log.Calls().begin(), log.Calls().end(), call) != log.Calls().end();
}

bool Called(const CallLog& log, const std::string& prefix) { return !log.Matching(prefix).empty(); }

// A card whose desktop may be switched to 16 bits: modes and devices in both formats,
// in no other.
FakeAdapter TwoFormatCard() {
  // The primary card's device types are replaced, while its modes are kept and extended. The
  // 16-bit modes are all 4:3, for example 1024 by 768. A desktop format outside the two listed
  // here leaves no device to match, which one recovery row relies on.
  FakeAdapter card = PrimaryCard();
  card.deviceTypes = {{D3DFMT_X8R8G8B8, kAnyFormat, kAnyWindowed},
                      {D3DFMT_R5G6B5, kAnyFormat, kAnyWindowed}};
  for (UINT w : {640u, 800u, 1024u, 1280u}) card.modes.push_back(Mode(w, w * 3 / 4, D3DFMT_R5G6B5));
  return card;
}

// One row of the recovery table. steer and check may be null and are then skipped; the other
// members are compared after the last frame has run.
struct RecoveryCase {
  const char* name;
  std::function<void(FakeBed&)> steer;  // after the start-up device, before the frame
  bool drawn;                           // a Present was reached
  // Read only when drawn is true, so rows without a frame leave it empty.
  std::string presentedBy;              // and by this device
  bool lostAfter;
  bool quit;  // the program was shut down
  // The exact boxes in the order shown; an empty list means that none may appear, and a box shown
  // twice must be listed twice.
  std::vector<std::wstring> boxes;
  std::function<void(FakeBed&)> check;
  // An upper limit, as the loop stops once WM_QUIT is queued. Rows that end the program may
  // therefore give more frames than they use, so that a program that failed to quit would go on
  // and show it by further creations or boxes.
  int frames = 1;  // frames run, as the message loop runs them: none after WM_QUIT
};

// The first device of the test, device1: windowed at the window's client size.
void StartDevice() { ASSERT_EQ(ApplyDeviceSettings(WindowedSettings(0, 0), false), S_OK); }

// Sets both halves of a loss: the program's own flag, which makes the next frame start recovery,
// and the level the fake device reports, which decides the branch. With D3D_OK the frame simply
// goes on, with D3DERR_DEVICENOTRESET it tries a reset. Needs a device to exist.
void Lose(FakeBed& bed, HRESULT level) {
  g_DXState->m_deviceLost = 1;
  bed.maker.Last()->cooperativeLevel = level;
}

// The current settings applied once more with a creation that reports the device
// lost: no device, the settings kept, m_deviceLost set.
void LoseCreation(FakeBed& bed) {
  // Creations take these results in turn, and once the list is used up they succeed. A failed
  // creation uses up no device name, so the next device made is still device2.
  bed.maker.results = {D3DERR_DEVICELOST};
  ASSERT_EQ(ApplyDeviceSettings(GetDeviceSettings(), false), S_OK);
  ASSERT_EQ(g_DXState->m_device, nullptr);
}

void MoveWindowTo(int x, int y) {
  // The zero width and height are ignored because of SWP_NOSIZE; only the position changes.
  SetWindowPos(g_DXState->m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

RECT WindowBounds() {
  RECT bounds = {};
  GetWindowRect(g_DXState->m_hWnd, &bounds);
  return bounds;
}

bool QuitQueued() {
  MSG message;
  // PM_NOREMOVE leaves the message in the queue, so the frame loop can ask before each frame and
  // TakeQuit still finds it afterwards.
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

// Counts attempts, not devices: creations that fail or report the device lost are logged too.
size_t Creations(const CallLog& log) { return log.Matching("CreateDevice(").size(); }

// Each row starts from a fresh bed with device1, is steered into one state, runs its frames and is
// then compared. The log is cleared between the start-up device and steer, so creation counts
// leave out device1 but include creations made by steer itself.
TEST(FrameStep, EveryRecoveryBranch) {
  const RecoveryCase cases[] = {
      {"a device in order draws and presents", nullptr, true, "device1", false, false, {}, nullptr},
      {"lost, then back by itself",
       [](FakeBed& b) { Lose(b, D3D_OK); },
       true,
       "device1",
       false,
       false,
       {},
       nullptr},
      {"lost and not yet restorable: no reset, no frame",
       [](FakeBed& b) { Lose(b, D3DERR_DEVICELOST); },
       false,
       "",
       true,
       false,
       {},
       [](FakeBed& b) { EXPECT_FALSE(Called(b.log, "device1.Reset")); }},
      {"restorable: reset, then the frame",
       [](FakeBed& b) { Lose(b, D3DERR_DEVICENOTRESET); },
       true,
       "device1",
       false,
       false,
       {},
       [](FakeBed& b) { EXPECT_TRUE(Called(b.log, "device1.Reset")); }},
      {"the reset reports the device lost again",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         // The loss flag must survive a reset that reports a new loss, so that a later frame tries
         // again.
         b.maker.Last()->resetResult = D3DERR_DEVICELOST;
       },
       false,
       "",
       true,
       false,
       {},
       nullptr},
      {"the reset callback fails: shown, shut down",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         // Here the device's own Reset succeeds and the program's callback fails, which ends the
         // program instead of leading to a new device.
         b.callbacks.resetResult = E_FAIL;
       },
       false,
       "",
       true,
       true,
       {kResetCallbackText},
       nullptr},
      {"the reset misses media: shown, shut down",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         b.callbacks.resetResult = DX_E_MEDIA_MISSING;
       },
       false,
       "",
       true,
       true,
       {kMediaText},
       nullptr},
      {"the device cannot be reset: a new one draws this frame",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         // An error other than a loss makes the program give up on device1. The replacement is
         // made and presents within the same frame, so one frame is enough.
         b.maker.Last()->resetResult = D3DERR_INVALIDCALL;
       },
       true,
       "device2",
       false,
       false,
       {},
       [](FakeBed& b) { EXPECT_FALSE(Presented(b.log, "device1")); }},
      {"the device cannot be reset nor made again: shut down",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         b.maker.Last()->resetResult = D3DERR_INVALIDCALL;
         b.maker.results = {D3DERR_NOTAVAILABLE};
       },
       false,
       "",
       true,
       true,
       {L"Failed creating the Direct3D device."},
       nullptr},
      {"the desktop went to 16 bits: a device in that format, the step ends",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         // The desktop format is compared before any reset is tried, hence no device1.Reset in the
         // log. The new device is made in this frame, but the loss flag stays set and nothing is
         // drawn until a later frame.
         b.direct3D.adapters[0].desktop.Format = D3DFMT_R5G6B5;
       },
       false,
       "",
       true,
       false,
       {},
       [](FakeBed& b) {
         EXPECT_FALSE(Called(b.log, "device1.Reset"));
         EXPECT_TRUE(Called(b.log, "CreateDevice("));
         EXPECT_EQ(GetDeviceSettings().adapterFormat, D3DFMT_R5G6B5);
       }},
      {"the desktop changed and no device matches: shown once, shut down, nothing applied",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         // This format is in neither of the card's device types, so the search for settings fails
         // before any creation is attempted.
         b.direct3D.adapters[0].desktop.Format = D3DFMT_A2R10G10B10;
       },
       false,
       "",
       true,
       true,
       {kNoDeviceText},
       [](FakeBed& b) { EXPECT_FALSE(Called(b.log, "CreateDevice(")); }},
      {"the desktop changed, its device fails, full screen takes over",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         b.direct3D.adapters[0].desktop.Format = D3DFMT_R5G6B5;
         // Only the first creation fails. The second, for full screen, finds the list used up and
         // succeeds as device2; the first frame does this and the second one draws.
         b.maker.results = {E_FAIL};
       },
       true,
       "device2",
       false,
       false,
       {kCreateText},
       [](FakeBed& b) {
         EXPECT_FALSE(IsWindowedMode());
         EXPECT_EQ(Creations(b.log), 2u) << b.log.Text();
       },
       2},
      {"the desktop changed, its device and full screen fail: shut down",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         b.direct3D.adapters[0].desktop.Format = D3DFMT_R5G6B5;
         // One failure more than the two creations expected: a third attempt would fail as well,
         // but would show in the count and in the boxes.
         b.maker.results = {E_FAIL, E_FAIL, E_FAIL};
       },
       false,
       "",
       true,
       true,
       {kCreateText, kCreateText},
       [](FakeBed& b) {
         // No settings were left to go back to: no empty record is tried.
         EXPECT_EQ(Creations(b.log), 2u) << b.log.Text();
         EXPECT_EQ(g_DXState->m_hWnd, nullptr);
       },
       3},
      {"a lost creation is tried again until a device is made, which then draws",
       [](FakeBed& b) {
         LoseCreation(b);
         // Four creations in all: the one in LoseCreation, two more lost ones in frames 1 and 2,
         // and the successful one in frame 3. Frame 4 then finds device2 in order and draws.
         b.maker.results = {D3DERR_DEVICELOST, D3DERR_DEVICELOST};
       },
       true,
       "device2",
       false,
       false,
       {},
       [](FakeBed& b) { EXPECT_EQ(Creations(b.log), 4u) << b.log.Text(); },
       4},
      {"a lost creation whose next creation fails: shown once, shut down",
       [](FakeBed& b) {
         LoseCreation(b);
         // The spare failures make sure that any retry after the first failed one is counted. The
         // two creations expected are the lost one from LoseCreation and the one in frame 1.
         b.maker.results = {E_FAIL, E_FAIL, E_FAIL, E_FAIL};
       },
       false,
       "",
       true,
       true,
       {kCreateText},
       [](FakeBed& b) {
         EXPECT_EQ(Creations(b.log), 2u) << b.log.Text();
         EXPECT_EQ(g_ExitCode, 6);
       },
       4},
      {"a lost creation is made again clamped to the adapter's monitor",
       [](FakeBed& b) {
         LoseCreation(b);
         // The window is moved after the device is gone, so only the creation inside the frame can
         // bring it back into the work area.
         MoveWindowTo(0, 0);
       },
       false,
       "",
       true,
       false,
       {},
       [](FakeBed&) {
         const RECT bounds = WindowBounds();
         const long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
         // The window ends up centred in the work area, not just pushed to its edge. A window 600
         // wide would have its left side at 100 + (1080 - 600) / 2 = 340.
         EXPECT_EQ(bounds.left, kWork.left + (kWork.right - kWork.left - width) / 2);
         EXPECT_EQ(bounds.top, kWork.top + (kWork.bottom - kWork.top - height) / 2);
         EXPECT_NE(g_DXState->m_device, nullptr);
       }},
      {"a device that cannot be reset is made again where the window is",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         b.maker.Last()->resetResult = D3DERR_INVALIDCALL;
         // The counterpart of the row before: device1 still exists when recovery starts, and a
         // replacement made for it must leave the window at the origin, although that is outside
         // the work area.
         MoveWindowTo(0, 0);
       },
       true,
       "device2",
       false,
       false,
       {},
       [](FakeBed&) {
         EXPECT_EQ(WindowBounds().left, 0);
         EXPECT_EQ(WindowBounds().top, 0);
       }},
      {"the reset fails and the new device's creation reports it lost: recovery goes on",
       [](FakeBed& b) {
         Lose(b, D3DERR_DEVICENOTRESET);
         b.maker.Last()->resetResult = D3DERR_INVALIDCALL;
         // Frame 1 fails the reset and loses the creation, frame 2 makes device2, frame 3 draws
         // with it: two creations over three frames.
         b.maker.results = {D3DERR_DEVICELOST};
       },
       true,
       "device2",
       false,
       false,
       {},
       [](FakeBed& b) { EXPECT_EQ(Creations(b.log), 2u) << b.log.Text(); },
       3},
      {"a resize whose new device's creation reports it lost: the frames recover",
       [](FakeBed& b) {
         ResizeWithoutChecks(g_DXState->m_hWnd, 1000, 700);
         // Set after the resize and before CheckWindowSize, so that the creation which that check
         // leads to is the one that takes the lost result.
         b.maker.results = {D3DERR_DEVICELOST};
         CheckWindowSize();
         ASSERT_EQ(g_DXState->m_device, nullptr);
       },
       true,
       "device2",
       false,
       false,
       {},
       nullptr,
       2},
      {"a switch to full screen whose creation reports the device lost: the frames recover",
       [](FakeBed& b) {
         b.maker.results = {D3DERR_DEVICELOST};
         // The switch reports S_OK although no device came out of it; the frames make the device
         // later and must keep the full screen settings.
         ASSERT_EQ(ToggleFullScreen(), S_OK);
         ASSERT_EQ(g_DXState->m_device, nullptr);
       },
       true,
       "device2",
       false,
       false,
       {},
       [](FakeBed&) { EXPECT_FALSE(IsWindowedMode()); },
       2},
      {"present reports the device lost",
       [](FakeBed& b) { b.maker.Last()->presentResult = D3DERR_DEVICELOST; },
       true,
       "device1",
       true,
       false,
       {},
       nullptr},
      {"present reports an internal driver error",
       [](FakeBed& b) { b.maker.Last()->presentResult = D3DERR_DRIVERINTERNALERROR; },
       true,
       "device1",
       true,
       false,
       {},
       nullptr},
      {"other present failures are ignored",
       [](FakeBed& b) { b.maker.Last()->presentResult = D3DERR_INVALIDCALL; },
       true,
       "device1",
       false,
       false,
       {},
       nullptr},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the bed, so the fake monitors are in place while the bed and its window are
    // set up and outlive them.
    FakeMonitors monitors({{PrimaryMonitor(), kScreen, kWork}});
    FakeBed bed({TwoFormatCard()});
    StartDevice();
    bed.log.Clear();
    ClearShownBoxes();
    if (c.steer) c.steer(bed);

    for (int frame = 0; frame < c.frames && !QuitQueued(); ++frame) ProcessFrame();
    // Accepts a Present by whatever device, so a row that expects no frame also fails if a
    // replacement device presents.
    const bool presented =
        !bed.log.Matching("device").empty() &&
        std::any_of(bed.log.Calls().begin(), bed.log.Calls().end(),
                    [](const std::string& s) { return s.find(".Present()") != std::string::npos; });
    EXPECT_EQ(presented, c.drawn) << bed.log.Text();
    if (c.drawn) {
      EXPECT_TRUE(Presented(bed.log, c.presentedBy)) << bed.log.Text();
    }
    EXPECT_EQ(g_DXState->m_deviceLost != 0, c.lostAfter);
    // Must follow the frame loop, which relies on the quit message staying in the queue.
    EXPECT_EQ(bed.scope.TakeQuit(), c.quit);
    EXPECT_EQ(ShownBoxTexts(), c.boxes);
    if (c.check) c.check(bed);
  }
}

TEST(FrameStep, WithoutADeviceOnlyALostCreationIsTriedAgain) {
  FakeBed bed;
  ASSERT_EQ(ApplyDeviceSettings(WindowedSettings(640, 480), true), S_OK);
  CleanupEnvironment(false);  // settings kept, no device
  bed.log.Clear();

  ProcessFrame();
  // A missing device alone does not start recovery. Without the loss flag the frame makes no
  // Direct3D call at all.
  EXPECT_TRUE(bed.log.Calls().empty()) << bed.log.Text();

  // Creation reported the device lost: the settings are applied again, nothing drawn.
  g_DXState->m_deviceLost = 1;
  ProcessFrame();
  ASSERT_FALSE(bed.log.Matching("CreateDevice(").empty()) << bed.log.Text();
  EXPECT_FALSE(Called(bed.log, "device1.Present"));
}

TEST(FrameStep, SleepsWhileLostOrInactive) {
  FakeBed bed;
  StartDevice();
  const struct {
    const char* name;
    bool lost, active;
    bool sleeps;
  } cases[] = {
      {"active", false, true, false},
      {"inactive: sleeps, then draws", false, false, true},
      {"lost and not restorable", true, true, true},
  };
  // The rows share one device, so each sets the flags and the level anew and clears the log before
  // its frame.
  for (const auto& c : cases) {
    g_DXState->m_active = c.active;
    g_DXState->m_deviceLost = c.lost;
    bed.maker.Last()->cooperativeLevel = c.lost ? D3DERR_DEVICELOST : D3D_OK;
    bed.log.Clear();
    const auto start = std::chrono::steady_clock::now();
    ProcessFrame();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Only the sleeping rows are timed, and only from below, because a busy machine can stretch a
    // frame by any amount.
    if (c.sleeps) {
      EXPECT_GE(ms, 45) << c.name;
    }
    // An inactive program still presents after its sleep; only the loss holds the frame back.
    EXPECT_EQ(Presented(bed.log, "device1"), !c.lost) << c.name;
  }
  g_DXState->m_active = 1;
}

// ---- the joints of a frame ----

// Replies to the three reads of a frame in their order: base, tip, angles.
struct WireReplies {
  WireJoints values = kNeutralWireJoints;
  // Counts reads over the object's whole life. It advances on failed reads too, so the order base,
  // tip, angles holds only while each frame makes all three reads.
  int next = 0;
  std::set<int> failing;  // the reads (0 base, 1 tip, 2 angles) that fail

  HRESULT Reply(VARIANT* out) {
    const int which = next++ % 3;
    if (failing.count(which)) return E_FAIL;
    const float* source = which == 0 ? values.base : which == 1 ? values.tip : values.pose;
    // Six base joints of two values, six platform joints of three, and three angles.
    const ULONG count = which == 0 ? 12 : which == 1 ? 18 : 3;
    SAFEARRAYBOUND bound = {count, 0};
    SAFEARRAY* array = SafeArrayCreate(VT_R4, 1, &bound);
    float* data = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    std::copy(source, source + count, data);
    SafeArrayUnaccessData(array);
    out->vt = VT_ARRAY | VT_R4;
    // The array now belongs to whoever receives the VARIANT, so it is not destroyed here. A
    // failing read returns earlier and leaves the VARIANT untouched.
    out->parray = array;
    return S_OK;
  }
};

// Joins a started device, a model and a fake link whose float reads are answered by m_replies.
// Tests begin without a link and call Connect when they want one.
class FrameJoints : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDevice();
    g_Machine = new MachineStewart(nullptr);  // the joint table without meshes
    m_link.SetFloatsReply([this](VARIANT* out) { return m_replies.Reply(out); });
  }
  void TearDown() override {
    delete g_Machine;
    g_Machine = nullptr;
    // The link points to m_link, so it has to go before the fixture's members are destroyed.
    delete g_Link;
    g_Link = nullptr;
    g_ControllerType = CONTROLLER_TYPE_UNKNOWN;
  }

  // Replaces g_Link without freeing the old one, so a test that connects again must delete it
  // first. The calls are cleared at the end so that later counts hold the frame's reads only.
  void Connect() {
    m_link.SetConnectResult(S_OK);
    g_Link = new CVXCLink(&m_link);
    g_Link->Connect();
    m_link.ClearCalls();
  }

  const ActuatorJoints& Actuator(int i) const { return g_Machine->m_actuators[i]; }

  FakeBed m_bed;
  FakeLink m_link;
  WireReplies m_replies;
};

TEST_F(FrameJoints, TheNeutralPoseWithoutAConnection) {
  const struct {
    const char* name;
    bool link;
    bool connected;
  } cases[] = {{"no link", false, false}, {"a link not connected", true, false}};
  for (const auto& c : cases) {
    if (c.link) g_Link = new CVXCLink(&m_link);
    for (int frame = 0; frame < 2; ++frame) ProcessFrame();
    // F1's platform joint at 358 degrees, height 1, yaw 0.
    EXPECT_NEAR(Actuator(5).tip.x, std::cos(358 * 3.14159265358979 / 180), 1e-6) << c.name;
    EXPECT_NEAR(Actuator(5).tip.z, std::sin(358 * 3.14159265358979 / 180), 1e-6) << c.name;
    EXPECT_EQ(Actuator(5).tip.y, 1.0f) << c.name;
    EXPECT_EQ(g_Machine->m_platformYaw, 0.0f) << c.name;
    // A link that exists but is not connected must not be read at all, just as if there were none.
    EXPECT_EQ(m_link.CallsOf("ReadFloats"), 0) << c.name;
    delete g_Link;
    g_Link = nullptr;
  }
}

TEST_F(FrameJoints, ThreeReadsAFrameFromTheControllerTypesFile) {
  const struct {
    const char* name;
    int32_t type;
    LONG file;
  } cases[] = {{"VXC-B", CONTROLLER_TYPE_VXC_B, 1024},
               {"VXC-A", CONTROLLER_TYPE_VXC_A, 56},
               {"unknown", CONTROLLER_TYPE_UNKNOWN, 56}};
  for (const auto& c : cases) {
    g_ControllerType = c.type;
    Connect();
    for (int frame = 0; frame < 3; ++frame) ProcessFrame();
    std::vector<LinkCall> reads;
    for (const LinkCall& call : m_link.Calls())
      if (call.method == "ReadFloats") reads.push_back(call);
    // Three frames of three reads. The modulo below then checks that every frame repeats the same
    // order.
    ASSERT_EQ(reads.size(), 9u) << c.name;
    for (size_t i = 0; i < reads.size(); ++i) {
      const LONG elements[] = {ELEM_BASE_JOINTS, ELEM_TIP_JOINTS, ELEM_POSE_YAW};
      const LONG counts[] = {12, 18, 3};
      EXPECT_EQ(reads[i].file, c.file) << c.name << ", read " << i;
      EXPECT_EQ(reads[i].element, elements[i % 3]) << c.name << ", read " << i;
      EXPECT_EQ(reads[i].count, counts[i % 3]) << c.name << ", read " << i;
    }
    delete g_Link;
    g_Link = nullptr;
  }
}

TEST_F(FrameJoints, LiveValuesReachTheModel) {
  g_ControllerType = CONTROLLER_TYPE_VXC_B;
  // Gives each value its own number, so a value taken from a wrong index shows up in the checks.
  for (int i = 0; i < 18; ++i) m_replies.values.tip[i] = 0.01f * float(i);
  m_replies.values.tip[2] = 0.25f;  // triple 0's height: F1
  m_replies.values.tip[3] = 0.7f;   // triple 1's x: B0
  m_replies.values.pose[0] = 30;
  // Pairs take two values, so pair 5 starts at index 10. The base and platform arrays number the
  // joints differently: F1 is pair 5 in one and triple 0 in the other.
  m_replies.values.base[10] = -0.3f;  // pair 5's x: F1
  Connect();
  ProcessFrame();

  EXPECT_EQ(Actuator(5).tip.y, 1.25f) << "a height of 0.25 is drawn at 1.25";
  EXPECT_EQ(Actuator(5).tip.x, 0.0f) << "triple 0 is F1's";
  EXPECT_EQ(Actuator(0).tip.x, 0.7f) << "triple 1 is B0's";
  EXPECT_EQ(Actuator(5).base.x, -0.3f);
  EXPECT_EQ(Actuator(5).base.y, 0.0f);
  // 30 degrees are 0.5236 radians, and the sign is reversed on the way into the model.
  EXPECT_NEAR(g_Machine->m_platformYaw, -0.5236f, 1e-4f) << "yaw 30 turns the other way";
}

TEST_F(FrameJoints, ADeviceGoneDuringTheFrameIsNotDrawn) {
  Connect();
  m_link.SetFloatsReply([this](VARIANT* out) {
    // The device goes away during the first read; the two later reads find it gone and only reply.
    // The loss flag is not set, so the frame has no reason to make a new device.
    if (g_DXState->m_device) CleanupEnvironment(false);
    return m_replies.Reply(out);
  });
  m_bed.log.Clear();
  ProcessFrame();
  EXPECT_EQ(m_link.CallsOf("ReadFloats"), 3) << "the frame went on";
  EXPECT_FALSE(Called(m_bed.log, "device1.Present")) << m_bed.log.Text();
  EXPECT_EQ(m_bed.callbacks.creates, 1) << "nothing made again";
}

TEST_F(FrameJoints, AFailedReadKeepsTheValuesLastRead) {
  g_ControllerType = CONTROLLER_TYPE_VXC_B;
  m_replies.values.tip[2] = 0.4f;
  m_replies.values.pose[0] = -45;
  Connect();
  ProcessFrame();
  ASSERT_EQ(Actuator(5).tip.y, 1.4f);

  // The next frame's tip and angle reads fail: the model keeps what was read.
  m_replies.values.tip[2] = 0.9f;
  m_replies.values.pose[0] = 10;
  // The base read still succeeds, so each of the three is shown to be kept or renewed on its own.
  m_replies.failing = {1, 2};
  ProcessFrame();
  EXPECT_EQ(Actuator(5).tip.y, 1.4f);
  EXPECT_NEAR(g_Machine->m_platformYaw, 45 * 0.017453292f, 1e-6f);
  m_replies.failing = {2};
  ProcessFrame();
  // 0.9 was already waiting during the failed read; it reaches the model only now, as 1 + 0.9.
  EXPECT_EQ(Actuator(5).tip.y, 1.9f) << "the tip read works again";
  EXPECT_NEAR(g_Machine->m_platformYaw, 45 * 0.017453292f, 1e-6f) << "the angles are kept";

  // A new connection whose reads fail from the start shows the neutral pose, not the
  // previous connection's values.
  delete g_Link;
  g_Link = nullptr;
  // A frame without a link makes no reads, so the reply order is still at its start for the new
  // connection.
  ProcessFrame();
  m_replies.failing = {0, 1, 2};
  Connect();
  ProcessFrame();
  EXPECT_EQ(Actuator(5).tip.y, 1.0f);
}

}  // namespace
