// VXCLink.dll: our in-process COM server for the programs' link to a controller.
// The factory (IVXCLinkFactory) makes one link object (IVXCLink) per controller
// address; both are free-threaded (ThreadingModel "Both"): any thread may call any
// object at once, with or without COM initialised. Each link serialises its
// exchanges with its own lock; no call blocks longer than LINK_CALL_BUDGET_MS.
// The transport is LinkChannel over the wire format of LinkProtocol.h (common/LinkProtocol.md).
#include <winsock2.h>
#include <windows.h>
#include <oaidl.h>
#include <olectl.h>
#include <initguid.h>  // defines the identifiers of VXCLinkServer.h here

#include "VXCLinkServer.h"
#include "WinHandles.h"

#include "FairTimedLock.h"
#include "LinkChannel.h"
#include "LinkProtocol.h"

#include <atomic>
#include <new>
#include <string>
#include <vector>

namespace {

// Set when the DLL is loaded. DllRegisterServer needs it to find the path of this DLL; a null
// handle would give the path of the running program instead.
HMODULE g_module = nullptr;
std::atomic<long> g_objects{0};  // live objects, for DllCanUnloadNow
// Raised and lowered by LockServer, to keep the DLL loaded while no object exists.
std::atomic<long> g_serverLocks{0};

const HRESULT kNotConnected = HRESULT_FROM_WIN32(ERROR_NOT_CONNECTED);
const HRESULT kTimedOut = HRESULT_FROM_WIN32(ERROR_TIMEOUT);

// Turns the status in a controller's reply into the result of the call. Such a reply proves that
// the controller is there, so Call leaves the link connected whatever comes out here; a status not
// listed becomes E_FAIL.
HRESULT StatusResult(uint16_t status) {
  switch (status) {
    case LINK_STATUS_OK: return S_OK;
    case LINK_STATUS_BAD_FILE:
    case LINK_STATUS_BAD_ELEMENT: return DISP_E_BADINDEX;
    case LINK_STATUS_READ_ONLY: return E_ACCESSDENIED;
    default: return E_FAIL;
  }
}

// The four IDispatch methods of a dual interface whose type information we don't ship.
#define TAVRO_NO_TYPE_INFO                                                                        \
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {                              \
    if (!count) return E_POINTER;                                                                 \
    *count = 0;                                                                                   \
    return S_OK;                                                                                  \
  }                                                                                               \
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {                  \
    if (info) *info = nullptr;                                                                    \
    return E_NOTIMPL;                                                                             \
  }                                                                                               \
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {      \
    return E_NOTIMPL;                                                                             \
  }                                                                                               \
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, \
                                   UINT*) override {                                              \
    return E_NOTIMPL;                                                                             \
  }

// Reference counting and QueryInterface for an object of one interface `Iface`.
template <class Iface>
class ComObject : public Iface {
 public:
  ComObject() { ++g_objects; }
  // Virtual because Release deletes through this base class: the destructor of Link has to run
  // too, so that its channel closes the socket.
  virtual ~ComObject() { --g_objects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == InterfaceId()) {
      *object = static_cast<Iface*>(this);
    } else if (iid == IID_IDispatch && IsDispatch()) {
      *object = static_cast<Iface*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out carries a reference of its own, which the caller must release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decision rests on the value that the decrement itself returned. Reading m_references
    // again could touch an object that another thread has just deleted.
    const long left = --m_references;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual REFIID InterfaceId() const = 0;
  virtual bool IsDispatch() const { return true; }

 private:
  // A new object starts with its creator's reference. The creator either hands that on, as NewLink
  // does, or releases it after QueryInterface, as the class factory does.
  std::atomic<long> m_references{1};
};

// One link to one controller.
class Link final : public ComObject<IVXCLink> {
 public:
  explicit Link(uint32_t address) : m_address(address) {}

  // Apart from the constructor because it can fail and a constructor has no HRESULT to return. It
  // must succeed before the first exchange.
  HRESULT Open() { return m_channel.Open(m_address); }

  TAVRO_NO_TYPE_INFO

  HRESULT STDMETHODCALLTYPE Connect() override {
    LinkMessage reply;
    // The last argument marks this as the call that may run while the link is not connected; the
    // others are refused until it has gone through.
    return Call(LINK_OP_HELLO, 0, 0, 0, {}, &reply, true);
  }

