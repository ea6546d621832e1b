// FakeLink and FakeLinkFactory: in-test COM objects standing in for the link server,
// for every test that needs a link without the real VXCLink.dll. FakeLink records
// every call the programs make and answers as the test scripts it; it is thread-safe
// (a task thread calls it while the test thread scripts and reads it). Both objects
// are owned by the test: Release never deletes.
#pragma once

#include "VXCLinkServer.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct LinkCall {
  LinkCall(std::string m = "", LONG f = 0, LONG e = 0, LONG c = 0)
      : method(m), file(f), element(e), count(c) {}
  std::string method;  // "Connect", "IsConnected", "ReadFlag", "WriteInts", "WriteFloats", ...
  LONG file;
  LONG element;
  LONG count;               // the count argument (IsConnected: the reserved one)
  VARTYPE type = VT_EMPTY;  // of the VARIANT written
  LONG lowerBound = 0;      // of the written array
  std::vector<LONG> ints;   // every element of a written VT_I4 array
  std::vector<float> floats;
  std::vector<double> values;  // every written element, of either type

  bool IsWrite() const { return method == "WriteInts" || method == "WriteFloats"; }
};

// The IDispatch part of the link server's dual interfaces, which the programs never call.
template <class Interface>
class WithoutDispatch : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
};

class FakeLink : public WithoutDispatch<IVXCLink> {
 public:
  FakeLink() = default;
  virtual ~FakeLink() = default;

  // Script. ReadFlag reports `ready` (at first true) while `pointsLeft` is not 0
  // (negative: no limit); every write of SYNC_NEW_POINT (2) to the sync element uses
  // one point up.
  void SetReady(bool ready, LONG pointsLeft = -1);
  void SetReadFlagResult(HRESULT hr);
  void SetWriteResult(HRESULT hr);
  void SetConnectResult(HRESULT hr);  // a success also makes the link connected
  // IsConnected answers this from now on instead of the connection state.
  void SetConnected(HRESULT hr, VARIANT_BOOL flag);
  // Fills the VARIANT that ReadFloats returns, and its HRESULT.
  void SetFloatsReply(std::function<HRESULT(VARIANT*)> reply);
  std::atomic<int> flagDelayMs{0};  // ReadFlag sleeps this long, a call in progress

  // Record.
  std::vector<LinkCall> Calls();
  std::vector<LinkCall> Writes();  // the write calls alone
  size_t CallCount();
  int CallsOf(const std::string& method);
  void ClearCalls();
  LONG RefCount() { return m_refs; }
  std::atomic<bool> connected{false};   // by Connect (on success) and Disconnect
  std::atomic<int> callsInProgress{0};  // ReadFlag and the writes, while inside

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_refs); }

  // IVXCLink
  HRESULT STDMETHODCALLTYPE Connect() override;
  HRESULT STDMETHODCALLTYPE Disconnect() override;  // fails; every caller ignores that
  HRESULT STDMETHODCALLTYPE IsConnected(LONG reserved, VARIANT_BOOL* connected) override;
  HRESULT STDMETHODCALLTYPE GetAddress(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadInts(LONG, LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadFloats(LONG file, LONG element, LONG count,
                                       VARIANT* values) override;
  HRESULT STDMETHODCALLTYPE ReadInt(LONG, LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadFlag(LONG file, LONG element, LONG reserved,
                                     VARIANT_BOOL* flag) override;
  HRESULT STDMETHODCALLTYPE WriteFlag(LONG, LONG, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteInts(LONG file, LONG element, LONG count, VARIANT values) override;
  HRESULT STDMETHODCALLTYPE WriteFloats(LONG file, LONG element, LONG count,
                                        VARIANT values) override;

 private:
  void Record(const char* method, LONG file, LONG element, LONG count);
  HRESULT RecordWrite(const char* method, LONG file, LONG element, LONG count,
                      const VARIANT& values);

  std::mutex m_mutex;  // guards what follows
  bool m_ready = true;
  LONG m_pointsLeft = -1;
  HRESULT m_readFlagResult = S_OK;
  HRESULT m_writeResult = S_OK;
  HRESULT m_connectResult = S_OK;
  bool m_connectedFixed = false;
  HRESULT m_connectedResult = S_OK;
  VARIANT_BOOL m_connectedFlag = VARIANT_TRUE;
  std::function<HRESULT(VARIANT*)> m_floatsReply;
  std::vector<LinkCall> m_calls;

  LONG m_refs = 1;
};

// The factory the link creation reaches. It hands out `link` to every NewLink when
// made with one, else each queued link once (failing when none is left, or with
// `result`), and records every call.
class FakeLinkFactory : public WithoutDispatch<IVXCLinkFactory> {
 public:
  explicit FakeLinkFactory(IVXCLink* link = nullptr) : m_link(link) {}

  struct Call {
    LONG linkType;
    std::wstring address;
  };
  void Queue(IVXCLink* link);
  std::vector<Call> Calls();
  void Clear();  // the queue and the record

  // The last NewLink's arguments, and what NewLink fails with.
  LONG linkType = -1;
  std::wstring address;
  HRESULT result = S_OK;
  LONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs); }
  HRESULT STDMETHODCALLTYPE NewLink(LONG type, BSTR text, IVXCLink** link) override;

 private:
  std::mutex m_mutex;  // guards what follows (NewLink may come from any thread)
  IVXCLink* m_link;
  std::deque<IVXCLink*> m_queue;
  std::vector<Call> m_calls;
};
