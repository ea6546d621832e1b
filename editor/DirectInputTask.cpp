// DirectInputTask and the DirectInput set-up: see DirectInputTask.h.
#include "DirectInputTask.h"

#include "PlatformSeams.h"

#include "VXCLink.h"
#include "WinHandles.h"

#include <chrono>
#include <string>

IDirectInput8W* g_directInput = nullptr;
IDirectInputDevice8W* g_joystick = nullptr;
JoystickPose g_joystickPose;

void ReleaseDirectInput() {
  if (g_joystick) {
    g_joystick->Unacquire();
    g_joystick->Release();
    g_joystick = nullptr;
  }
  if (g_directInput) {
    g_directInput->Release();
    g_directInput = nullptr;
  }
}

HRESULT InitDirectInput(HWND window) {
  HRESULT hr = g_directInput8Create(GetModuleHandleW(nullptr), 0x0800, IID_IDirectInput8W,
                                    reinterpret_cast<void**>(&g_directInput), nullptr);
  if (FAILED(hr)) return hr;

  // The preferred joystick of the joystick configuration, if one is set.
  DIJOYCONFIG preferred = {};
  preferred.dwSize = sizeof(preferred);
  JoystickEnumContext context = {&preferred, false};
  {
    ComPtr<IDirectInputJoyConfig8> joyConfig;
    hr = g_directInput->QueryInterface(IID_IDirectInputJoyConfig8, joyConfig.put_void());
    if (FAILED(hr)) return hr;
    if (SUCCEEDED(joyConfig->GetConfig(0, &preferred, DIJC_GUIDINSTANCE)))
      context.preferredJoyConfigValid = true;
  }

  hr = g_directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, JoystickEnumProc, &context,
                                  DIEDFL_ATTACHEDONLY);
  if (FAILED(hr)) return hr;
  if (!g_joystick) {
    g_messageBox(nullptr, L"Input device not found.", L"", MB_ICONERROR);
    return E_FAIL;
  }

  // States as DIJOYSTATE2, exclusive access also in the background, every axis
  // reporting -1000 to 1000.
  hr = g_joystick->SetDataFormat(&c_dfDIJoystick2);
  if (FAILED(hr)) return hr;
  hr = g_joystick->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
  if (FAILED(hr)) return hr;
  hr = g_joystick->EnumObjects(AxisRangeEnumProc, window, DIDFT_ALL);
  if (FAILED(hr)) return hr;
  return S_OK;
}

BOOL CALLBACK JoystickEnumProc(const DIDEVICEINSTANCEW* instance, void* context) {
  const JoystickEnumContext* enumContext = static_cast<const JoystickEnumContext*>(context);
  // With a preferred joystick configured, no other device is taken, even when the
  // preferred one is not attached.
  if (enumContext->preferredJoyConfigValid &&
      !IsEqualGUID(instance->guidInstance, enumContext->preferredJoyConfig->guidInstance))
    return DIENUM_CONTINUE;
  HRESULT hr = g_directInput->CreateDevice(instance->guidInstance, &g_joystick, nullptr);
  return FAILED(hr) ? DIENUM_CONTINUE : DIENUM_STOP;
}

BOOL CALLBACK AxisRangeEnumProc(const DIDEVICEOBJECTINSTANCEW* object, void* /*context: ignored*/) {
  if (object->dwType & DIDFT_AXIS) {
    DIPROPRANGE range = {};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = STICK_AXIS_MIN;
    range.lMax = STICK_AXIS_MAX;
    if (FAILED(g_joystick->SetProperty(DIPROP_RANGE, &range.diph))) return DIENUM_STOP;
  }
  return DIENUM_CONTINUE;
}

DirectInputTask::DirectInputTask() { CreateOrReport(L"DirectInputTask() - Create() failed."); }

DirectInputTask::~DirectInputTask() { StopForDestruction(); }

int32_t DirectInputTask::Tick() {
  CCVNCriticalSection work(&m_workLock);
  // The dialog hands over both before it starts the task.
  if (!m_link || !m_joystick) return 0;
  const int32_t file = PlatformFile(m_controllerType);

  // A failed poll (also the first one: the set-up does not acquire) means the
  // device must be acquired again; this tick sends nothing.
  if (FAILED(m_joystick->Poll())) {
    Reacquire();
    return 0;
  }
  DIJOYSTATE2 state = {};
  HRESULT hr = m_joystick->GetDeviceState(sizeof(state), &state);
  if (FAILED(hr)) return hr;

  // The kept pose moves only in ticks that send a point.
  VARIANT_BOOL ready = VARIANT_FALSE;
  hr = m_link->Link()->ReadFlag(file, ELEM_SYNC, 0, &ready);
  if (FAILED(hr) || ready == VARIANT_FALSE) return 0;

  JoystickAxes axes;
  axes.lX = state.lX;
  axes.lY = state.lY;
  axes.lZ = state.lZ;
  axes.lRx = state.lRx;
  axes.lRy = state.lRy;
  axes.lRz = state.lRz;
  JoystickStep(g_joystickPose, JoystickTarget(axes));

  // Pose, then the command value; both results are ignored.
  float sent[6];
  JoystickPoseToSend(g_joystickPose, sent);
  m_link->WriteFloats(file, sent);
  const int32_t command = SYNC_NEW_POINT;
  m_link->WriteInts(file, ELEM_SYNC, &command);

  ResetEvent(m_wakeEvent);
  return 0;
}

void DirectInputTask::Reacquire() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(REACQUIRE_MAX_MS);
  for (int attempt = 0; attempt < REACQUIRE_MAX_ATTEMPTS; ++attempt) {
    if (m_joystick->Acquire() != DIERR_INPUTLOST) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
  }
}