  HRESULT STDMETHODCALLTYPE Disconnect() override {
    // Sends nothing and takes no lock, so it never waits for an exchange in progress. Reads and
    // writes still queued for the lock find the flag cleared when their turn comes and return
    // kNotConnected.
    m_connected = false;
    return S_OK;
  }

  // Connected after a successful Connect until Disconnect or a failed exchange. A link
  // that has been quiet for LINK_KEEPALIVE_MS asks the controller first.
  HRESULT STDMETHODCALLTYPE IsConnected(LONG, VARIANT_BOOL* connected) override {
    if (!connected) return E_POINTER;
    // With the last reply 300 ms ago the flag is answered at once; after 600 ms the controller is
    // asked first, and this call may then block for up to the call budget. A successful exchange
    // by any other call restarts the quiet time.
    if (m_connected && LinkClockMs() - m_lastReplyMs > LINK_KEEPALIVE_MS) {
      LinkMessage reply;
      // The result is not needed: a failed exchange clears m_connected inside Call, and the flag
      // is read afterwards. If the lock is not had in time, the flag stays as it was.
      Call(LINK_OP_HELLO, 0, 0, 0, {}, &reply, false);
    }
    *connected = m_connected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetAddress(BSTR* address) override {
    if (!address) return E_POINTER;
    const std::string text = FormatLinkAddress(m_address);
    *address = SysAllocString(std::wstring(text.begin(), text.end()).c_str());
    return *address ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE ReadInts(LONG file, LONG element, LONG count,
                                     VARIANT* values) override {
    return ReadArray(file, element, count, VT_I4, values);
  }

  HRESULT STDMETHODCALLTYPE ReadFloats(LONG file, LONG element, LONG count,
                                       VARIANT* values) override {
    return ReadArray(file, element, count, VT_R4, values);
  }

  HRESULT STDMETHODCALLTYPE ReadInt(LONG file, LONG element, LONG* value) override {
    if (!value) return E_POINTER;
    LinkMessage reply;
    HRESULT hr = Call(LINK_OP_READ, file, element, 1, {}, &reply, false);
    // The caller's value is written only on success. The word is taken as signed, so 0xFFFFFFFF
    // becomes -1.
    if (SUCCEEDED(hr)) *value = static_cast<LONG>(reply.words[0]);
    return hr;
  }

  HRESULT STDMETHODCALLTYPE ReadFlag(LONG file, LONG element, LONG, VARIANT_BOOL* flag) override {
    if (!flag) return E_POINTER;
    LinkMessage reply;
    HRESULT hr = Call(LINK_OP_READ, file, element, 1, {}, &reply, false);
    // Any non-zero word counts as set: a 2 from the controller still gives VARIANT_TRUE.
    if (SUCCEEDED(hr)) *flag = reply.words[0] != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE WriteFlag(LONG file, LONG element, VARIANT_BOOL flag) override {
    LinkMessage reply;
    // VARIANT_TRUE is -1, so the flag is reduced to 1 or 0 before it goes on the wire.
    return Call(LINK_OP_WRITE, file, element, 1, {flag != VARIANT_FALSE ? 1u : 0u}, &reply, false);
  }

  HRESULT STDMETHODCALLTYPE WriteInts(LONG file, LONG element, LONG count,
                                      VARIANT values) override {
    return WriteArray(file, element, count, VT_I4, values);
  }

  HRESULT STDMETHODCALLTYPE WriteFloats(LONG file, LONG element, LONG count,
                                        VARIANT values) override {
    return WriteArray(file, element, count, VT_R4, values);
  }

 protected:
  REFIID InterfaceId() const override { return IID_IVXCLink; }

 private:
  // One exchange under the link's lock, within LINK_CALL_BUDGET_MS of the call. A
  // failed exchange ends the connection; an error reply does not.
  HRESULT Call(uint8_t op, LONG file, LONG element, LONG count, std::vector<uint32_t> words,
               LinkMessage* reply, bool connecting) {
    // Taken before the lock, so that waiting and exchanging share one budget: a call that waits
    // 200 of the 250 ms has 50 ms left for its exchange.
    const double deadline = LinkClockMs() + LINK_CALL_BUDGET_MS;
    // A first look without the lock, so that calls on a link that is down return at once and do
    // not join the queue.
    if (!connecting && !m_connected) return kNotConnected;
    // Running out of time here says nothing about the controller, so the link stays connected.
    if (!m_lock.Acquire(deadline, LinkClockMs)) return kTimedOut;
    HRESULT hr = kNotConnected;
    // Looked at again under the lock, because the exchange before this one may have failed, or
    // Disconnect may have been called, while this call waited. The result is then still
    // kNotConnected.
    if (connecting || m_connected) {
      LinkMessage request;
      request.op = op;
      request.file = file;
      request.element = element;
      request.count = count;
      request.words = std::move(words);
      hr = m_channel.Exchange(request, reply, deadline);
      if (SUCCEEDED(hr)) {
        // Stored before m_connected is set, so that IsConnected on another thread does not pair
        // the new connection with an old reply time and ask the controller needlessly.
        m_lastReplyMs = LinkClockMs();
        if (connecting) m_connected = true;
        hr = StatusResult(reply->status);
      } else {
        // A timeout or a socket error ends the connection for all callers: reads and writes return
        // kNotConnected until Connect succeeds again.
        m_connected = false;
      }
    }
    // Nothing releases the lock automatically. A return added between Acquire and this line would
    // leave it held, and each later exchange on this link would time out.
    m_lock.Release();
    return hr;
  }

  HRESULT ReadArray(LONG file, LONG element, LONG count, VARTYPE type, VARIANT* values) {
    if (!values) return E_POINTER;
    // Set and not cleared, since an out parameter may hold anything on entry. Each failure below
    // leaves the caller an empty VARIANT.
    values->vt = VT_EMPTY;
    // Checked before the casts to unsigned types below, where a negative count would become a huge
    // size.
    if (count < 1 || count > LINK_MAX_WORDS) return E_INVALIDARG;
    LinkMessage reply;
    HRESULT hr = Call(LINK_OP_READ, file, element, count, {}, &reply, false);
    if (FAILED(hr)) return hr;
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, static_cast<ULONG>(count));
    if (!array) return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
      SafeArrayDestroy(array);
      return E_OUTOFMEMORY;
    }
    // Serves both element types, as VT_I4 and VT_R4 are 4 bytes wide and floats travel as their
    // bit patterns: 12 floats are 48 bytes.
    memcpy(data, reply.words.data(), 4 * static_cast<size_t>(count));
    SafeArrayUnaccessData(array);
    // The VARIANT gets its type only once the array is filled, and from here on the caller owns
    // the array.
    values->vt = VT_ARRAY | type;
    values->parray = array;
    return S_OK;
  }

  // The caller owns `values`: a one-dimensional array of `count` 4-byte elements of
  // `type`; anything else is refused before anything is sent.
  HRESULT WriteArray(LONG file, LONG element, LONG count, VARTYPE type, const VARIANT& values) {
    if (count < 1 || count > LINK_MAX_WORDS) return E_INVALIDARG;
    SAFEARRAY* array = values.parray;
    // The order matters: the pointer counts as an array only once the type matches, and
    // rgsabound[0] covers the whole array only when there is one dimension. The element size is
    // checked apart from the type, so 8-byte elements labelled VT_R4 are refused.
    if (values.vt != (VT_ARRAY | type) || !array || SafeArrayGetDim(array) != 1 ||
        SafeArrayGetElemsize(array) != 4 ||
        array->rgsabound[0].cElements != static_cast<ULONG>(count)) {
      return E_INVALIDARG;
    }
    // The values are copied out so that the caller's array is unlocked again before the exchange,
    // which may take the whole call budget.
    std::vector<uint32_t> words(static_cast<size_t>(count));
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return E_INVALIDARG;
    memcpy(words.data(), data, 4 * words.size());
    SafeArrayUnaccessData(array);
    LinkMessage reply;
    return Call(LINK_OP_WRITE, file, element, count, std::move(words), &reply, false);
  }

  const uint32_t m_address;  // host order
  FairTimedLock m_lock;      // held for one exchange
  LinkChannel m_channel;     // used under m_lock only
  // Atomic because IsConnected, Disconnect and the first check in Call use it without the lock;
  // the same goes for the reply time below.
  std::atomic<bool> m_connected{false};
  std::atomic<double> m_lastReplyMs{0};
};

class Factory final : public ComObject<IVXCLinkFactory> {
 public:
  TAVRO_NO_TYPE_INFO

