// One link's UDP socket to one controller and the request/reply exchange over it
// (LinkProtocol.h): each request is sent again every LINK_RESEND_MS until its reply
// arrives or the caller's deadline passes. Replies are taken only from the
// controller's address and port and only when they answer the request in flight.
// Owned by one link object, which serialises the calls (one exchange at a time).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "LinkProtocol.h"
#include "WinHandles.h"

#include <cstdint>

constexpr double LINK_CALL_BUDGET_MS = 250;  // longest time any link call blocks
constexpr double LINK_RESEND_MS = 50;        // a request goes out again after this
constexpr double LINK_KEEPALIVE_MS = 500;    // IsConnected asks again after this quiet

// Milliseconds of a steady clock (QueryPerformanceCounter).
double LinkClockMs();

class LinkChannel {
 public:
  LinkChannel() = default;
  ~LinkChannel();

  // Makes the socket for the controller at `address` (host order).
  HRESULT Open(uint32_t address);

  // Sends `request` with a new id and waits for its reply until deadlineMs
  // (LinkClockMs). S_OK with *reply (of any status); HRESULT_FROM_WIN32(ERROR_TIMEOUT)
  // when none came; a socket failure as its HRESULT.
  HRESULT Exchange(LinkMessage& request, LinkMessage* reply, double deadlineMs);

  LinkChannel(const LinkChannel&) = delete;
  LinkChannel& operator=(const LinkChannel&) = delete;

 private:
  UniqueSocket m_socket;
  bool m_winsock = false;
  sockaddr_in m_controller{};
  uint32_t m_nextId = 0;
};
