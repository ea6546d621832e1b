// DirectInputTask: the editor's worker that drives the platform from a game
// controller, and the DirectInput set-up that opens that controller.
//
// InitDirectInput runs on the dialog's thread and leaves the device in g_joystick;
// the dialog owns g_directInput and g_joystick and gives them back. The task is
// embedded in the main dialog, which sets m_joystick, m_link and m_controllerType
// only while the task is suspended or not yet started; Tick runs on the task's
// thread and is the only user of g_joystickPose.
#pragma once

#include "ControllerTypes.h"
#include "JoystickMotion.h"
#include "Thread.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <dinput.h>
#include <dinputd.h>

#include <cstdint>

class CVXCLink;

// The DirectInput object and the chosen game controller; null when none exists.
extern IDirectInput8W* g_directInput;
extern IDirectInputDevice8W* g_joystick;
// The kept pose: 0 at start, never reset, so each use continues where the last stopped.
extern JoystickPose g_joystickPose;

// Context of JoystickEnumProc: the preferred joystick's configuration, when obtained.
struct JoystickEnumContext {
  DIJOYCONFIG* preferredJoyConfig;
  bool preferredJoyConfigValid;
};

// Opens the first attachable game controller (only the preferred one when the
// joystick configuration names one) into g_joystick and sets it up for `window`.
// 0 on success; shows "Input device not found." and returns E_FAIL when none is
// found; any other failure returns its HRESULT silently. The caller has released
// and cleared g_joystick and g_directInput before.
HRESULT InitDirectInput(HWND window);

// Gives back the device (unacquired, released) and the DirectInput object, and
// clears both pointers; what is not there is skipped. The dialog calls it before
// every InitDirectInput and at its end, while the task is not running.
void ReleaseDirectInput();

BOOL CALLBACK JoystickEnumProc(const DIDEVICEINSTANCEW* instance, void* context);
BOOL CALLBACK AxisRangeEnumProc(const DIDEVICEOBJECTINSTANCEW* object, void* context);

class DirectInputTask : public CTaskThread {
 public:
  DirectInputTask();
  ~DirectInputTask() override;

  // 0, or the failing HRESULT of the state read.
  int32_t Tick() override;

  // m_listeners (CTaskThread): nothing in the editor registers.
  CVXCLink* m_link = nullptr;  // the dialog's link, not owned
  ControllerType m_controllerType = CONTROLLER_TYPE_UNKNOWN;
  IDirectInputDevice8W* m_joystick = nullptr;  // g_joystick, not owned

 private:
  void Reacquire();
};

// A tick whose poll failed retries Acquire while the device answers DIERR_INPUTLOST,
// at most this often and this long; the next tick tries again. The work lock is
// held meanwhile, so this bounds how long a Suspend can wait for the tick.
constexpr int REACQUIRE_MAX_ATTEMPTS = 50;
constexpr int REACQUIRE_MAX_MS = 20;
