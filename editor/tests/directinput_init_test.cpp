// InitDirectInput, JoystickEnumProc and AxisRangeEnumProc: with DirectInput's real
// objects (no game controller attached here) and with in-test fakes that script the
// attached devices, the preferred joystick and the failures.
#include "DirectInputTask.h"
#include "FakeDirectInput.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs InitDirectInput against scripted fakes and compares its result, the boxes shown and the
// calls the fakes received with tables of cases. The call leaves its objects in the globals
// g_directInput and g_joystick, so each table case begins with Fresh, which resets them and
// supplies new fakes, then arranges the fakes and makes the call. The tables cover the choice of
// device, a failure at each step of the set-up and the range given to the axes. One test puts the
// real DirectInput8Create back instead. The window handle is an arbitrary non-null value that is
// only compared.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4711));

// Distinct instance identifiers for the fake devices.
const GUID kGuids[4] = {
    {0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}},
    {0x22222222, 0x2222, 0x2222, {2, 2, 2, 2, 2, 2, 2, 2}},
    {0x33333333, 0x3333, 0x3333, {3, 3, 3, 3, 3, 3, 3, 3}},
    {0x44444444, 0x4444, 0x4444, {4, 4, 4, 4, 4, 4, 4, 4}},
};

int GuidIndex(const GUID& guid) {
  for (int i = 0; i < 4; ++i)
    if (IsEqualGUID(guid, kGuids[i])) return i;
  // No expected list contains -1, so an unknown identifier in CreatedOrder makes the comparison
  // fail.
  return -1;
}

// A fresh set of fakes per case: the DirectInput object and one device per kGuids entry.
struct Fakes {
  FakeDirectInput directInput;
  FakeJoystick devices[4];
};

// Boxes recorded and DirectInput8Create faked for the test's duration.
class InitDirectInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    g_fakeDirectInput = nullptr;
    // The fakes are the test's; only real objects are given back.
    g_directInput = nullptr;
    g_joystick = nullptr;
  }
  // Starts a case: new fakes, nothing shown, no objects.
  void Fresh() {
    // This destroys the previous case's fakes, so the globals that may still point at them are
    // reset below before the next call.
    m_fakes = std::make_unique<Fakes>();
    ClearShownBoxes();
    g_directInput = nullptr;
    g_joystick = nullptr;
    g_fakeDirectInput = &m_fakes->directInput;
    g_fakeCreateResult = DI_OK;
  }
  // Call after Fresh, which replaces the list and the devices. The order of the calls matters: the
  // cases expect devices to be tried in the order they were attached.
  void Attach(int guid, HRESULT createResult = DI_OK) {
    m_fakes->directInput.attached.push_back({kGuids[guid], createResult, &m_fakes->devices[guid]});
  }
  // Turns identifiers into kGuids indexes so that the order can be compared with a case's plain
  // numbers.
  std::vector<int> CreatedOrder() const {
    std::vector<int> order;
    for (const GUID& g : m_fakes->directInput.created) order.push_back(GuidIndex(g));
    return order;
  }

  std::unique_ptr<Fakes> m_fakes;
  BoxRecorder m_boxes;
  // Declared after the fakes and therefore destroyed before them, so the seam is gone by the time
  // they are freed.
  ScopedSeam<DirectInput8CreateFn> m_create{g_directInput8Create, &FakeDirectInput8Create};
};

TEST_F(InitDirectInputTest, RealDirectInputWithoutGameControllerShowsNotFound) {
  // Overrides the fixture's fake for this body only; being a local, it ends before the fixture's
  // own seam does.
  ScopedSeam<DirectInput8CreateFn> real(g_directInput8Create, &DirectInput8Create);
  EXPECT_EQ(E_FAIL, InitDirectInput(nullptr));
  ASSERT_EQ(1u, ShownBoxes().size());
  EXPECT_EQ(nullptr, ShownBoxes()[0].owner);
  EXPECT_EQ(L"Input device not found.", ShownBoxes()[0].text);
  EXPECT_EQ(L"", ShownBoxes()[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), ShownBoxes()[0].type);
  EXPECT_EQ(nullptr, g_joystick);
  // The object stays for the dialog to give back.
  ASSERT_NE(nullptr, g_directInput);
  // TearDown only nulls the pointer, so this real object's reference has to be given back here.
  g_directInput->Release();
}

struct SelectionCase {
  const char* name;
  int preferred;  // index into kGuids; -1: no preferred joystick configured
  std::vector<std::pair<int, HRESULT>> attached;  // guid index, CreateDevice result
  int chosen;                // guid index of the opened device; -1: "Input device not found."
  std::vector<int> created;  // CreateDevice calls, in order
};

