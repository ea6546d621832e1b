// Small in-test COM objects standing in for DirectInput, for every test of the game
// controller: FakeJoystick (a device that reports scripted states, fails polls,
// acquisitions and reads when told, and records whether it was used after its
// release), FakeJoyConfig (the preferred-joystick configuration), FakeDirectInput
// (the device enumeration) and FakeDirectInput8Create for the DirectInput creation
// seam. FakeJoystick is thread-safe: the task thread polls it while the test thread
// scripts and reads it. All are owned by the test; Release never deletes.
#pragma once

#include "DirectInputTask.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The commas inside the parameter list's parentheses do not split the macro argument. E_NOTIMPL is
// a failure code, so code that starts to use such a method sees an error.
#define FAKE_NOTIMPL(signature) \
  HRESULT STDMETHODCALLTYPE signature override { return E_NOTIMPL; }

// One SetProperty call, copied by value so that a test can check it after the caller's structure
// has gone.
struct PropertyCall {
  DWORD size, headerSize, obj, how;
  LONG min, max;
};

// The mutex guards only the axes; scripted results and counters are atomics. The plain fields,
// such as objects and properties, have no lock, so set or read them while no other thread is using
// the device.
class FakeJoystick : public IDirectInputDevice8W {
 public:
  // Script.
  void SetAxes(const JoystickAxes& axes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_axes = axes;
  }
  std::atomic<HRESULT> pollResult{DI_OK};
  std::atomic<bool> modelAcquisition{false};  // Poll answers DIERR_NOTACQUIRED until acquired
  std::atomic<HRESULT> stateResult{DI_OK};
  std::atomic<int> inputLostAnswers{0};  // Acquire answers DIERR_INPUTLOST this often; < 0: always
  std::atomic<HRESULT> acquireResult{DI_OK};  // once no DIERR_INPUTLOST is due
  // Acquire sleeps after it has counted itself, so a test can see acquires rise and act while the
  // call is still running.
  std::atomic<DWORD> acquireSleepMs{0};
  std::vector<DIDEVICEOBJECTINSTANCEW> objects;  // what EnumObjects reports
  DWORD failPropertyObj = 0;                     // SetProperty fails for this object id (0: never)
  HRESULT dataFormatResult = DI_OK, cooperativeResult = DI_OK, enumObjectsResult = DI_OK;

  HANDLE watched = nullptr;  // an event whose state Release notes

