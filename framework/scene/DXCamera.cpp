// The first-person camera: message handling, the frame's movement and the view.
#include "DXCamera.h"

#include <climits>

#include "CameraMath.h"
#include "PlatformSeams.h"

namespace {

// The up direction of the views SetView builds. Advance passes the turned camera's own up axis
// instead, which stays perpendicular to the view even when it looks straight down.
const D3DXVECTOR3 kWorldUp(0.0f, 1.0f, 0.0f);

CameraVector ToCamera(const D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }
D3DXVECTOR3 ToD3DX(const CameraVector& v) { return D3DXVECTOR3(v.x, v.y, v.z); }
// Both matrices are row-major, so the sixteen floats are taken over in order without a transpose.
D3DXMATRIX ToD3DX(const CameraMatrix& m) { return D3DXMATRIX(&m.m[0][0]); }

struct CameraKeyEntry {
  UINT virtualKey;
  CameraKey key;
};
// Letters stand as capitals because their virtual-key codes equal the capital ASCII codes. Keys
// with the same CameraKey share one held flag.
const CameraKeyEntry kCameraKeys[] = {
    {'A', CAM_LEFT},      {VK_LEFT, CAM_LEFT},       {VK_NUMPAD4, CAM_LEFT},
    {'D', CAM_RIGHT},     {VK_RIGHT, CAM_RIGHT},     {VK_NUMPAD6, CAM_RIGHT},
    {'W', CAM_FORWARD},   {VK_UP, CAM_FORWARD},      {VK_NUMPAD8, CAM_FORWARD},
    {'S', CAM_BACKWARD},  {VK_DOWN, CAM_BACKWARD},   {VK_NUMPAD2, CAM_BACKWARD},
    {'E', CAM_UP},        {VK_PRIOR, CAM_UP},        {VK_NUMPAD9, CAM_UP},
    {'Q', CAM_DOWN},      {VK_NEXT, CAM_DOWN},       {VK_NUMPAD3, CAM_DOWN},
    {VK_HOME, CAM_RESET}, {VK_CONTROL, CAM_CONTROL},
};

}  // namespace

// After the constants above: its construction uses them.
DXCamera g_Camera;

// The initial drag area spans the whole int range, so presses start drags all over the window
// until SetDragArea narrows it. The initialisers run before the body, where SetView replaces the
// zero yaw and pitch with the view's angles.
DXCamera::DXCamera()
    : m_keyDown(),
      m_keyboardDirection(0.0f, 0.0f, 0.0f),
      m_lastCursor(),
      m_mouseLeftDown(false),
      m_mouseMiddleDown(false),
      m_mouseRightDown(false),
      m_mouseButtons(0),
      m_mouseMovement(0.0f, 0.0f),
      m_framesToSmooth(2.0f),
      m_yaw(0.0f),
      m_pitch(0.0f),
      m_dragArea{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      m_velocity(0.0f, 0.0f, 0.0f),
      m_rotationVelocity(0.0f, 0.0f),
      m_rotationScale(0.01f),
      m_moveScale(5.0f),
      m_clipToBox(false),
      m_boxMin(-1.0f, -1.0f, -1.0f),
      m_boxMax(1.0f, 1.0f, 1.0f),
      m_rotateButtons(CAM_BUTTON_LEFT | CAM_BUTTON_MIDDLE | CAM_BUTTON_RIGHT),
      m_rotateWithoutButton(false) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 lookAt(0.0f, 0.0f, 1.0f);
  DXCamera::SetView(&eye, &lookAt);
  DXCamera::SetProjection(0.7853982f, 1.0f, 1.0f, 100.0f);
  // Without a first reading, the first Advance would take the cursor's whole distance from the
  // screen origin as movement.
  g_getCursorPos(&m_lastCursor);
}

CameraKey DXCamera::MapKey(UINT virtualKey) {
  for (const CameraKeyEntry& entry : kCameraKeys) {
    if (entry.virtualKey == virtualKey) return entry.key;
  }
  return CAM_UNKNOWN;
}

