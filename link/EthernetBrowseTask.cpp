// EthernetBrowseTask: see EthernetBrowseTask.h. The constructor and destructor run on
// the owner's (UI) thread; Tick and every step below on the task's thread.
#include "EthernetBrowseTask.h"

#include "ProgramMessage.h"

#include <ws2tcpip.h>

#include "ControllerTypes.h"
#include "LocalAdapters.h"

#include <cstdio>
#include <ctime>
#include <new>

// The discovery worker's whole cycle runs through Tick, which does one BrowseStep per call: either
// a broadcast that collects new controllers into m_devices, or a query of a single record.
// m_position picks between them, so a full round takes one step plus one for each known
// controller. Both kinds of step drain the socket, send a request carrying m_sequence, and read
// replies until a deadline. Query results become posted copies for the listening windows. Without
// a socket, sends and receives simply fail and no controller is ever found.
int32_t g_discoveryLinkType = LINK_TYPE_VXC_A;

namespace {

// Milliseconds left until `deadline` on clock(), which counts elapsed wall time here.
uint32_t RemainingMs(clock_t deadline) {
  // Reading the clock once keeps the comparison and the subtraction consistent, so the difference
  // cannot go negative and turn into a huge unsigned wait.
  clock_t now = clock();
  if (now >= deadline) return 0;
  return static_cast<uint32_t>((deadline - now) * 1000 / CLOCKS_PER_SEC);
}

clock_t DeadlineAfterMs(uint32_t ms) { return clock() + ms * CLOCKS_PER_SEC / 1000; }

}  // namespace

EthernetBrowseTask::EthernetBrowseTask() {
  CreateOrReport(L"EthernetBrowseTask::EthernetBrowseTask() - Create() failed.");
  SelectLocalAdapter(m_localMac);

  WSADATA data;
  int error = WSAStartup(MAKEWORD(2, 2), &data);
  if (error != 0) {
    wprintf(L"WSAStartup failed with error: %d\n", error);
  } else if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
    wprintf(L"Could not find a usable version of Winsock.dll\n");
    // The startup call itself succeeded, so it is balanced here; m_winsockStarted stays false and
    // the destructor does not do it again.
    WSACleanup();
  } else {
    m_winsockStarted = true;
  }

  if (!OpenSocket()) {
    ShowProgramMessage(
        L"Unable to create a UDP socket on this PC. Ensure that TCP/IP networking is installed "
        L"on this computer.",
        MB_OK);
  }
}

EthernetBrowseTask::~EthernetBrowseTask() {
  RequestStopForDestruction();
  // Closing the socket before the wait ends a receive in progress at once.
  m_socket.reset();
  // The thread must have ended before Winsock is released and the members it works on are
  // destroyed.
  WaitUntilFinished();
  if (m_winsockStarted) WSACleanup();
}

int32_t EthernetBrowseTask::Tick() {
  CCVNCriticalSection work(&m_workLock);
  BrowseStep();
  ResetEvent(m_wakeEvent);
  return 0;
}

void EthernetBrowseTask::BrowseStep() {
  if (m_position == 0) {
    SendDiscovery();
    m_position = 1;
  } else if (m_position <= m_devices.size()) {
    // A controller that fails is removed, so the next one moves into its place.
    if (QueryDevice(m_position - 1)) ++m_position;
  }
  // With two records the position runs 0, 1, 2 and back to 0. After a broadcast that found
  // nothing, 1 exceeds the size 0, so the next step broadcasts again.
  if (m_position > m_devices.size()) m_position = 0;
}

void EthernetBrowseTask::SendDiscovery() {
  g_discoveryLinkType = g_discoveryLinkType == LINK_TYPE_VXC_B ? LINK_TYPE_VXC_A : LINK_TYPE_VXC_B;
  // Replies still queued from earlier requests are thrown away, so the wait below starts with an
  // empty queue.
  DrainSocket();

  std::vector<MacAddress> known;
  // The list in the request is capped; a known controller beyond the cap that answers again is
  // dropped by AddDevice.
  for (size_t i = 0; i < m_devices.size() && i < DISCOVERY_MAX_KNOWN_MACS; ++i) {
    known.push_back(m_devices[i].mac);
  }
  std::vector<uint8_t> request =
      BuildDiscoverRequest(m_sequence, m_localMac, g_discoveryLinkType, known);
  if (SendRequest(request)) {
    uint8_t buffer[DISCOVERY_MAX_DATAGRAM];
    // The 500 ms cover all replies together: each pass waits only for what is left, and a rejected
    // packet does not extend it.
    clock_t deadline = DeadlineAfterMs(500);
    for (uint32_t left = RemainingMs(deadline); left > 0; left = RemainingMs(deadline)) {
      size_t size = 0;
      uint32_t sender = 0;
      if (!ReceivePacket(buffer, left, &size, &sender)) break;
      MacAddress controller;
      if (AcceptDiscoverReply(buffer, size, m_sequence, m_localMac, g_discoveryLinkType,
                              &controller)) {
        AddDevice(g_discoveryLinkType, controller);
      }
    }
  }
  ++m_sequence;
}

void EthernetBrowseTask::AddDevice(int32_t linkType, const MacAddress& mac) {
  for (const EthernetDevice& device : m_devices) {
    if (device.mac == mac) return;
  }
  EthernetDevice device;
  device.mac = mac;
  device.linkType = linkType;
  m_devices.push_back(device);
}