  // Record.
  std::atomic<int> polls{0}, acquires{0}, stateReads{0}, unacquires{0}, releases{0};
  std::atomic<int> usesAfterRelease{0};  // calls after the reference count reached 0
  std::atomic<bool> watchedSignalledAtRelease{false};
  std::atomic<LONG> refs{1};
  const DIDATAFORMAT* dataFormat = nullptr;
  HWND cooperativeWindow = nullptr;
  DWORD cooperativeFlags = 0;
  bool enumObjectsCalled = false;
  void* enumObjectsContext = nullptr;
  // Starts with all bits set because DIDFT_ALL is 0: a call with that flag can then be told from
  // no call.
  DWORD enumObjectsFlags = ~0u;
  std::vector<PropertyCall> properties;
  // Also true when SetProperty was not called at all, so check it together with properties.
  bool rangeGuidSeen = true;  // every SetProperty asked for DIPROP_RANGE

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDirectInputDevice8W) {
      *object = static_cast<IDirectInputDevice8W*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The zero timeout tests the event without blocking. The wait would consume the signal of an
    // auto-reset event, while a manual-reset one keeps it. A later Release overwrites the note, so
    // the last one counts.
    if (watched) watchedSignalledAtRelease = WaitForSingleObject(watched, 0) == WAIT_OBJECT_0;
    ++releases;
    return --refs;
  }

  // What the program uses.
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID context,
                                        DWORD flags) override {
    enumObjectsCalled = true;
    enumObjectsContext = context;
    enumObjectsFlags = flags;
    // The arguments are stored first, so a test sees them even for a scripted failure.
    if (FAILED(enumObjectsResult)) return enumObjectsResult;
    for (const DIDEVICEOBJECTINSTANCEW& object : objects) {
      if (callback(&object, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    // Compares addresses, since DIPROP_RANGE refers to a small made-up address; comparing the
    // GUIDs by value would read that address and crash.
    if (&property != &DIPROP_RANGE) rangeGuidSeen = false;  // DIPROP_* are pseudo-GUID pointers
    // The header is the first member of DIPROPRANGE, so the cast reaches the limits behind it. The
    // caller must pass a whole DIPROPRANGE, whatever the property.
    const DIPROPRANGE* range = reinterpret_cast<const DIPROPRANGE*>(header);
    properties.push_back({header->dwSize, header->dwHeaderSize, header->dwObj, header->dwHow,
                          range->lMin, range->lMax});
    return header->dwObj == failPropertyObj ? DIERR_INVALIDPARAM : DI_OK;
  }
  // Lost-input answers come before acquireResult. With inputLostAnswers = 2, the first two calls
  // return DIERR_INPUTLOST and count it down to 0; the third returns acquireResult and, if that is
  // a success, marks the device as acquired for Poll.
  HRESULT STDMETHODCALLTYPE Acquire() override {
    Use();
    ++acquires;
    if (DWORD ms = acquireSleepMs) Sleep(ms);
    int lost = inputLostAnswers;
    // "Always" gives up after a long run within one tick, so that an unbounded retry
    // loop fails its test instead of hanging it.
    if (lost < 0) return ++m_lostInARow < kLostRunLimit ? DIERR_INPUTLOST : DI_OK;
    if (lost > 0) {
      --inputLostAnswers;
      return DIERR_INPUTLOST;
    }
    HRESULT hr = acquireResult;
    if (SUCCEEDED(hr)) m_acquired = true;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override {
    Use();
    ++stateReads;
    if (FAILED(stateResult)) return stateResult;
    if (size != sizeof(DIJOYSTATE2)) return DIERR_INVALIDPARAM;
    DIJOYSTATE2* state = static_cast<DIJOYSTATE2*>(data);
    // Held across the copy so that the six axes come from one SetAxes call. Buttons, sliders and
    // the other members are not written and keep what the caller had in them.
    std::lock_guard<std::mutex> lock(m_mutex);
    state->lX = m_axes.lX;
    state->lY = m_axes.lY;
    state->lZ = m_axes.lZ;
    state->lRx = m_axes.lRx;
    state->lRy = m_axes.lRy;
    state->lRz = m_axes.lRz;
    return stateResult;
  }
  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
    // Keeps the pointer, not a copy, so a test can compare it with the address of the expected
    // format.
    dataFormat = format;
    return dataFormatResult;
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    cooperativeWindow = window;
    cooperativeFlags = flags;
    return cooperativeResult;
  }
  HRESULT STDMETHODCALLTYPE Poll() override {
    Use();
    ++polls;
    m_lostInARow = 0;  // a new tick
    if (modelAcquisition && !m_acquired) return DIERR_NOTACQUIRED;
    return pollResult;
  }
  HRESULT STDMETHODCALLTYPE Unacquire() override {
    Use();
    ++unacquires;
    return DI_OK;
  }

  // Not used by the program.
  FAKE_NOTIMPL(GetCapabilities(LPDIDEVCAPS))
  FAKE_NOTIMPL(GetProperty(REFGUID, LPDIPROPHEADER))
  FAKE_NOTIMPL(GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD))
  FAKE_NOTIMPL(SetEventNotification(HANDLE))
  FAKE_NOTIMPL(GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD))
  FAKE_NOTIMPL(GetDeviceInfo(LPDIDEVICEINSTANCEW))
  FAKE_NOTIMPL(RunControlPanel(HWND, DWORD))
  FAKE_NOTIMPL(Initialize(HINSTANCE, DWORD, REFGUID))
  FAKE_NOTIMPL(CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN))
  FAKE_NOTIMPL(EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD))
  FAKE_NOTIMPL(GetEffectInfo(LPDIEFFECTINFOW, REFGUID))
  FAKE_NOTIMPL(GetForceFeedbackState(LPDWORD))
  FAKE_NOTIMPL(SendForceFeedbackCommand(DWORD))
  FAKE_NOTIMPL(EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD))
  FAKE_NOTIMPL(Escape(LPDIEFFESCAPE))
  FAKE_NOTIMPL(SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD))
  FAKE_NOTIMPL(EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD))
  FAKE_NOTIMPL(WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD))
  FAKE_NOTIMPL(BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD))
  FAKE_NOTIMPL(SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD))
  FAKE_NOTIMPL(GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW))

 private:
  // Called first by Acquire, GetDeviceState, Poll and Unacquire. The set-up calls, such as
  // SetProperty, do not count as use.
  void Use() {
    if (refs <= 0) ++usesAfterRelease;
  }

  std::mutex m_mutex;
  JoystickAxes m_axes;
  // Unacquire does not clear this, so modelAcquisition concerns only the time before the first
  // successful Acquire.
  std::atomic<bool> m_acquired{false};
  // With inputLostAnswers below 0, calls 1 to 999 after a Poll return DIERR_INPUTLOST; the 1000th
  // and later ones return DI_OK until the next Poll, without setting m_acquired.
  static constexpr int kLostRunLimit = 1000;
  std::atomic<int> m_lostInARow{0};
};

