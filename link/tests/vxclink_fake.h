// FakeLink and FakeLinkFactory: small in-test COM objects standing in for the link
// server. FakeLink records every call the programs make (thread-safe: a task thread
// calls it while the test thread reads) and answers as the test scripts it.
#pragma once

#include "VXCLinkServer.h"

#include <functional>
#include <string>
#include <vector>

// Test doubles for the link interfaces, scripted and inspected from the test side. The factory's
// NewLink passes out a FakeLink it was given; calls on that link then append LinkCall records to
// one list and answer from fields the Set methods fill. The call list, the readiness state and the
// write results share one critical section, so a test can change the script or copy the list while
// another thread is calling. Reference counts are kept but free nothing, so the test must keep
// both objects alive while they are in use.
struct LinkCall {
  // Builds a record from the call's arguments alone. The fields below that describe a written
  // array keep their defaults unless RecordWrite fills them.
  LinkCall(std::string m = "", LONG f = 0, LONG e = 0, LONG c = 0) : method(m), file(f), element(e), count(c) {}
  std::string method;  // "ReadFlag", "WriteInts", "WriteFloats", ...
  LONG file;
  LONG element;
  // As passed by the caller, not measured; the length of ints or floats shows how many elements
  // the array really held.
  LONG count;               // the count argument
  VARTYPE type = VT_EMPTY;  // of the VARIANT written
  LONG lowerBound = 0;      // of the written array
  std::vector<LONG> ints;   // every element of a written VT_I4 array
  std::vector<float> floats;
};

class FakeLink : public IVXCLink {
 public:
  FakeLink() { InitializeCriticalSection(&m_lock); }
  virtual ~FakeLink() { DeleteCriticalSection(&m_lock); }

  // Script. ReadFlag reports `ready` while `pointsLeft` is not 0 (negative: no limit);
  // every write of SYNC_NEW_POINT (2) to the sync element uses one point up.
  void SetReady(bool ready, LONG pointsLeft = -1) {
    // Both fields change under one lock, so a concurrent ReadFlag can't pair the new flag with the
    // old point count.
    Locked([&] { m_ready = ready; m_pointsLeft = pointsLeft; });
  }
  void SetReadFlagResult(HRESULT hr) { Locked([&] { m_readFlagResult = hr; }); }
  void SetWriteResult(HRESULT hr) { Locked([&] { m_writeResult = hr; }); }
  void SetConnectResult(HRESULT hr) { m_connectResult = hr; }
  // The HRESULT and the flag are set separately, so a test can script a call that succeeds yet
  // reports VARIANT_FALSE.
  void SetConnected(HRESULT hr, VARIANT_BOOL flag) {
    m_connectedResult = hr;
    m_connectedFlag = flag;
  }
  // Fills the VARIANT that ReadFloats returns, and its HRESULT.
  void SetFloatsReply(std::function<HRESULT(VARIANT*)> reply) { Locked([&] { m_floatsReply = reply; }); }

