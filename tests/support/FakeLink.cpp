// FakeLink and FakeLinkFactory: see FakeLink.h.
#include "FakeLink.h"

#include <oleauto.h>

// pointsLeft is a countdown: ReadFlag gives true only while it is not 0. After SetReady(true, 2),
// two integer writes to element 6 that start with 2 turn the flag false. A negative value never
// runs out.
void FakeLink::SetReady(bool ready, LONG pointsLeft) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ready = ready;
  m_pointsLeft = pointsLeft;
}

void FakeLink::SetReadFlagResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_readFlagResult = hr;
}

void FakeLink::SetWriteResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_writeResult = hr;
}

void FakeLink::SetConnectResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connectResult = hr;
}

// From here on IsConnected returns these values and ignores Connect and Disconnect.
void FakeLink::SetConnected(HRESULT hr, VARIANT_BOOL flag) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connectedFixed = true;
  m_connectedResult = hr;
  m_connectedFlag = flag;
}

void FakeLink::SetFloatsReply(std::function<HRESULT(VARIANT*)> reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_floatsReply = std::move(reply);
}

// Returns a copy, so a test can go through it while another thread records more calls.
std::vector<LinkCall> FakeLink::Calls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

// Takes no lock itself: Calls does, and locking the non-recursive mutex twice would deadlock.
// Entries can be moved out because the list is a private copy.
std::vector<LinkCall> FakeLink::Writes() {
  std::vector<LinkCall> writes;
  for (LinkCall& call : Calls())
    if (call.IsWrite()) writes.push_back(std::move(call));
  return writes;
}

size_t FakeLink::CallCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls.size();
}

int FakeLink::CallsOf(const std::string& method) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int n = 0;
  for (const LinkCall& call : m_calls) n += call.method == method;
  return n;
}

void FakeLink::ClearCalls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.clear();
}

HRESULT FakeLink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IVXCLink) {
    *object = static_cast<IVXCLink*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT FakeLink::Connect() {
  Record("Connect", 0, 0, 0);
  HRESULT hr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    hr = m_connectResult;
  }
  // A failed Connect leaves the earlier state as it was.
  if (SUCCEEDED(hr)) connected = true;
  return hr;
}

HRESULT FakeLink::Disconnect() {
  Record("Disconnect", 0, 0, 0);
  connected = false;
  // Returns a failure code even though the link has been marked as down.
  return E_FAIL;
}

HRESULT FakeLink::IsConnected(LONG reserved, VARIANT_BOOL* value) {
  Record("IsConnected", 0, 0, reserved);
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_connectedFixed) {
    *value = connected ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  *value = m_connectedFlag;
  return m_connectedResult;
}

HRESULT FakeLink::ReadFloats(LONG file, LONG element, LONG count, VARIANT* values) {
  Record("ReadFloats", file, element, count);
  std::function<HRESULT(VARIANT*)> reply;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied so that the reply runs outside the lock; it may then call this object's setters
    // without a deadlock.
    reply = m_floatsReply;
  }
  return reply ? reply(values) : E_FAIL;
}

HRESULT FakeLink::ReadFlag(LONG file, LONG element, LONG, VARIANT_BOOL* flag) {
  ++callsInProgress;
  // Sleeps while counted in callsInProgress but before taking the lock, so other threads can use
  // the link meanwhile. The call is recorded only after the delay.
  if (const int ms = flagDelayMs) Sleep(static_cast<DWORD>(ms));
  HRESULT hr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(LinkCall{"ReadFlag", file, element, 0});
    // The flag is filled in even when this result is a failure.
    hr = m_readFlagResult;
    *flag = (m_ready && m_pointsLeft != 0) ? VARIANT_TRUE : VARIANT_FALSE;
  }
  --callsInProgress;
  return hr;
}

HRESULT FakeLink::WriteInts(LONG file, LONG element, LONG count, VARIANT values) {
  return RecordWrite("WriteInts", file, element, count, values);
}

HRESULT FakeLink::WriteFloats(LONG file, LONG element, LONG count, VARIANT values) {
  return RecordWrite("WriteFloats", file, element, count, values);
}

void FakeLink::Record(const char* method, LONG file, LONG element, LONG count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(LinkCall{method, file, element, count});
}

HRESULT FakeLink::RecordWrite(const char* method, LONG file, LONG element, LONG count,
                              const VARIANT& values) {
  ++callsInProgress;
  LinkCall call{method, file, element, count};
  call.type = values.vt;
  // parray shares a union with the other value types, so it is read only if the type says array.
  SAFEARRAY* array = (values.vt & VT_ARRAY) ? values.parray : nullptr;
  if (array && SafeArrayGetDim(array) == 1) {
    // These defaults describe an empty array, so failed bound queries give no loop passes.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    call.lowerBound = lower;
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
      // The data pointer is at the first element whatever the lower bound: bounds 1 to 6 give i
      // from 0 to 5. Other element types leave the lists empty, with only type showing what came.
      for (LONG i = 0; i <= upper - lower; ++i) {
        if (values.vt == (VT_ARRAY | VT_I4)) {
          call.ints.push_back(static_cast<LONG*>(data)[i]);
          call.values.push_back(call.ints.back());
        }
        if (values.vt == (VT_ARRAY | VT_R4)) {
          call.floats.push_back(static_cast<float*>(data)[i]);
          call.values.push_back(call.floats.back());
        }
      }
      SafeArrayUnaccessData(array);
    }
  }
  HRESULT hr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts down even when m_writeResult is a failure, and under the same lock as the record, so
    // a test that sees the call also sees its effect.
    if (values.vt == (VT_ARRAY | VT_I4) && !call.ints.empty() && call.ints[0] == 2 &&
        element == 6 && m_pointsLeft > 0)
      --m_pointsLeft;
    m_calls.push_back(call);
    hr = m_writeResult;
  }
  --callsInProgress;
  return hr;
}

void FakeLinkFactory::Queue(IVXCLink* link) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_queue.push_back(link);
}

std::vector<FakeLinkFactory::Call> FakeLinkFactory::Calls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

// The scripted result and m_link are kept.
void FakeLinkFactory::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_queue.clear();
  m_calls.clear();
}

HRESULT FakeLinkFactory::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IVXCLinkFactory) {
    *object = static_cast<IVXCLinkFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// m_link, if set, is given out for all successful calls; otherwise the queue is used in order.
// With two links queued, the first call gets the first, the second call the second, and the third
// E_FAIL.
HRESULT FakeLinkFactory::NewLink(LONG type, BSTR text, IVXCLink** link) {
  std::lock_guard<std::mutex> lock(m_mutex);
  linkType = type;
  address = text ? text : L"";
  m_calls.push_back({linkType, address});
  *link = nullptr;
  if (FAILED(result)) return result;
  IVXCLink* next = m_link;
  if (!next) {
    if (m_queue.empty()) return E_FAIL;
    next = m_queue.front();
    m_queue.pop_front();
  }
  next->AddRef();
  *link = next;
  return S_OK;
}