bool EthernetBrowseTask::QueryDevice(size_t index) {
  // This reference stays valid only while m_devices is unchanged, which is why the erase comes
  // last, after PostRemoved has read the MAC.
  EthernetDevice& record = m_devices[index];
  uint8_t buffer[DISCOVERY_MAX_DATAGRAM];
  size_t replySize = 0;
  bool answered = false;

  // A silent controller costs up to three waits of 250 ms, 750 ms in all, before it is dropped.
  for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
    std::vector<uint8_t> request = BuildGetInfoRequest(m_sequence, m_localMac, record.mac);
    DrainSocket();
    // A failed send gives up at once, without advancing the sequence number.
    if (!SendRequest(request)) break;
    clock_t deadline = DeadlineAfterMs(250);
    for (uint32_t left = RemainingMs(deadline); left > 0; left = RemainingMs(deadline)) {
      uint32_t sender = 0;
      if (!ReceivePacket(buffer, left, &replySize, &sender)) break;
      if (AcceptGetInfoReply(buffer, replySize, m_sequence, m_localMac)) {
        answered = true;
        // Leaving at once keeps the accepted reply in buffer and replySize for ApplyInfoItems.
        break;
      }
    }
    ++m_sequence;
  }

  if (answered) {
    EthernetDevice updated = ApplyInfoItems(record, buffer, replySize);
    // Windows hear of a record on its first answer and afterwards only when something changed.
    if (updated != record || !record.reported) {
      updated.reported = true;
      record = updated;
      PostUpdated(record);
    }
    return true;
  }

  // A controller that never answered a query was never announced, so there is nothing to withdraw.
  if (record.reported) PostRemoved(record.mac);
  m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(index));
  return false;
}

bool EthernetBrowseTask::OpenSocket() {
  if (m_socket) return true;
  m_socket.reset(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  if (!m_socket) return false;

  BOOL on = TRUE;
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(DISCOVERY_LOCAL_PORT);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // Address reuse has to be set before bind to take effect, and sending to the broadcast address
  // is refused without SO_BROADCAST.
  if (setsockopt(m_socket.get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
                 sizeof on) != 0 ||
      setsockopt(m_socket.get(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                 sizeof on) != 0 ||
      bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    m_socket.reset();
    return false;
  }
  return true;
}

bool EthernetBrowseTask::ReceivePacket(uint8_t* buffer, uint32_t timeoutMs, size_t* size,
                                       uint32_t* senderIp) {
  if (!m_socket) return false;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(m_socket.get(), &readable);
  timeval timeout;
  timeout.tv_sec = static_cast<long>(timeoutMs / 1000);
  // For example, 250 ms becomes 0 s and 250000 µs; a timeout of 0 makes select a mere poll, which
  // DrainSocket relies on.
  timeout.tv_usec = static_cast<long>((timeoutMs % 1000) * 1000);
  if (select(0, &readable, nullptr, nullptr, &timeout) <= 0) return false;

  sockaddr_in sender = {};
  int senderLength = sizeof sender;
  // A datagram larger than the buffer is reported as an error (WSAEMSGSIZE).
  int received = recvfrom(m_socket.get(), reinterpret_cast<char*>(buffer),
                          static_cast<int>(DISCOVERY_MAX_DATAGRAM), 0,
                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
  if (received == SOCKET_ERROR || received < 0) return false;
  *size = static_cast<size_t>(received);
  *senderIp = ntohl(sender.sin_addr.s_addr);
  return true;
}

void EthernetBrowseTask::DrainSocket() {
  uint8_t buffer[DISCOVERY_MAX_DATAGRAM];
  size_t size = 0;
  uint32_t sender = 0;
  while (ReceivePacket(buffer, 0, &size, &sender)) {
  }
}

bool EthernetBrowseTask::SendRequest(const std::vector<uint8_t>& request) {
  if (!m_socket) return false;
  sockaddr_in target = {};
  target.sin_family = AF_INET;
  target.sin_port = htons(DISCOVERY_CONTROLLER_PORT);
  // Queries for one controller are broadcast too; the MAC in the request names the one that is
  // meant.
  target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  int sent = sendto(m_socket.get(), reinterpret_cast<const char*>(request.data()),
                    static_cast<int>(request.size()), 0, reinterpret_cast<const sockaddr*>(&target),
                    sizeof target);
  return sent == static_cast<int>(request.size());
}

// Each window gets its own copy.
void EthernetBrowseTask::PostUpdated(const EthernetDevice& record) {
  m_listeners.PostToEach(
      WM_DEVICE_UPDATED, [&] { return new (std::nothrow) EthernetDevice(record); },
      [](EthernetDevice* copy) { delete copy; });
}

void EthernetBrowseTask::PostRemoved(const MacAddress& mac) {
  m_listeners.PostToEach(
      WM_DEVICE_REMOVED,
      [&] {
        uint8_t* copy = new (std::nothrow) uint8_t[6];
        // A failed allocation yields null rather than an exception, so the copy must be checked
        // before it is filled.
        if (copy) std::copy(mac.begin(), mac.end(), copy);
        return copy;
      },
      [](uint8_t* copy) { delete[] copy; });
}
