// The first-person camera with a fake cursor and capture and chosen frame times: keys,
// speeds, Home, the pitch limit, the clip box, the wheel, drags and their buttons,
// capture and focus loss, smoothing, and the view that SetView leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <utility>

#include "DXCamera.h"
#include "PlatformSeams.h"

// Every allocation of the program, so a test can see that a frame makes none.
namespace {
// It only grows, so a test takes one reading before the work and compares it with one after,
// instead of expecting zero.
int g_allocations = 0;
}
// Replaces the global operator for the whole program. The default array form forwards to this one,
// so new[] is counted as well; direct malloc calls are not.
void* operator new(size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
  // asks for one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Must stay paired with the malloc above. The sized form below does the same, since compilers from
// C++14 on may call either.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Made-up handles with no window behind them: this file only passes them on and compares them.
const HWND kWindow = reinterpret_cast<HWND>(0x1001);
const HWND kOtherWindow = reinterpret_cast<HWND>(0x2002);

// The screen position that FakeGetCursorPos reports. MoveCursor shifts it, so the camera sees a
// movement only as the difference between two readings.
POINT g_cursor = {400, 300};
int g_captures = 0;
int g_releases = 0;

BOOL WINAPI FakeGetCursorPos(LPPOINT point) {
  *point = g_cursor;
  return TRUE;
}
// Fails the running test if a window other than the one in the message is captured. The null
// result means that no window held the capture before.
HWND WINAPI FakeSetCapture(HWND window) {
  EXPECT_EQ(kWindow, window);
  ++g_captures;
  return nullptr;
}
BOOL WINAPI FakeReleaseCapture() {
  ++g_releases;
  return TRUE;
}

// The camera with its state in view.
class Camera : public DXCamera {
 public:
  using DXCamera::m_keyDown;
  using DXCamera::m_lookAt;
  using DXCamera::m_mouseButtons;
  using DXCamera::m_pitch;
  using DXCamera::m_yaw;

  // Each message of the tests goes through here under kWindow. The handler's result is passed
  // back, because the tests expect 1 for a button press and 0 for keys, wheel and button releases.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return HandleWindowMessage(kWindow, message, wParam, lParam);
  }
  void Down(UINT key) { Send(WM_KEYDOWN, key); }
  void Up(UINT key) { Send(WM_KEYUP, key); }
  // The casts keep the low 16 bits, so x = -1 travels as 0xFFFF and is -1 again only when read as
  // a signed 16-bit value. The drag area test relies on that.
  LRESULT Press(UINT message, int x = 10, int y = 10) {
    return Send(message, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  // The amount sits in the high word of wParam as a signed 16-bit value: -120 is sent as 0xFF88.
  void Wheel(int amount) { Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(amount))); }

  // As the viewer sets it up: clip box, right-button rotation, its speeds and view.
  void AsTheViewer() {
    const D3DXVECTOR3 boxMin(-5.5f, 0.5f, -7.5f), boxMax(5.5f, 4.5f, 7.5f);
    SetClipBox(&boxMin, &boxMax);
    // False means that the view does not turn while no button is held; the smoothing tests pass 0
    // and true to get a camera that turns without one.
    SetRotationButtons(CAM_BUTTON_RIGHT, false);
    // 0.01 radians per pixel of smoothed cursor movement and 2 units per second; the expected
    // numbers in the tests below are worked out from these two.
    SetSpeeds(0.01f, 2.0f);
    // The look-at point is 4 units from the eye toward -z. The yaw therefore starts at pi, and a
    // wheel notch before the first frame is measured against 4 units.
    const D3DXVECTOR3 eye(0.0f, 1.0f, 5.0f), lookAt(0.0f, 1.0f, 1.0f);
    SetView(&eye, &lookAt);
  }

  D3DXVECTOR3 Eye() const { return *GetEyePosition(); }
  // Not normalised: right after SetView it has the full distance to the look-at point, and after a
  // frame its length is one.
  D3DXVECTOR3 Ahead() const { return m_lookAt - Eye(); }
};

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = 1e-5f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << "x";
  EXPECT_NEAR(expected.y, actual.y, tolerance) << "y";
  EXPECT_NEAR(expected.z, actual.z, tolerance) << "z";
}