// Without a preferred joystick, devices are tried until one can be created: with 0 failing and 1
// working, the calls are {0, 1} and 1 is opened. With a preferred one there is no fallback:
// preferred 0 failing gives the calls {0} and no device, although 1 would work.
TEST_F(InitDirectInputTest, ChoosesTheFirstCreatableOrOnlyThePreferredDevice) {
  const SelectionCase cases[] = {
      {"no game controller", -1, {}, -1, {}},
      {"first of two", -1, {{0, DI_OK}, {1, DI_OK}}, 0, {0}},
      {"first cannot be created", -1, {{0, E_FAIL}, {1, DI_OK}}, 1, {0, 1}},
      {"none can be created", -1, {{0, E_FAIL}, {1, E_FAIL}}, -1, {0, 1}},
      {"preferred among others", 2, {{0, DI_OK}, {1, DI_OK}, {2, DI_OK}, {3, DI_OK}}, 2, {2}},
      {"preferred not attached, another is", 3, {{0, DI_OK}, {1, DI_OK}}, -1, {}},
      {"preferred cannot be created, another can", 0, {{0, E_FAIL}, {1, DI_OK}}, -1, {0}},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    FakeDirectInput& directInput = m_fakes->directInput;
    directInput.joyConfig.hasPreferred = c.preferred >= 0;
    if (c.preferred >= 0) directInput.joyConfig.preferred = kGuids[c.preferred];
    for (const auto& a : c.attached) Attach(a.first, a.second);

    HRESULT hr = InitDirectInput(kWindow);

    EXPECT_EQ(0x0800u, g_fakeCreateVersion);
    EXPECT_TRUE(g_fakeCreateAskedW);
    // Checked before the branch on the outcome: the DirectInput object stays in the global even
    // when no device is found.
    EXPECT_EQ(&directInput, g_directInput);
    EXPECT_EQ(0u, directInput.joyConfig.configId);
    EXPECT_EQ(sizeof(DIJOYCONFIG), directInput.joyConfig.configSize);
    EXPECT_EQ(static_cast<DWORD>(DIJC_GUIDINSTANCE), directInput.joyConfig.configFlags);
    // One reference is the fake's own, so a higher count means InitDirectInput kept the interface.
    EXPECT_EQ(1, directInput.joyConfig.refs) << "configuration interface not released";
    EXPECT_EQ(static_cast<DWORD>(DI8DEVCLASS_GAMECTRL), directInput.enumClass);
    EXPECT_EQ(static_cast<DWORD>(DIEDFL_ATTACHEDONLY), directInput.enumFlags);
    EXPECT_EQ(c.created, CreatedOrder());
    // With no device chosen there is nothing to inspect on a fake joystick, so the case ends after
    // the box check.
    if (c.chosen < 0) {
      EXPECT_EQ(E_FAIL, hr);
      EXPECT_EQ(nullptr, g_joystick);
      ASSERT_EQ(1u, ShownBoxes().size());
      EXPECT_EQ(L"Input device not found.", ShownBoxes()[0].text);
      continue;
    }
    EXPECT_EQ(S_OK, hr);
    EXPECT_TRUE(ShownBoxes().empty());
    FakeJoystick& device = m_fakes->devices[c.chosen];
    // The cast gives the address of the interface part, which is the pointer type the global
    // holds.
    EXPECT_EQ(static_cast<IDirectInputDevice8W*>(&device), g_joystick);
    EXPECT_EQ(&c_dfDIJoystick2, device.dataFormat);
    EXPECT_EQ(kWindow, device.cooperativeWindow);
    // Background access lets input be read while another window has the focus.
    EXPECT_EQ(static_cast<DWORD>(DISCL_EXCLUSIVE | DISCL_BACKGROUND), device.cooperativeFlags);
    EXPECT_EQ(static_cast<DWORD>(DIDFT_ALL), device.enumObjectsFlags);
    // The window travels as the enumeration's context pointer, which DirectInput hands on to the
    // axis callback.
    EXPECT_EQ(static_cast<void*>(kWindow), device.enumObjectsContext);
    EXPECT_EQ(0, device.acquires) << "the set-up does not acquire";
  }
}

// The order is the order of the calls in the set-up. The test below compares stages with >, so a
// new stage must be inserted at its place in the sequence.
enum Stage { kCreate, kJoyConfig, kEnumDevices, kDataFormat, kCooperative, kEnumObjects, kNone };

struct FailureCase {
  const char* name;
  Stage failing;
  HRESULT result;
};