// Lives inside FakeDirectInput, whose QueryInterface hands it out. Its count starts at 1 and is
// back at 1 once the caller has released what it got, which lets a test find a leaked reference.
class FakeJoyConfig : public IDirectInputJoyConfig8 {
 public:
  bool hasPreferred =
      false;  // else GetConfig answers DIERR_NOMOREITEMS, as with no joystick set up
  GUID preferred = {};
  UINT configId = 99;
  DWORD configSize = 0, configFlags = 0;
  LONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetConfig(UINT id, LPDIJOYCONFIG config, DWORD flags) override {
    configId = id;
    configSize = config->dwSize;
    configFlags = flags;
    if (!hasPreferred) return DIERR_NOMOREITEMS;
    config->guidInstance = preferred;
    return DI_OK;
  }
  FAKE_NOTIMPL(Acquire())
  FAKE_NOTIMPL(Unacquire())
  FAKE_NOTIMPL(SetCooperativeLevel(HWND, DWORD))
  FAKE_NOTIMPL(SendNotify())
  FAKE_NOTIMPL(EnumTypes(LPVOID, LPVOID))
  FAKE_NOTIMPL(GetTypeInfo(LPCWSTR, LPDIJOYTYPEINFO, DWORD))
  FAKE_NOTIMPL(SetTypeInfo(LPCWSTR, LPCDIJOYTYPEINFO, DWORD, LPWSTR))
  FAKE_NOTIMPL(DeleteType(LPCWSTR))
  FAKE_NOTIMPL(SetConfig(UINT, LPCDIJOYCONFIG, DWORD))
  FAKE_NOTIMPL(DeleteConfig(UINT))
  FAKE_NOTIMPL(GetUserValues(LPDIJOYUSERVALUES, DWORD))
  FAKE_NOTIMPL(SetUserValues(LPCDIJOYUSERVALUES, DWORD))
  FAKE_NOTIMPL(AddNewHardware(HWND, REFGUID))
  FAKE_NOTIMPL(OpenTypeKey(LPCWSTR, DWORD, HKEY*))
  FAKE_NOTIMPL(OpenAppStatusKey(HKEY*))
};

// One attached game controller as the enumeration reports it.
struct FakeAttachedDevice {
  GUID instance;
  HRESULT createResult;
  // Not owned. CreateDevice does not touch it when createResult is a failure, so it may be null
  // then.
  FakeJoystick* device;
};