LRESULT DXCamera::HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: {
      const CameraKey key = MapKey(static_cast<UINT>(wParam));
      // CAM_UNKNOWN is 255 and would index far past the eight flags.
      if (key != CAM_UNKNOWN) m_keyDown[key] = true;
      return 0;
    }
    case WM_KEYUP: {
      const CameraKey key = MapKey(static_cast<UINT>(wParam));
      if (key < CAM_MAX_KEYS) m_keyDown[key] = false;
      return 0;
    }
    // In a window class that reports double clicks, the second press arrives as a DBLCLK message
    // in place of the DOWN; handling both alike lets a quick second press start a drag too.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
      // The halves are signed: 0xFFFF means -1, not 65535. Coordinates go negative left of or
      // above the client area, which a captured mouse can reach.
      const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // PtInRect leaves out the right and bottom edges. A press outside the area sets no held flag
      // but still takes the capture below.
      if (PtInRect(&m_dragArea, point)) {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
          m_mouseLeftDown = true;
          m_mouseButtons |= CAM_BUTTON_LEFT;
        } else if (message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK) {
          m_mouseMiddleDown = true;
          m_mouseButtons |= CAM_BUTTON_MIDDLE;
        } else {
          m_mouseRightDown = true;
          m_mouseButtons |= CAM_BUTTON_RIGHT;
        }
      }
      // Every press holds the mouse and measures afresh, so a drag starts without a jump.
      g_setCapture(hWnd);
      g_getCursorPos(&m_lastCursor);
      return 1;
    }
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      if (message == WM_LBUTTONUP) {
        m_mouseLeftDown = false;
        m_mouseButtons &= ~CAM_BUTTON_LEFT;
      } else if (message == WM_MBUTTONUP) {
        m_mouseMiddleDown = false;
        m_mouseButtons &= ~CAM_BUTTON_MIDDLE;
      } else {
        m_mouseRightDown = false;
        m_mouseButtons &= ~CAM_BUTTON_RIGHT;
      }
      // The capture lasts until the last held button is up, so letting go of one button does not
      // cut short a drag with another.
      if (!m_mouseLeftDown && !m_mouseMiddleDown && !m_mouseRightDown) g_releaseCapture();
      return 0;
    case WM_MOUSEWHEEL: {
      // The look-at point stays; the next Advance puts it one unit ahead of the eye.
      const float amount = static_cast<short>(HIWORD(wParam));
      // m_lookAt stays fixed between frames, so notches shrink: from one unit away the first moves
      // 0.6, a second before the next Advance 0.6 of the remaining 0.4, or 0.24.
      m_eye = ToD3DX(WheelMove(ToCamera(m_eye), ToCamera(m_lookAt), amount));
      if (m_clipToBox) ConstrainToBox(&m_eye);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. When this window captures again, as on a
      // second button press, the drag must go on.
      if (reinterpret_cast<HWND>(lParam) != hWnd) EndDrag();
      return 0;
    case WM_KILLFOCUS:
      // Key-ups and button-ups now go to another window: nothing stays held.
      for (bool& down : m_keyDown) down = false;
      EndDrag();
      return 0;
    default: return 0;
  }
}

void DXCamera::EndDrag() {
  // The mask is emptied before the capture is released, so if the release brings WM_CAPTURECHANGED
  // back here, the nested call finds no button and returns.
  if (!(m_mouseButtons & (CAM_BUTTON_LEFT | CAM_BUTTON_MIDDLE | CAM_BUTTON_RIGHT))) return;
  m_mouseButtons &= ~(CAM_BUTTON_LEFT | CAM_BUTTON_MIDDLE | CAM_BUTTON_RIGHT);
  m_mouseLeftDown = m_mouseMiddleDown = m_mouseRightDown = false;
  g_releaseCapture();
}

void DXCamera::Advance(float elapsedSeconds) {
  // The reset comes first, so this frame's turn and step already start from the default view.
  // While Home is held it repeats every frame.
  if (m_keyDown[CAM_RESET]) ResetView();

  UpdateKeyboardDirection();
  UpdateMouseMovement();
  // Needs the direction and the mouse movement of the two calls before it; otherwise the step and
  // turn would lag a frame behind the input.
  UpdateVelocity();
  const D3DXVECTOR3 step = m_velocity * elapsedSeconds;

  // Turn: per frame, not per second.
  if ((m_mouseButtons & m_rotateButtons) != 0 || m_rotateWithoutButton) {
    m_yaw += m_rotationVelocity.x;
    // Screen y grows downwards and positive pitch looks down, so pulling the mouse down looks
    // down. Clamping the stored pitch drops the excess, so turning back from the limit responds at
    // once.
    m_pitch = ClampPitch(m_pitch + m_rotationVelocity.y);
  }

  // Move along the camera's own axes: forward while looking down descends.
  const CameraAxes axes = CameraAxesFor(m_yaw, m_pitch);
  m_eye += ToD3DX(CameraStepInWorld(axes, ToCamera(step)));
  // Clip before the look-at point is derived, so that it stays one unit ahead of the eye's final
  // position.
  if (m_clipToBox) ConstrainToBox(&m_eye);
  m_lookAt = m_eye + ToD3DX(axes.ahead);
  m_view = ToD3DX(LookAtView(ToCamera(m_eye), ToCamera(m_lookAt), axes.up));
}

