// One link's UDP exchange with its controller: see LinkChannel.h.
#include "LinkChannel.h"

#include <ws2tcpip.h>

double LinkClockMs() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticksPerMs;
}

LinkChannel::~LinkChannel() {
  m_socket.reset();  // before Winsock goes
  if (m_winsock) WSACleanup();
}

HRESULT LinkChannel::Open(uint32_t address) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return E_FAIL;
  m_winsock = true;
  m_socket.reset(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (!m_socket) return HRESULT_FROM_WIN32(WSAGetLastError());
  m_controller.sin_family = AF_INET;
  m_controller.sin_addr.s_addr = htonl(address);
  m_controller.sin_port = htons(LINK_CONTROLLER_PORT);
  // Ids differ between links and between runs, so that a controller never takes a
  // new link's first request for a retry of an old one.
  m_nextId = static_cast<uint32_t>(LinkClockMs() * 1000.0) ^
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this) >> 4);
  return S_OK;
}

HRESULT LinkChannel::Exchange(LinkMessage& request, LinkMessage* reply, double deadlineMs) {
  request.id = ++m_nextId;
  const std::vector<uint8_t> datagram = EncodeLinkMessage(request);
  uint8_t buffer[LINK_MAX_DATAGRAM + 1];

  double resendAt = 0;
  for (;;) {
    double now = LinkClockMs();
    if (now >= deadlineMs) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    if (now >= resendAt) {
      if (sendto(m_socket.get(), reinterpret_cast<const char*>(datagram.data()),
                 static_cast<int>(datagram.size()), 0,
                 reinterpret_cast<const sockaddr*>(&m_controller),
                 sizeof m_controller) == SOCKET_ERROR) {
        return HRESULT_FROM_WIN32(WSAGetLastError());
      }
      resendAt = now + LINK_RESEND_MS;
    }

    const double waitMs = (resendAt < deadlineMs ? resendAt : deadlineMs) - now;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket.get(), &readable);
    timeval timeout;
    timeout.tv_sec = 0;
    timeout.tv_usec = static_cast<long>(waitMs * 1000.0) + 1;
    const int ready = select(0, &readable, nullptr, nullptr, &timeout);
    if (ready == SOCKET_ERROR) return HRESULT_FROM_WIN32(WSAGetLastError());
    if (ready == 0) continue;

    sockaddr_in from{};
    int fromSize = sizeof from;
    const int size = recvfrom(m_socket.get(), reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                              reinterpret_cast<sockaddr*>(&from), &fromSize);
    // Errors (a refused port reported back, a datagram too large) and datagrams from
    // anyone but the controller are dropped; the wait goes on.
    if (size <= 0 || fromSize < static_cast<int>(sizeof from)) continue;
    if (from.sin_addr.s_addr != m_controller.sin_addr.s_addr ||
        from.sin_port != m_controller.sin_port) {
      continue;
    }
    if (AcceptLinkReply(request, buffer, static_cast<size_t>(size), reply)) return S_OK;
  }
}