// The attached list serves both the enumeration and CreateDevice, so a GUID passed to the callback
// can be used to create that device. Nothing here is locked.
class FakeDirectInput : public IDirectInput8W {
 public:
  FakeJoyConfig joyConfig;
  HRESULT joyConfigResult = S_OK;  // of QueryInterface for the configuration
  HRESULT enumResult = DI_OK;      // a failure is returned before any callback
  std::vector<FakeAttachedDevice> attached;

  DWORD enumClass = 0, enumFlags = 0;
  bool enumerated = false;
  std::vector<GUID> created;  // every CreateDevice, in order
  LONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IDirectInputJoyConfig8 && SUCCEEDED(joyConfigResult)) {
      *object = static_cast<IDirectInputJoyConfig8*>(&joyConfig);
      joyConfig.AddRef();
      return S_OK;
    }
    *object = nullptr;
    // A scripted failure is returned whatever interface was asked for; otherwise anything but the
    // joystick configuration gives E_NOINTERFACE, IUnknown included.
    return FAILED(joyConfigResult) ? joyConfigResult : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* device,
                                         LPUNKNOWN) override {
    created.push_back(instance);
    *device = nullptr;
    for (const FakeAttachedDevice& d : attached) {
      if (!IsEqualGUID(d.instance, instance)) continue;
      if (FAILED(d.createResult)) return d.createResult;
      // The caller receives its own reference: from a count of 1 this makes 2, and the caller's
      // Release brings it back to 1.
      d.device->AddRef();
      *device = d.device;
      return DI_OK;
    }
    return DIERR_DEVICENOTREG;
  }
  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback,
                                        LPVOID context, DWORD flags) override {
    enumerated = true;
    // The class and flags are only recorded. They do not filter, so a test must attach just the
    // devices the call should report.
    enumClass = deviceClass;
    enumFlags = flags;
    if (FAILED(enumResult)) return enumResult;
    for (const FakeAttachedDevice& d : attached) {
      DIDEVICEINSTANCEW instance = {};
      instance.dwSize = sizeof(instance);
      instance.guidInstance = d.instance;
      instance.dwDevType = DI8DEVTYPE_JOYSTICK;
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  FAKE_NOTIMPL(GetDeviceStatus(REFGUID))
  FAKE_NOTIMPL(RunControlPanel(HWND, DWORD))
  FAKE_NOTIMPL(Initialize(HINSTANCE, DWORD))
  FAKE_NOTIMPL(FindDevice(REFGUID, LPCWSTR, LPGUID))
  FAKE_NOTIMPL(EnumDevicesBySemantics(LPCWSTR, LPDIACTIONFORMATW, LPDIENUMDEVICESBYSEMANTICSCBW,
                                      LPVOID, DWORD))
  FAKE_NOTIMPL(ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSW, DWORD,
                                LPVOID))
};

// g_directInput8Create for the tests: hands out g_fakeDirectInput (or fails).
inline FakeDirectInput* g_fakeDirectInput = nullptr;
// These globals outlive a single test, so a test that changes one must put it back for the next.
// Being inline, they are shared by all source files that include this header.
inline HRESULT g_fakeCreateResult = DI_OK;
inline DWORD g_fakeCreateVersion = 0;
inline bool g_fakeCreateAskedW = false;
// g_fakeDirectInput must be set unless g_fakeCreateResult is a failure, in which case neither it
// nor the caller's pointer is touched. The version and interface are recorded, not checked.
inline HRESULT WINAPI FakeDirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID* object,
                                             LPUNKNOWN) {
  g_fakeCreateVersion = version;
  g_fakeCreateAskedW = IsEqualIID(iid, IID_IDirectInput8W);
  if (FAILED(g_fakeCreateResult)) return g_fakeCreateResult;
  g_fakeDirectInput->AddRef();
  *object = static_cast<IDirectInput8W*>(g_fakeDirectInput);
  return DI_OK;
}

#undef FAKE_NOTIMPL
