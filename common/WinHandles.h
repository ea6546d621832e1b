// Small owning holders for the platform's handles, so that a function that opens one
// closes it on every path: registry keys, sockets, kernel handles, modules and COM
// interface pointers; and ReleaseAndClear for a COM pointer held raw. Windows only; header-only;
// any thread (a holder is not shared).
#pragma once

#include <winsock2.h>
#include <windows.h>
#include <unknwn.h>

#include <utility>

// One owned value of a handle type; Close(value) ends it unless it is the empty value.
template <class Handle, Handle Empty(), void Close(Handle)>
class UniqueValue {
 public:
  UniqueValue() : m_value(Empty()) {}
  explicit UniqueValue(Handle value) : m_value(value) {}
  ~UniqueValue() { reset(); }

  UniqueValue(UniqueValue&& other) noexcept : m_value(other.release()) {}
  UniqueValue& operator=(UniqueValue&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueValue(const UniqueValue&) = delete;
  UniqueValue& operator=(const UniqueValue&) = delete;

  Handle get() const { return m_value; }
  explicit operator bool() const { return m_value != Empty(); }
  // Closes the held value and takes the new one.
  void reset(Handle value = Empty()) {
    if (m_value != Empty()) Close(m_value);
    m_value = value;
  }
  Handle release() { return std::exchange(m_value, Empty()); }
  // For an out-parameter: closes what is held and hands out the slot.
  Handle* put() {
    reset();
    return &m_value;
  }

 private:
  Handle m_value;
};

namespace handle_detail {
inline HKEY NoKey() { return nullptr; }
inline void CloseKey(HKEY key) { RegCloseKey(key); }
inline SOCKET NoSocket() { return INVALID_SOCKET; }
inline void CloseSocket(SOCKET socket) { closesocket(socket); }
inline HANDLE NoHandle() { return nullptr; }
inline void CloseKernelHandle(HANDLE handle) { CloseHandle(handle); }
inline HMODULE NoModule() { return nullptr; }
inline void UnloadModule(HMODULE module) { FreeLibrary(module); }
}  // namespace handle_detail

using UniqueKey = UniqueValue<HKEY, handle_detail::NoKey, handle_detail::CloseKey>;
using UniqueSocket = UniqueValue<SOCKET, handle_detail::NoSocket, handle_detail::CloseSocket>;
// A kernel handle whose empty value is null (threads, events, processes; not files).
using UniqueHandle = UniqueValue<HANDLE, handle_detail::NoHandle, handle_detail::CloseKernelHandle>;
using UniqueModule = UniqueValue<HMODULE, handle_detail::NoModule, handle_detail::UnloadModule>;

// One reference to a COM interface, released when the holder ends.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(ComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* get() const { return m_object; }
  Interface* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  void reset() {
    if (m_object) std::exchange(m_object, nullptr)->Release();
  }
  // For an out-parameter (CoCreateInstance, QueryInterface): releases what is held.
  Interface** put() {
    reset();
    return &m_object;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

 private:
  Interface* m_object = nullptr;
};

// Releases a COM interface pointer that is held raw (a member the platform's calls
// fill in) and clears it; nothing for a null one.
template <class Interface>
void ReleaseAndClear(Interface*& object) {
  if (object) std::exchange(object, nullptr)->Release();
}