// Each case uses a different error code, so a result from the wrong call cannot pass for the
// expected one.
TEST_F(InitDirectInputTest, AFailingCallEndsTheSetUpSilentlyWithItsResult) {
  const FailureCase cases[] = {
      {"DirectInput8Create", kCreate, DIERR_OLDDIRECTINPUTVERSION},
      {"joystick configuration", kJoyConfig, E_NOINTERFACE},
      {"EnumDevices", kEnumDevices, DIERR_INVALIDPARAM},
      {"SetDataFormat", kDataFormat, DIERR_ACQUIRED},
      {"SetCooperativeLevel", kCooperative, E_HANDLE},
      {"EnumObjects", kEnumObjects, DIERR_NOTINITIALIZED},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    FakeDirectInput& directInput = m_fakes->directInput;
    // One working device is needed, or the cases after EnumDevices would end as "not found" before
    // reaching their step.
    Attach(0);
    FakeJoystick& device = m_fakes->devices[0];
    switch (c.failing) {
      case kCreate: g_fakeCreateResult = c.result; break;
      case kJoyConfig: directInput.joyConfigResult = c.result; break;
      case kEnumDevices: directInput.enumResult = c.result; break;
      case kDataFormat: device.dataFormatResult = c.result; break;
      case kCooperative: device.cooperativeResult = c.result; break;
      case kEnumObjects: device.enumObjectsResult = c.result; break;
      case kNone: break;
    }

    EXPECT_EQ(c.result, InitDirectInput(kWindow));

    // Unlike a missing device, a failing call is reported through the result alone.
    EXPECT_TRUE(ShownBoxes().empty());
    EXPECT_EQ(c.failing > kJoyConfig, directInput.enumerated);
    // The fakes note a call even when it returns a failure. For kDataFormat, the format is
    // therefore set (3 > 2), while the cooperative window is still null (3 > 3 is false).
    EXPECT_EQ(c.failing > kEnumDevices, device.dataFormat != nullptr);
    EXPECT_EQ(c.failing > kDataFormat, device.cooperativeWindow != nullptr);
    EXPECT_EQ(c.failing > kCooperative, device.enumObjectsCalled);
  }
}

// Builds an enumeration entry with just the size and the type; the type also serves as the
// object's id when the range is set.
DIDEVICEOBJECTINSTANCEW Object(DWORD type) {
  DIDEVICEOBJECTINSTANCEW object = {};
  object.dwSize = sizeof(object);
  object.dwType = type;
  return object;
}

struct RangeCase {
  const char* name;
  // 0 can stand for no failure because every axis id has a type bit set.
  DWORD failingObject;          // SetProperty fails for it; 0: none
  std::vector<DWORD> expected;  // objects given the range, in order
};

TEST_F(InitDirectInputTest, EveryAxisGetsTheRangeByIdUntilOneFails) {
  // An id joins the kind in the low byte with the instance number above it: wheel is 0x101 and
  // rzAxis is 0x502. The axis and the button that share instance 0 still differ by their kind.
  const DWORD xAxis = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0);
  const DWORD button = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(0);
  const DWORD wheel = DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(1);
  const DWORD pov = DIDFT_POV | DIDFT_MAKEINSTANCE(0);
  const DWORD rzAxis = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(5);
  const RangeCase cases[] = {
      {"absolute and relative axes, nothing else", 0, {xAxis, wheel, rzAxis}},
      {"a failed setting stops the enumeration", wheel, {xAxis, wheel}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Attach(0);
    FakeJoystick& device = m_fakes->devices[0];
    device.objects = {Object(xAxis), Object(button), Object(wheel), Object(pov), Object(rzAxis)};
    // With wheel failing, xAxis and wheel are recorded and rzAxis is never tried, since the
    // callback stops the enumeration.
    device.failPropertyObj = c.failingObject;

    // Still S_OK in the failing case: a callback that stops early does not make EnumObjects fail,
    // so the joystick remains usable by the caller.
    EXPECT_EQ(S_OK, InitDirectInput(kWindow));

    EXPECT_TRUE(device.rangeGuidSeen);
    std::vector<DWORD> objects;
    for (const PropertyCall& p : device.properties) {
      // The failed attempt is recorded as well, which is why wheel appears in the second case's
      // expected list.
      objects.push_back(p.obj);
      EXPECT_EQ(sizeof(DIPROPRANGE), p.size);
      EXPECT_EQ(sizeof(DIPROPHEADER), p.headerSize);
      // By id means that obj holds the object's type and instance, so it can be compared directly
      // with the constants above.
      EXPECT_EQ(static_cast<DWORD>(DIPH_BYID), p.how);
      EXPECT_EQ(-1000, p.min);
      EXPECT_EQ(1000, p.max);
    }
    EXPECT_EQ(c.expected, objects);
  }
}

}  // namespace