void DXCamera::UpdateKeyboardDirection() {
  // Rebuilt from zero each frame; opposite keys held together cancel out.
  m_keyboardDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  if (m_keyDown[CAM_FORWARD]) m_keyboardDirection.z += 1.0f;
  if (m_keyDown[CAM_BACKWARD]) m_keyboardDirection.z -= 1.0f;
  if (m_keyDown[CAM_UP]) m_keyboardDirection.y += 1.0f;
  if (m_keyDown[CAM_DOWN]) m_keyboardDirection.y -= 1.0f;
  if (m_keyDown[CAM_RIGHT]) m_keyboardDirection.x += 1.0f;
  if (m_keyDown[CAM_LEFT]) m_keyboardDirection.x -= 1.0f;
}

void DXCamera::UpdateMouseMovement() {
  // Measured every frame, with or without a button; no cursor reading, no movement.
  POINT cursor = m_lastCursor;
  g_getCursorPos(&cursor);
  const D3DXVECTOR2 raw(static_cast<float>(cursor.x - m_lastCursor.x),
                        static_cast<float>(cursor.y - m_lastCursor.y));
  // Stored even when no button turns the view, so a later drag does not pick up movement made
  // before it.
  m_lastCursor = cursor;

  // With 2 frames the share is 0.5: a single 10-pixel move counts as 5, then 2.5, then 1.25
  // pixels. The parts add up to the full 10, so smoothing delays the turn without shortening it.
  // The frame count must not be zero.
  const float share = 1.0f / m_framesToSmooth;
  m_mouseMovement = raw * share + m_mouseMovement * (1.0f - share);
  m_rotationVelocity = m_mouseMovement * m_rotationScale;
}

void DXCamera::UpdateVelocity() {
  m_rotationVelocity = m_mouseMovement * m_rotationScale;
  m_velocity = ToD3DX(CameraVelocity(ToCamera(m_keyboardDirection), m_moveScale));
}

void DXCamera::ConstrainToBox(D3DXVECTOR3* point) const {
  *point = ToD3DX(ClampToBox(ToCamera(*point), ToCamera(m_boxMin), ToCamera(m_boxMax)));
}

void DXCamera::ResetView() { SetView(&m_defaultEye, &m_defaultLookAt); }

void DXCamera::SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt) {
  if (!eye || !lookAt) return;
  // Copies first: ResetView hands in the defaults themselves.
  const D3DXVECTOR3 newEye = *eye;
  const D3DXVECTOR3 newLookAt = *lookAt;
  m_eye = m_defaultEye = newEye;
  m_lookAt = m_defaultLookAt = newLookAt;
  m_view = ToD3DX(LookAtView(ToCamera(newEye), ToCamera(newLookAt), ToCamera(kWorldUp)));
  // Advance goes on from the view's angles, so the view does not jump.
  CameraAnglesOfView(ToCamera(newEye), ToCamera(newLookAt), &m_yaw, &m_pitch);
}

void DXCamera::SetProjection(float fov, float aspect, float nearPlane, float farPlane) {
  m_fov = fov;
  m_aspect = aspect;
  m_nearPlane = nearPlane;
  m_farPlane = farPlane;
  D3DXMatrixPerspectiveFovLH(&m_projection, fov, aspect, nearPlane, farPlane);
}

void DXCamera::SetDragArea(const RECT* area) {
  // A null area leaves the current rectangle in force.
  if (area) m_dragArea = *area;
}

void DXCamera::SetClipBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum) {
  // Clipping starts even when both corners are null; the box is then the one already stored, at
  // first -1 to 1 on each axis.
  m_clipToBox = true;
  if (minimum) m_boxMin = *minimum;
  if (maximum) m_boxMax = *maximum;
}

void DXCamera::SetSpeeds(float rotationScale, float moveScale) {
  m_rotationScale = rotationScale;
  m_moveScale = moveScale;
}

void DXCamera::SetRotationButtons(UINT mask, bool rotateWithoutButton) {
  // A zero mask stops turning by drag; the view then turns only if rotateWithoutButton is set.
  m_rotateButtons = mask;
  m_rotateWithoutButton = rotateWithoutButton;
}
