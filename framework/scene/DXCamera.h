// DXCamera: the first-person camera of the viewer's 3D view, flown with the keyboard,
// turned by a mouse drag, moved along the view with the wheel. UI thread only: the
// window procedure hands it the messages the control panel leaves, the frame step
// advances it. The one instance, g_Camera, is static and never destroyed.
#pragma once

#include <d3dx9.h>
#include <windows.h>

#include "FrameworkGlobals.h"

// The index that DXCamera::MapKey gives a virtual key.
enum CameraKey : unsigned char {
  CAM_LEFT = 0,      // A, Left arrow, numeric-pad 4
  CAM_RIGHT = 1,     // D, Right arrow, numeric-pad 6
  CAM_FORWARD = 2,   // W, Up arrow, numeric-pad 8
  CAM_BACKWARD = 3,  // S, Down arrow, numeric-pad 2
  CAM_UP = 4,        // E, Page Up, numeric-pad 9
  CAM_DOWN = 5,      // Q, Page Down, numeric-pad 3
  CAM_RESET = 6,     // Home
  CAM_CONTROL = 7,   // Ctrl: tracked, moves nothing
  CAM_MAX_KEYS = 8,
  CAM_UNKNOWN = 255,  // every other key
};

// Mouse buttons, as bits of the drag and rotation masks.
enum : UINT { CAM_BUTTON_LEFT = 1, CAM_BUTTON_MIDDLE = 2, CAM_BUTTON_RIGHT = 4 };

class DXCamera {
 public:
  DXCamera();

  // Key and mouse messages of the main window: 1 for a button press, else 0. Losing the
  // focus lets go of every held key and ends a drag.
  virtual LRESULT HandleWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // One frame: keys, mouse and clip box move and turn the eye; the view follows.
  virtual void Advance(float elapsedSeconds);
  // Back to the eye and look-at point of the last SetView.
  virtual void ResetView();
  // Puts the eye at eye looking at lookAt, remembered for ResetView; nothing when
  // either is null.
  virtual void SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt);
  // A left-handed perspective projection; fov is the vertical field of view in radians.
  virtual void SetProjection(float fov, float aspect, float nearPlane, float farPlane);
  // The client rectangle in which a button press starts a drag.
  virtual void SetDragArea(const RECT* area);
  virtual CameraKey MapKey(UINT virtualKey);

  // Keeps the eye inside the box from the next movement on; a null corner stays.
  void SetClipBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum);
  // Radians per pixel of smoothed mouse movement; units per second.
  void SetSpeeds(float rotationScale, float moveScale);
  // The buttons (mask of CAM_BUTTON_*) whose drag turns the view; turning without one.
  void SetRotationButtons(UINT mask, bool rotateWithoutButton);

  const D3DXMATRIX* GetViewMatrix() const { return &m_view; }
  const D3DXMATRIX* GetProjectionMatrix() const { return &m_projection; }
  const D3DXVECTOR3* GetEyePosition() const { return &m_eye; }

 protected:
  // The steps of Advance.
  void UpdateKeyboardDirection();
  void UpdateMouseMovement();
  void UpdateVelocity();
  void ConstrainToBox(D3DXVECTOR3* point) const;

  // Clears the held buttons; ends the mouse capture when a drag was in progress.
  void EndDrag();

  D3DXMATRIX m_view;                // left-handed look-at of eye, look-at point, up
  D3DXMATRIX m_projection;          // left-handed perspective
  bool m_keyDown[CAM_MAX_KEYS];     // held flag per CameraKey
  D3DXVECTOR3 m_keyboardDirection;  // from the held keys, camera space, each -1, 0 or 1
  POINT m_lastCursor;               // screen coordinates at the last measurement
  bool m_mouseLeftDown;             // a drag with that button is in progress
  bool m_mouseMiddleDown;
  bool m_mouseRightDown;
  UINT m_mouseButtons;          // the same three as a mask of CAM_BUTTON_*
  D3DXVECTOR2 m_mouseMovement;  // smoothed cursor movement per frame, pixels
  float m_framesToSmooth;
  D3DXVECTOR3 m_defaultEye;  // of the last SetView, for ResetView
  D3DXVECTOR3 m_defaultLookAt;
  D3DXVECTOR3 m_eye;  // world units
  D3DXVECTOR3 m_lookAt;
  float m_yaw;                     // heading, radians
  float m_pitch;                   // elevation, radians, within +-1.5707964
  RECT m_dragArea;                 // client coordinates
  D3DXVECTOR3 m_velocity;          // camera space, units per second
  D3DXVECTOR2 m_rotationVelocity;  // yaw and pitch change of this frame, radians
  float m_fov;
  float m_aspect;
  float m_nearPlane;
  float m_farPlane;
  float m_rotationScale;  // radians per pixel of smoothed movement
  float m_moveScale;      // units per second
  bool m_clipToBox;
  D3DXVECTOR3 m_boxMin;
  D3DXVECTOR3 m_boxMax;
  UINT m_rotateButtons;  // mask of CAM_BUTTON_*
  bool m_rotateWithoutButton;
};