  // Returns a copy, so the test can walk it while another thread goes on appending to m_calls.
  std::vector<LinkCall> Calls() {
    std::vector<LinkCall> copy;
    Locked([&] { copy = m_calls; });
    return copy;
  }
  size_t CallCount() {
    size_t n = 0;
    Locked([&] { n = m_calls.size(); });
    return n;
  }
  // Starts at 1 for the test's own reference, so a caller that has released all it took brings it
  // back to 1.
  LONG RefCount() { return m_refs; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IVXCLink) {
      *object = static_cast<IVXCLink*>(this);
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_refs); }  // owned by the test

  // IDispatch: not used by the programs.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IVXCLink
  HRESULT STDMETHODCALLTYPE Connect() override {
    Record("Connect", 0, 0, 0);
    return m_connectResult;
  }
  HRESULT STDMETHODCALLTYPE Disconnect() override {
    Record("Disconnect", 0, 0, 0);
    return E_FAIL;  // the result is ignored
  }
  HRESULT STDMETHODCALLTYPE IsConnected(LONG reserved, VARIANT_BOOL* connected) override {
    // The reserved argument is kept in the record's count field, where a test can check it.
    Record("IsConnected", 0, 0, reserved);
    *connected = m_connectedFlag;
    return m_connectedResult;
  }
  HRESULT STDMETHODCALLTYPE GetAddress(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadInts(LONG, LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadFloats(LONG file, LONG element, LONG count, VARIANT* values) override {
    Record("ReadFloats", file, element, count);
    std::function<HRESULT(VARIANT*)> reply;
    // Only the copy is made under the lock. The reply runs outside it, so a slow one doesn't block
    // other threads, and SetFloatsReply may replace the original meanwhile. With no reply scripted
    // the call fails and leaves values untouched.
    Locked([&] { reply = m_floatsReply; });
    return reply ? reply(values) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ReadInt(LONG, LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadFlag(LONG file, LONG element, LONG, VARIANT_BOOL* flag) override {
    HRESULT hr = S_OK;
    // Logging the call and choosing the answer form one locked step. Reading the flag uses up no
    // point; only a write in RecordWrite does.
    Locked([&] {
      m_calls.push_back(LinkCall{"ReadFlag", file, element, 0});
      hr = m_readFlagResult;
      *flag = (m_ready && m_pointsLeft != 0) ? VARIANT_TRUE : VARIANT_FALSE;
    });
    return hr;
  }
  HRESULT STDMETHODCALLTYPE WriteFlag(LONG, LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteInts(LONG file, LONG element, LONG count, VARIANT values) override {
    return RecordWrite("WriteInts", file, element, count, values);
  }
  HRESULT STDMETHODCALLTYPE WriteFloats(LONG file, LONG element, LONG count, VARIANT values) override {
    return RecordWrite("WriteFloats", file, element, count, values);
  }

 private:
  // Runs f with m_lock held. Callers bring results out through captured locals, since f's return
  // value is dropped.
  template <class F>
  void Locked(F f) {
    EnterCriticalSection(&m_lock);
    f();
    LeaveCriticalSection(&m_lock);
  }
  void Record(const char* method, LONG file, LONG element, LONG count) {
    Locked([&] { m_calls.push_back(LinkCall{method, file, element, count}); });
  }
  // Copies the array's contents into the record, so the test can inspect them after the caller has
  // freed its VARIANT. Anything but a one-dimensional array is logged with its type only.
  HRESULT RecordWrite(const char* method, LONG file, LONG element, LONG count, const VARIANT& values) {
    LinkCall call{method, file, element, count};
    call.type = values.vt;
    SAFEARRAY* array = (values.vt & VT_ARRAY) ? values.parray : nullptr;
    if (array && SafeArrayGetDim(array) == 1) {
      // These starting values describe an empty range, so the loop below would run zero times if
      // the bounds were not filled in.
      LONG lower = 0, upper = -1;
      SafeArrayGetLBound(array, 1, &lower);
      SafeArrayGetUBound(array, 1, &upper);
      call.lowerBound = lower;
      void* data = nullptr;
      if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        // The data pointer addresses the first element whatever the lower bound is, so i counts
        // from 0. Bounds 1 to 3 give i = 0, 1, 2, with lowerBound recorded as 1.
        for (LONG i = 0; i <= upper - lower; ++i) {
          if (values.vt == (VT_ARRAY | VT_I4)) call.ints.push_back(static_cast<LONG*>(data)[i]);
          if (values.vt == (VT_ARRAY | VT_R4)) call.floats.push_back(static_cast<float*>(data)[i]);
        }
        SafeArrayUnaccessData(array);
      }
    }
    HRESULT hr = S_OK;
    Locked([&] {
      // Counts down only from a positive value: a negative one must stay unlimited, and 0 must not
      // slip to -1, which would mean unlimited again. After SetReady(true, 2), two such writes
      // bring it to 0 and ReadFlag then answers false. The point is used up even when
      // m_writeResult is a failure.
      if (values.vt == (VT_ARRAY | VT_I4) && !call.ints.empty() && call.ints[0] == 2 && element == 6 &&
          m_pointsLeft > 0)
        --m_pointsLeft;
      m_calls.push_back(call);
      hr = m_writeResult;
    });
    return hr;
  }

  CRITICAL_SECTION m_lock;
  LONG m_refs = 1;
  bool m_ready = false;
  LONG m_pointsLeft = -1;
  HRESULT m_readFlagResult = S_OK;
  HRESULT m_writeResult = S_OK;
  HRESULT m_connectResult = S_OK;
  HRESULT m_connectedResult = S_OK;
  VARIANT_BOOL m_connectedFlag = VARIANT_TRUE;
  std::function<HRESULT(VARIANT*)> m_floatsReply;
  std::vector<LinkCall> m_calls;
};

// Records NewLink's arguments and hands out `link` (or fails with `result`).
class FakeLinkFactory : public IVXCLinkFactory {
 public:
  explicit FakeLinkFactory(IVXCLink* link) : m_link(link) {}

  // Stays at -1 until NewLink stores the type it was asked for.
  LONG linkType = -1;
  std::wstring address;
  HRESULT result = S_OK;
  LONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IVXCLinkFactory) {
      *object = static_cast<IVXCLinkFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE NewLink(LONG type, BSTR text, IVXCLink** link) override {
    linkType = type;
    // A null BSTR is recorded as an empty string, because a std::wstring can't be assigned from a
    // null pointer.
    address = text ? text : L"";
    // Tested after the arguments are stored, so a scripted failure still shows what was asked for.
    if (FAILED(result)) {
      *link = nullptr;
      return result;
    }
    // The caller gets a reference of its own, which shows in the link's count until it is
    // released.
    m_link->AddRef();
    *link = m_link;
    return S_OK;
  }

 private:
  // Held without a reference, so the link must outlive the factory's use of it.
  IVXCLink* m_link;
};