// Compares entry by entry with a tolerance, as the camera and D3DX may round differently; a
// failure prints its row and column.
void ExpectNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(expected(row, column), actual(row, column), 1e-5f) << row << "," << column;
    }
  }
}

class CameraTest : public testing::Test {
 protected:
  void SetUp() override {
    // The fixture is new for each test but these globals are not, so the cursor and the counters
    // must be put back here.
    g_cursor = {400, 300};
    g_captures = g_releases = 0;
  }

  // Moves the cursor by (dx, dy) screen pixels.
  static void MoveCursor(int dx, int dy) {
    g_cursor.x += dx;
    g_cursor.y += dy;
  }

  // As members of the fixture, the three fakes are in place before a test body builds its camera,
  // so even a cursor reading taken during construction comes from g_cursor.
  ScopedSeam<GetCursorPosFn> m_cursorSeam{g_getCursorPos, &FakeGetCursorPos};
  ScopedSeam<SetCaptureFn> m_captureSeam{g_setCapture, &FakeSetCapture};
  ScopedSeam<ReleaseCaptureFn> m_releaseSeam{g_releaseCapture, &FakeReleaseCapture};
};

TEST_F(CameraTest, MapKeyFollowsTheTable) {
  // Several keys share one index, for example W, Up and pad 8. VK_LCONTROL maps to nothing because
  // key messages carry VK_CONTROL for either Ctrl key.
  const struct {
    const char* name;
    UINT key;
    CameraKey index;
  } cases[] = {
      {"A", 'A', CAM_LEFT},
      {"Left", VK_LEFT, CAM_LEFT},
      {"pad 4", VK_NUMPAD4, CAM_LEFT},
      {"D", 'D', CAM_RIGHT},
      {"Right", VK_RIGHT, CAM_RIGHT},
      {"pad 6", VK_NUMPAD6, CAM_RIGHT},
      {"W", 'W', CAM_FORWARD},
      {"Up", VK_UP, CAM_FORWARD},
      {"pad 8", VK_NUMPAD8, CAM_FORWARD},
      {"S", 'S', CAM_BACKWARD},
      {"Down", VK_DOWN, CAM_BACKWARD},
      {"pad 2", VK_NUMPAD2, CAM_BACKWARD},
      {"E", 'E', CAM_UP},
      {"Page Up", VK_PRIOR, CAM_UP},
      {"pad 9", VK_NUMPAD9, CAM_UP},
      {"Q", 'Q', CAM_DOWN},
      {"Page Down", VK_NEXT, CAM_DOWN},
      {"pad 3", VK_NUMPAD3, CAM_DOWN},
      {"Home", VK_HOME, CAM_RESET},
      {"Ctrl", VK_CONTROL, CAM_CONTROL},
      {"X", 'X', CAM_UNKNOWN},
      {"pad 5", VK_NUMPAD5, CAM_UNKNOWN},
      {"End", VK_END, CAM_UNKNOWN},
      {"Shift", VK_SHIFT, CAM_UNKNOWN},
      {"left Ctrl", VK_LCONTROL, CAM_UNKNOWN},
      {"Escape", VK_ESCAPE, CAM_UNKNOWN},
      {"F1", VK_F1, CAM_UNKNOWN},
  };
  Camera camera;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.index, camera.MapKey(c.key));
  }
}