  // Link types 0 to 4 are taken (the link does not depend on the model); the address
  // must be a dotted IPv4 unicast address.
  HRESULT STDMETHODCALLTYPE NewLink(LONG linkType, BSTR address, IVXCLink** link) override {
    if (!link) return E_POINTER;
    *link = nullptr;
    if (linkType < 0 || linkType > 4 || !address) return E_INVALIDARG;
    std::string text;
    for (const wchar_t* c = address; *c; ++c) {
      if (*c >= 0x80 || text.size() > 15) return E_INVALIDARG;
      text.push_back(static_cast<char>(*c));
    }
    uint32_t host = 0;
    if (!ParseLinkAddress(text, &host)) return E_INVALIDARG;

    // Comes with one reference, which passes to the caller on success without a further AddRef.
    Link* object = new (std::nothrow) Link(host);
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->Open();
    if (FAILED(hr)) {
      // Drops the only reference, which deletes the object and whatever part of the channel Open
      // had set up.
      object->Release();
      return hr;
    }
    *link = object;
    return S_OK;
  }

 protected:
  REFIID InterfaceId() const override { return IID_IVXCLinkFactory; }
};

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Factory* factory = new (std::nothrow) Factory;
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(iid, object);
    // Gives up the creator's reference. After a successful QueryInterface the caller's remains (2
    // down to 1); after a refused interface the count drops to 0 and the factory is deleted.
    factory->Release();
    return hr;
  }
  // Calls must come in pairs: the DLL can be unloaded only when the count is back at 0.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ++g_serverLocks;
    else
      --g_serverLocks;
    return S_OK;
  }

 protected:
  REFIID InterfaceId() const override { return IID_IClassFactory; }
  // IClassFactory derives straight from IUnknown, so a caller given this pointer as IDispatch
  // would call methods that are not there.
  bool IsDispatch() const override { return false; }
};

