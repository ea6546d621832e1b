// Test support for driving the editor's main dialog from code under Wine: the
// application object's set-up, recorded message boxes and scripted file dialogs (no
// box or file dialog ever blocks a test), a modal run of a dialog with the test's
// body inside its message loop, the settings in the registry, and a fake link
// server whose links record what the editor and its tasks write.
// All of it runs on the test's (UI) thread, except the fake link's methods, which
// the tasks call from their own threads.
#pragma once

#include "ClassLibrary.h"
#include "DirectInputTask.h"
#include "VXCLinkServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dialog_test {

// ---- message boxes ----------------------------------------------------------------

struct Box {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT type;
};

// Every box the program shows (all go through the message-box seam) since the last
// Clear.
std::vector<Box> Boxes();
void ClearBoxes();
std::vector<std::wstring> BoxTexts();

// ---- file dialogs -----------------------------------------------------------------

struct FileDialogCall {
  bool open;  // open or save dialog
  HWND owner;
  DWORD flags;
  std::wstring defExt, initialFile, filter;  // filter with '|' in place of NULs
};

// The next file dialog ends with OK and this path, or with Cancel when it is empty.
void ScriptFileDialog(const std::wstring& path);
std::vector<FileDialogCall> FileDialogCalls();
void ClearFileDialogCalls();

// ---- settings (HKCU\Software\Corvane, Inc\<program name>\Wyn) ----------------------

void ClearSettings();
void SetSettingString(const wchar_t* name, const std::wstring& value);
void SetSettingInt(const wchar_t* name, DWORD value);
bool GetSettingString(const wchar_t* name, std::wstring* value);
bool GetSettingInt(const wchar_t* name, DWORD* value);

// ---- running a dialog -------------------------------------------------------------

// Runs the dialog modally; body runs inside the modal loop with the dialog's
// window. When body returns and the dialog is still open, it is ended with
// EndDialog(IDCANCEL) (no handler runs). Returns DoModal's result.
INT_PTR RunModal(CDialog& dialog, const std::function<void(HWND)>& body);

// A button click as the dialog gets it from the control.
void Click(HWND dialog, int id);
std::wstring Text(HWND dialog, int id);
bool Shown(HWND dialog, int id);    // the control's own WS_VISIBLE style
bool Enabled(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::wstring& text);
int Selection(HWND dialog, int id);  // CB_GETCURSEL
void Select(HWND dialog, int id, int index);

// ---- fake link server -------------------------------------------------------------

struct Write {
  LONG file, element;
  std::vector<double> values;
  bool floats;
};

class FakeLink : public IVXCLink {
 public:
  // What the link does (set before use; atomics may be changed while a task runs).
  HRESULT connectResult = S_OK;
  std::atomic<bool> ready{true};
  std::atomic<int> flagDelayMs{0};

  std::atomic<bool> connected{false};
  std::atomic<int> connects{0}, disconnects{0}, flagReads{0}, callsInProgress{0};
  std::atomic<LONG> refs{1};

  std::vector<Write> Writes();
  void ClearWrites();

  // IUnknown, IDispatch
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // owned by the test
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // IVXCLink
  HRESULT STDMETHODCALLTYPE Connect() override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;
  HRESULT STDMETHODCALLTYPE IsConnected(LONG reserved, VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE GetAddress(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadInts(LONG, LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadFloats(LONG, LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadInt(LONG, LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadFlag(LONG file, LONG element, LONG reserved, VARIANT_BOOL* flag) override;
  HRESULT STDMETHODCALLTYPE WriteFlag(LONG, LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteInts(LONG file, LONG element, LONG count, VARIANT values) override;
  HRESULT STDMETHODCALLTYPE WriteFloats(LONG file, LONG element, LONG count, VARIANT values) override;

 private:
  void Record(LONG file, LONG element, const VARIANT& values, bool floats);
  std::mutex m_mutex;
  std::vector<Write> m_writes;
};

// The factory the link creation reaches: every NewLink is recorded and hands out
// the next link of `links` (or fails when none is left).
struct NewLinkCall {
  LONG linkType;
  std::wstring address;
};
void InstallFakeLinkServer();
void QueueFakeLink(FakeLink* link);
std::vector<NewLinkCall> NewLinkCalls();
void ClearFakeLinkServer();

// ---- fake game controller --------------------------------------------------------

// A device whose sticks rest at 0. It records whether it was used after its last
// Release and whether `watched` (an event) was signalled when Release came.
class FakeJoystick : public IDirectInputDevice8W {
 public:
  HANDLE watched = nullptr;
  std::atomic<int> polls{0}, states{0}, unacquires{0}, releases{0}, usesAfterRelease{0};
  std::atomic<bool> watchedSignalledAtRelease{false};

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW, LPVOID, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID, LPCDIPROPHEADER) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Acquire() override { return Use(S_OK); }
  HRESULT STDMETHODCALLTYPE Unacquire() override {
    ++unacquires;
    return Use(S_OK);
  }
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override;
  HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEW) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKW, LPVOID, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOW, REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Poll() override {
    ++polls;
    return Use(S_OK);
  }
  HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCWSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCWSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATW, LPCWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERW) override { return E_NOTIMPL; }

 private:
  HRESULT Use(HRESULT result) {
    if (releases > 0) ++usesAfterRelease;
    return result;
  }
};

// Sets up the process once (gtest environment): the class library with the
// editor's application object and its registry key, COM for this thread, the box
// and file-dialog recorders and the fake link server.
void InitProcess(bool initializeCom);

// The text's characters as 8-bit text (the test paths are plain ASCII).
std::string Narrow(const std::wstring& text);

// A fresh folder for the current test's files, in the temporary folder, named
// `prefix` followed by the test's name; returned with a trailing backslash.
std::wstring TestFolder(const wchar_t* prefix);

}  // namespace dialog_test