TEST_F(CameraTest, KeysMoveAtTheViewersSpeedInAnyDirection) {
  // The viewer's camera looks toward -z, so its right is -x. 0.2 s at 2 units/s.
  const float d = 0.4f / std::sqrt(2.0f), t = 0.4f / std::sqrt(3.0f);
  const struct {
    const char* name;
    std::initializer_list<UINT> keys;
    D3DXVECTOR3 moved;
  } cases[] = {
      {"W ahead", {'W'}, {0, 0, -0.4f}},
      {"Up arrow ahead", {VK_UP}, {0, 0, -0.4f}},
      {"S back", {'S'}, {0, 0, 0.4f}},
      {"D right", {'D'}, {-0.4f, 0, 0}},
      {"A left", {'A'}, {0.4f, 0, 0}},
      {"E up", {'E'}, {0, 0.4f, 0}},
      {"Page Down down", {VK_NEXT}, {0, -0.4f, 0}},
      {"W with D diagonally, as fast", {'W', 'D'}, {-d, 0, -d}},
      {"W, D and E, as fast", {'W', 'D', 'E'}, {-t, t, -t}},
      {"W and S cancel", {'W', 'S'}, {0, 0, 0}},
      {"Ctrl moves nothing", {VK_CONTROL}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new camera for each case, so that neither held keys nor the position carry over.
    Camera camera;
    camera.AsTheViewer();
    for (UINT key : c.keys) camera.Down(key);
    camera.Advance(0.2f);
    ExpectNear(D3DXVECTOR3(0, 1, 5) + c.moved, camera.Eye());
    ExpectNear(D3DXVECTOR3(0, 0, -1), camera.Ahead());  // one unit ahead, not turned
  }
}

TEST_F(CameraTest, HoldingWFliesTwoUnitsASecondFrameAfterFrame) {
  Camera camera;
  camera.AsTheViewer();
  camera.Down('W');
  // Each frame covers 0.1 s x 2 = 0.2 units, so ten of them take z from 5 to 3. W is sent once and
  // must stay held across frames.
  for (int frame = 0; frame < 10; ++frame) camera.Advance(0.1f);
  ExpectNear(D3DXVECTOR3(0, 1, 3), camera.Eye());
  camera.Advance(0.0f);  // a frame of no time moves nothing
  ExpectNear(D3DXVECTOR3(0, 1, 3), camera.Eye());
}

TEST_F(CameraTest, MovementFollowsTheFullViewDirection) {
  // Looking 45 degrees down toward +z: forward descends, up tilts forward.
  const float d = 0.4f / std::sqrt(2.0f);
  const struct {
    const char* name;
    UINT key;
    D3DXVECTOR3 moved;
  } cases[] = {
      {"forward descends", 'W', {0, -d, d}},
      {"up leans ahead", 'E', {0, d, d}},
      {"right stays level", 'D', {0.4f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    // Only the speeds are set and no clip box, so nothing but the keys decides where the eye ends.
    camera.SetSpeeds(0.01f, 2.0f);
    const D3DXVECTOR3 eye(0, 3, 0), lookAt(0, 2, 1);
    camera.SetView(&eye, &lookAt);
    camera.Down(c.key);
    camera.Advance(0.2f);
    ExpectNear(eye + c.moved, camera.Eye());
  }
}

TEST_F(CameraTest, SetViewLeavesAnglesThatTheNextFrameKeeps) {
  // SetView must leave a yaw and pitch that agree with its matrix, because a frame rebuilds the
  // direction from the angles. If they disagreed, the view would be right at first and jump on the
  // next Advance. The cases cover different quadrants, where a wrong sign would show.
  const struct {
    const char* name;
    D3DXVECTOR3 eye, lookAt;
  } cases[] = {
      {"the default", {0, 0, 0}, {0, 0, 1}},
      {"the viewer's start", {0, 1, 5}, {0, 1, 1}},
      {"along -x", {0, 0, 0}, {-2, 0, 0}},
      {"down, right and ahead", {0, 2, 0}, {1, 1, 1}},
      {"up and behind to the left", {1, 1, 1}, {0, 3, -1}},
      {"steeply down", {0, 5, 0}, {0.1f, 0, 0.1f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    camera.SetView(&c.eye, &c.lookAt);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMATRIX expected;
    // Worked out apart from the camera with the world's up axis. No case looks exactly along that
    // axis, where this matrix would have no defined right vector.
    D3DXMatrixLookAtLH(&expected, &c.eye, &c.lookAt, &up);
    ExpectNear(expected, *camera.GetViewMatrix());

    // No key is held and the cursor rests, so whatever changes in this frame comes from rebuilding
    // the view.
    camera.Advance(0.1f);
    // A frame puts the look-at point one unit ahead, so the comparison needs the unit direction
    // and not the original distance.
    D3DXVECTOR3 direction = c.lookAt - c.eye;
    D3DXVec3Normalize(&direction, &direction);
    ExpectNear(c.eye, camera.Eye());
    ExpectNear(direction, camera.Ahead());
    ExpectNear(expected, *camera.GetViewMatrix());
  }
}

TEST_F(CameraTest, SetViewIgnoresANullPointer) {
  Camera camera;
  camera.AsTheViewer();
  // Differs from the eye and the look-at point already set, so taking over just the one valid
  // pointer would show in the checks below.
  const D3DXVECTOR3 point(3, 3, 3);
  camera.SetView(nullptr, &point);
  camera.SetView(&point, nullptr);
  ExpectNear(D3DXVECTOR3(0, 1, 5), camera.Eye());
  ExpectNear(D3DXVECTOR3(0, 1, 1), camera.m_lookAt);
}

TEST_F(CameraTest, HomePutsTheViewBackAtTheStartOfEveryFrame) {
  Camera camera;
  camera.AsTheViewer();
  camera.Down('D');
  camera.Press(WM_RBUTTONDOWN);
  MoveCursor(80, -30);
  // Takes the eye and the angles well away from the start, so that the reset has something to
  // undo.
  for (int frame = 0; frame < 5; ++frame) camera.Advance(0.5f);
  // Button and key are let go first: otherwise the drag and D would add to the Home frames and
  // hide the exact start position.
  camera.Send(WM_RBUTTONUP);
  camera.Up('D');

  // Home with W: reset first, then this frame's movement.
  camera.Down(VK_HOME);
  camera.Down('W');
  camera.Advance(0.5f);
  // Back to z = 5, then 0.5 s x 2 units forward gives 4. Without a reset on the second frame, the
  // check after it would find 3.
  ExpectNear(D3DXVECTOR3(0, 1, 4), camera.Eye());
  ExpectNear(D3DXVECTOR3(0, 0, -1), camera.Ahead());
  camera.Advance(0.5f);  // still held: reset again
  ExpectNear(D3DXVECTOR3(0, 1, 4), camera.Eye());

  // A rotation of the same frame is applied after the reset.
  camera.Up('W');
  // Home is still down here, so the eye is at its start again while the drag turns the view.
  camera.Press(WM_RBUTTONDOWN);
  MoveCursor(20, 0);
  camera.Advance(0.1f);
  ExpectNear(D3DXVECTOR3(0, 1, 5), camera.Eye());
  // The start yaw is pi, as the view faces -z; moving the cursor right adds to it.
  EXPECT_GT(camera.m_yaw, 3.1415927f);
  const D3DXVECTOR3 ahead = camera.Ahead();
  EXPECT_NEAR(1.0f, D3DXVec3Length(&ahead), 1e-5f);
}

TEST_F(CameraTest, ThePitchStopsAtStraightUpAndDown) {
  const struct {
    const char* name;
    int dy;
    // Plus and minus pi / 2 as floats. The final check is exact, so the limit has to store this
    // very value and not one close to it.
    float limit;
  } cases[] = {{"dragged down", 5000, 1.5707964f}, {"dragged up", -5000, -1.5707964f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    camera.AsTheViewer();
    camera.Press(WM_RBUTTONDOWN);
    for (int frame = 0; frame < 20; ++frame) {
      // 5000 pixels, halved by the smoothing, at 0.01 radians each are 25 radians in the first
      // frame, far past the limit. Later frames keep pushing against it.
      MoveCursor(0, c.dy);
      camera.Advance(0.02f);
      EXPECT_LE(std::fabs(camera.m_pitch), 1.5707964f);
    }
    EXPECT_EQ(c.limit, camera.m_pitch);
    const D3DXMATRIX& view = *camera.GetViewMatrix();
    // Straight up or down, the view is parallel to the world's up axis, where a look-at
    // calculation loses its right vector; a NaN or an infinity from that would show here.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(view[i])) << i;
    // A positive pitch looks down, so the limit of +pi / 2 gives y = -1.
    EXPECT_NEAR(c.limit > 0 ? -1.0f : 1.0f, camera.Ahead().y, 1e-5f);
  }
}

TEST_F(CameraTest, TheClipBoxHoldsTheEyeForKeysAndTheWheel) {
  const struct {
    const char* name;
    UINT key;   // held for 100 s, or 0 for the wheel
    int wheel;  // per frame, with the view one unit ahead
    D3DXVECTOR3 eye;
  } cases[] = {
      {"W to the far wall", 'W', 0, {0, 1, -7.5f}},
      {"S to the near wall", 'S', 0, {0, 1, 7.5f}},
      {"D to one side", 'D', 0, {-5.5f, 1, 5}},
      {"A to the other", 'A', 0, {5.5f, 1, 5}},
      {"E to the ceiling", 'E', 0, {0, 4.5f, 5}},
      {"Q to the floor", 'Q', 0, {0, 0.5f, 5}},
      {"wheel toward the screen", 0, 120, {0, 1, -7.5f}},
      {"wheel toward the user", 0, -120, {0, 1, 7.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    camera.AsTheViewer();
    if (c.key) {
      camera.Down(c.key);
      // One frame of 200 units overshoots each wall by far, so the eye must be held after the
      // step, however long it is.
      camera.Advance(100.0f);
    } else {
      // A notch moves 0.6 units with the look-at point one unit ahead, so 40 of them could cover
      // 24: more than the 12.5 to the far wall and the 2.5 to the near one.
      for (int frame = 0; frame < 40; ++frame) {
        camera.Advance(0.02f);
        // Sent after the frame, and the eye is read straight away: the wheel moves the eye outside
        // Advance, so it has to apply the box itself.
        camera.Wheel(c.wheel);
        const D3DXVECTOR3 eye = camera.Eye();
        EXPECT_TRUE(eye.z >= -7.5f && eye.z <= 7.5f) << "frame " << frame << ": " << eye.z;
      }
    }
    ExpectNear(c.eye, camera.Eye(), 1e-4f);  // 200 units of flight off by a rounded pi
  }
}

TEST_F(CameraTest, ClipBoxCornersAndTheirOrder) {
  // A null pointer keeps the corner the camera has. With the maximum at (1, 1, 1) and the minimum
  // at (2, 2, 2), the eye ends at the maximum, so that corner has the last word.
  const D3DXVECTOR3 high(2, 2, 2), low(1, 1, 1);
  const struct {
    const char* name;
    const D3DXVECTOR3 *boxMin, *boxMax;
    D3DXVECTOR3 eye;  // after flying forward from the origin for 10 s
  } cases[] = {
      {"both corners kept from construction", nullptr, nullptr, {0, 0, 1}},
      {"only the maximum given", nullptr, &high, {0, 0, 2}},
      {"a minimum above the maximum: the maximum wins", &high, &low, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    // The call turns clipping on even with two null pointers: an untouched camera flies past z =
    // 1, but here it stops there.
    camera.SetClipBox(c.boxMin, c.boxMax);
    camera.Down('W');
    // At the default 5 units per second this is a 50-unit flight, well beyond the corners in the
    // table.
    camera.Advance(10.0f);
    ExpectNear(c.eye, camera.Eye());
  }
}

TEST_F(CameraTest, TheWheelMovesAlongTheViewByItsShareOfTheLookAtDistance) {
  // The move is amount / 120 x 0.6 x the distance to the look-at point. Before a frame that is 0.6
  // x 4 = 2.4, so z = 5 - 2.4 = 2.6; after one, 240 gives 2 x 0.6 x 1 = 1.2, so z = 3.8.
  const struct {
    const char* name;
    bool frameFirst;
    int amount;
    float z;
  } cases[] = {
      {"a notch before the first frame: 0.6 of 4 units", false, 120, 2.6f},
      {"a notch after a frame: 0.6 units", true, 120, 4.4f},
      {"a notch toward the user", true, -120, 5.6f},
      {"half a notch", true, 60, 4.7f},
      {"two notches at once", true, 240, 3.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    camera.AsTheViewer();
    // Zero seconds move nothing, but the frame still brings the look-at point from 4 units to one
    // unit ahead.
    if (c.frameFirst) camera.Advance(0.0f);
    EXPECT_EQ(0, camera.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.amount))));
    ExpectNear(D3DXVECTOR3(0, 1, c.z), camera.Eye());
  }
}

TEST_F(CameraTest, OnlyTheRotationButtonsTurnButEveryPressCaptures) {
  Camera camera;
  camera.AsTheViewer();
  const float startYaw = camera.m_yaw;

  // The left button is no rotation button here, yet its press is handled and captures the mouse,
  // so its release arrives even when the cursor has left the window.
  EXPECT_EQ(1, camera.Press(WM_LBUTTONDOWN));
  EXPECT_EQ(1, g_captures);
  MoveCursor(50, 20);
  camera.Advance(0.02f);
  EXPECT_EQ(startYaw, camera.m_yaw);
  ExpectNear(D3DXVECTOR3(0, 0, -1), camera.Ahead());

  EXPECT_EQ(1, camera.Press(WM_RBUTTONDOWN));
  // The second press captures again although the first still holds the capture; captures and
  // releases are not counted in pairs.
  EXPECT_EQ(2, g_captures);
  MoveCursor(50, 0);
  camera.Advance(0.02f);
  EXPECT_GT(camera.m_yaw, startYaw);

  // The capture is released once every tracked button is up.
  EXPECT_EQ(0, camera.Send(WM_LBUTTONUP));
  EXPECT_EQ(0, g_releases);
  EXPECT_EQ(0, camera.Send(WM_RBUTTONUP));
  EXPECT_EQ(1, g_releases);
  EXPECT_EQ(0u, camera.m_mouseButtons);
}

TEST_F(CameraTest, EachButtonAndDoubleClickStartsItsOwnDrag) {
  // In a window that takes double clicks, Windows sends the DBLCLK message in place of the second
  // DOWN. A camera that handled DOWN alone would miss a drag begun by a quick second press.
  const struct {
    const char* name;
    UINT down, up;
    UINT bit;
  } cases[] = {
      {"left", WM_LBUTTONDOWN, WM_LBUTTONUP, CAM_BUTTON_LEFT},
      {"left double", WM_LBUTTONDBLCLK, WM_LBUTTONUP, CAM_BUTTON_LEFT},
      {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, CAM_BUTTON_MIDDLE},
      {"middle double", WM_MBUTTONDBLCLK, WM_MBUTTONUP, CAM_BUTTON_MIDDLE},
      {"right", WM_RBUTTONDOWN, WM_RBUTTONUP, CAM_BUTTON_RIGHT},
      {"right double", WM_RBUTTONDBLCLK, WM_RBUTTONUP, CAM_BUTTON_RIGHT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;  // turns with every button
    // SetUp runs once per test and not per case, so the counters are cleared here.
    g_captures = g_releases = 0;
    EXPECT_EQ(1, camera.Press(c.down));
    EXPECT_EQ(c.bit, camera.m_mouseButtons);
    MoveCursor(40, 0);
    camera.Advance(0.02f);
    EXPECT_GT(camera.m_yaw, 0.0f);
    EXPECT_EQ(0, camera.Send(c.up));
    EXPECT_EQ(0u, camera.m_mouseButtons);
    EXPECT_EQ(1, g_captures);
    EXPECT_EQ(1, g_releases);
  }
}

TEST_F(CameraTest, APressOutsideTheDragAreaCapturesButDoesNotDrag) {
  Camera camera;
  // As in other Windows rectangles, the left and top edges belong to the area and the right and
  // bottom ones do not: x = 0 drags, x = 100 does not.
  const RECT area = {0, 0, 100, 100};
  camera.SetDragArea(&area);
  const struct {
    const char* name;
    int x, y;
    bool drags;
  } cases[] = {
      {"inside", 50, 50, true},       {"top-left corner", 0, 0, true},
      {"right edge", 100, 50, false}, {"below", 50, 100, false},
      {"left of it", -1, 50, false},  {"far outside", 3000, -2000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_captures = g_releases = 0;
    // One camera serves all the cases, so the release at the end of each must leave no button set
    // for the next.
    EXPECT_EQ(1, camera.Press(WM_RBUTTONDOWN, c.x, c.y));
    EXPECT_EQ(1, g_captures);
    EXPECT_EQ(c.drags ? CAM_BUTTON_RIGHT : 0u, camera.m_mouseButtons);
    camera.Send(WM_RBUTTONUP);
    // A press outside the area sets no button but has captured the mouse, so its release must
    // still give the capture back.
    EXPECT_EQ(1, g_releases);
  }
}

TEST_F(CameraTest, LosingTheCaptureToAnotherWindowStopsTheTurnAtOnce) {
  Camera camera;
  camera.AsTheViewer();
  camera.Press(WM_RBUTTONDOWN);
  MoveCursor(30, 0);
  camera.Advance(0.02f);

  // Our own window taking the capture again changes nothing.
  camera.Send(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(kWindow));
  EXPECT_EQ(CAM_BUTTON_RIGHT, camera.m_mouseButtons);
  EXPECT_EQ(0, g_releases);

  // For this message lParam is the window that gains the capture. A foreign window ends the drag,
  // since the button-up may never arrive here.
  camera.Send(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(kOtherWindow));
  EXPECT_EQ(0u, camera.m_mouseButtons);
  EXPECT_EQ(1, g_releases);
  const float yaw = camera.m_yaw;
  // The smoothed rest of the first movement is still there in this frame; with no button held,
  // neither it nor the new movement may turn the view.
  MoveCursor(30, 0);
  camera.Advance(0.02f);
  EXPECT_EQ(yaw, camera.m_yaw);

  // Without a drag, a capture change releases nothing.
  camera.Send(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(kOtherWindow));
  EXPECT_EQ(1, g_releases);
}

TEST_F(CameraTest, LosingTheFocusLetsGoOfKeysAndEndsTheDrag) {
  Camera camera;
  camera.AsTheViewer();
  camera.Down('W');
  camera.Down(VK_CONTROL);
  // A Home flag left set would put the eye back on each later frame, just as a stuck W would keep
  // it flying.
  camera.Down(VK_HOME);
  camera.Press(WM_RBUTTONDOWN);
  camera.Advance(0.1f);

  EXPECT_EQ(0, camera.Send(WM_KILLFOCUS, reinterpret_cast<WPARAM>(kOtherWindow)));
  EXPECT_EQ(1, g_releases);
  for (bool down : camera.m_keyDown) EXPECT_FALSE(down);
  // Read after the focus loss. With W still set, the one-second frame below would carry the eye 2
  // units further.
  const D3DXVECTOR3 eye = camera.Eye();
  const float yaw = camera.m_yaw;
  MoveCursor(60, 0);
  camera.Advance(1.0f);
  ExpectNear(eye, camera.Eye());
  EXPECT_EQ(yaw, camera.m_yaw);

  // The key-ups that come later, and a second focus loss, change nothing more.
  camera.Up('W');
  camera.Send(WM_RBUTTONUP);
  camera.Send(WM_KILLFOCUS);
  EXPECT_EQ(2, g_releases);  // the button-up's own release; the focus loss adds none
}

TEST_F(CameraTest, KeyFlagsFollowDownAndUpMessages) {
  // There is one flag per camera index, neither a counter nor a state per key. Repeated downs
  // therefore end with a single up, and releasing Up clears W too, as both set CAM_FORWARD.
  const struct {
    const char* name;
    std::initializer_list<std::pair<UINT, UINT>> messages;  // (message, key)
    bool moves;
  } cases[] = {
      {"held", {{WM_KEYDOWN, 'W'}}, true},
      {"released", {{WM_KEYDOWN, 'W'}, {WM_KEYUP, 'W'}}, false},
      {"auto-repeat, one release",
       {{WM_KEYDOWN, 'W'}, {WM_KEYDOWN, 'W'}, {WM_KEYDOWN, 'W'}, {WM_KEYUP, 'W'}},
       false},
      {"another key released", {{WM_KEYDOWN, 'W'}, {WM_KEYUP, 'S'}}, true},
      {"released without a press", {{WM_KEYUP, 'W'}}, false},
      {"an unknown key released", {{WM_KEYDOWN, 'W'}, {WM_KEYUP, 'X'}}, true},
      {"the second key of an index releases the first",
       {{WM_KEYDOWN, 'W'}, {WM_KEYDOWN, VK_UP}, {WM_KEYUP, VK_UP}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Camera camera;
    camera.AsTheViewer();
    for (const auto& m : c.messages) EXPECT_EQ(0, camera.Send(m.first, m.second));
    camera.Advance(0.5f);
    // 0.5 s x 2 units = 1, so a held W ends at z = 4 and a cleared one stays at 5.
    ExpectNear(D3DXVECTOR3(0, 1, c.moves ? 4.0f : 5.0f), camera.Eye());
  }
}

TEST_F(CameraTest, CursorMovementIsSmoothedOverTwoFrames) {
  // A camera that turns without a button: 10 pixels right in one frame turn it by
  // 5, then 2.5, then 1.25 pixels' worth; moving right turns right.
  Camera camera;
  camera.SetRotationButtons(0, true);
  MoveCursor(10, 0);
  // The total yaw after each frame, with smoothed = (previous + measured) / 2: 5, 2.5 and 1.25
  // pixels at the default 0.01 radians add up to 0.05, 0.075 and 0.0875.
  const float expected[] = {0.05f, 0.075f, 0.0875f};
  for (float yaw : expected) {
    camera.Advance(0.5f);  // per frame, whatever the frame's length
    EXPECT_NEAR(yaw, camera.m_yaw, 1e-6f);
  }
  EXPECT_GT(camera.Ahead().x, 0.0f);

  // Moving down looks down.
  MoveCursor(0, 10);
  camera.Advance(0.02f);
  EXPECT_GT(camera.m_pitch, 0.0f);
  EXPECT_LT(camera.Ahead().y, 0.0f);
}

// A failed reading that leaves the point unwritten, so a camera that ignored the result would work
// with whatever the point held.
BOOL WINAPI NoCursor(LPPOINT) { return FALSE; }

TEST_F(CameraTest, AFrameWithoutACursorReadingTurnsByTheSmoothedRestOnly) {
  Camera camera;
  camera.SetRotationButtons(0, true);
  MoveCursor(10, 0);
  camera.Advance(0.02f);
  // Replaces the fixture's fake only after the first frame, which had to measure the 10 pixels and
  // turn by 0.05.
  ScopedSeam<GetCursorPosFn> noCursor(g_getCursorPos, &NoCursor);
  camera.Advance(0.02f);
  EXPECT_NEAR(0.075f, camera.m_yaw, 1e-6f);  // no movement measured, half the rest
}

TEST_F(CameraTest, TheFirstFrameOfADragKeepsHalfTheMovementBeforeThePress) {
  Camera camera;
  camera.AsTheViewer();
  const float startYaw = camera.m_yaw;
  MoveCursor(10, 0);
  camera.Advance(0.02f);  // smoothed: 5 pixels, no button held
  EXPECT_EQ(startYaw, camera.m_yaw);
  MoveCursor(40, 0);  // between the frame and the press: not counted
  camera.Press(WM_RBUTTONDOWN);
  camera.Advance(0.02f);
  // The press takes a new reference position, so this frame measures 0 and halves the 5 left over:
  // 2.5 pixels. Had the 40 been counted, it would be (5 + 40) / 2 = 22.5.
  EXPECT_NEAR(startYaw + 2.5f * 0.01f, camera.m_yaw, 1e-6f);
}

TEST_F(CameraTest, ADefaultCameraFliesFastUnclippedAndTurnsWithAnyButton) {
  Camera camera;
  ExpectNear(D3DXVECTOR3(0, 0, 0), camera.Eye());
  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  ExpectNear(identity, *camera.GetViewMatrix());
  // The default projection: a field of view of pi / 4, aspect ratio 1, near plane 1 and far plane
  // 100.
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.0f, 1.0f, 100.0f);
  ExpectNear(projection, *camera.GetProjectionMatrix());

  camera.Down('W');
  camera.Advance(1.0f);
  // The default speed is 5 units per second; stopping short of z = 5 would mean that a clip box
  // was on.
  ExpectNear(D3DXVECTOR3(0, 0, 5), camera.Eye());

  camera.Press(WM_MBUTTONDOWN, -30000, 30000);  // the drag area is the whole plane
  MoveCursor(20, 0);
  camera.Advance(0.02f);
  EXPECT_GT(camera.m_yaw, 0.0f);

  camera.SetProjection(0.7853982f, 900.0f / 600.0f, 0.1f, 100.0f);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.5f, 0.1f, 100.0f);
  ExpectNear(projection, *camera.GetProjectionMatrix());
}

TEST_F(CameraTest, AFrameAllocatesNothing) {
  Camera camera;
  camera.AsTheViewer();
  camera.Down('W');
  // With W, Home and a drag all active, each frame goes through reset, movement and rotation.
  camera.Down(VK_HOME);
  camera.Press(WM_RBUTTONDOWN);
  // Read after the setup, so allocations made by building the camera or by its messages do not
  // count.
  const int before = g_allocations;
  for (int frame = 0; frame < 100; ++frame) {
    MoveCursor(3, 1);
    camera.Advance(0.016f);
  }
  EXPECT_EQ(before, g_allocations);
}

// Uses no fixture, so the fakes are not installed: the camera object was built at program start,
// before a test could set them. The check holds only while no other test moves g_Camera.
TEST(StaticCamera, ExistsWithTheDefaultsBeforeAnyCall) {
  ExpectNear(D3DXVECTOR3(0, 0, 0), *g_Camera.GetEyePosition());
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ExpectNear(identity, *g_Camera.GetViewMatrix());
}

}  // namespace