// Registering and unregistering both build the key here, so they always mean the same one. The
// identifier in braces takes 39 characters with its terminator and fits the buffer.
std::wstring ClassKey() {
  wchar_t clsid[64] = L"";
  StringFromGUID2(CLSID_VXCLinkFactory, clsid, 64);
  return std::wstring(L"CLSID\\") + clsid;
}

LONG SetValue(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and includes the terminating null: "Both" is stored as 10 bytes. A null
  // name writes the default value of the key.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // Only the process attach is handled, so the calls for each starting and ending thread can be
    // switched off.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_VXCLinkFactory) return CLASS_E_CLASSNOTAVAILABLE;
  ClassFactory* factory = new (std::nothrow) ClassFactory;
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  // The same handover as in CreateInstance. The class factory counts in g_objects, so a program
  // that holds on to it keeps the DLL loaded.
  factory->Release();
  return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // An object still held needs the code of this DLL for its methods, its Release included, so a
  // single one is enough to refuse.
  return g_objects == 0 && g_serverLocks == 0 ? S_OK : S_FALSE;
}

// HKCR\CLSID\{...}: "VXCLink Factory"; InprocServer32: this file, ThreadingModel "Both".
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
  // A length of MAX_PATH means that the path was cut off, and registering it would point COM at a
  // wrong file.
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  UniqueKey classKey, serverKey;
  // From here on each step runs only if the one before succeeded, and the first failure decides
  // the result.
  LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0, nullptr, 0, KEY_WRITE,
                                nullptr, classKey.put(), nullptr);
  if (status == ERROR_SUCCESS) {
    status = SetValue(classKey.get(), nullptr, L"VXCLink Factory");
    if (status == ERROR_SUCCESS) {
      status = RegCreateKeyExW(classKey.get(), L"InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr,
                               serverKey.put(), nullptr);
    }
  }
  if (status == ERROR_SUCCESS) status = SetValue(serverKey.get(), nullptr, path);
  // "Both" lets COM create the factory directly in the caller's apartment, without a proxy. It
  // holds only as long as the objects lock their own state, as Link does.
  if (status == ERROR_SUCCESS) status = SetValue(serverKey.get(), L"ThreadingModel", L"Both");
  return status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // Removes the key with everything below it, including InprocServer32.
  const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str());
  // A key that is already missing counts as success, so unregistering twice does no harm.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
