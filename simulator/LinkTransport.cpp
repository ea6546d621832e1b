// The simulator's end of the link: see LinkTransport.h.
#include "LinkTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kMaxSenders = 4096;  // forget everyone beyond this many
constexpr int kMaxBatch = 64;         // datagrams per wake, so one busy socket starves no other

}  // namespace

LinkTransport::~LinkTransport() {
  if (m_socket >= 0) close(m_socket);
}

bool LinkTransport::Open(uint32_t address, uint16_t port, std::string* error) {
  m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_socket < 0) {
    *error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(address);
  local.sin_port = htons(port);
  if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    *error = "bind " + FormatLinkAddress(address) + ":" + std::to_string(port) + ": " +
             std::strerror(errno);
    // The message above is built first because close may overwrite errno. Setting m_socket back to
    // -1 keeps the destructor from closing the same descriptor number again, when it could already
    // belong to another file.
    close(m_socket);
    m_socket = -1;
    return false;
  }
  return true;
}

void LinkTransport::OnReadable(double nowMs) {
  // One byte more than the limit makes an oversized datagram arrive with a size above
  // LINK_MAX_DATAGRAM instead of being cut to exactly that length.
  uint8_t buffer[LINK_MAX_DATAGRAM + 1];
  for (int i = 0; i < kMaxBatch; ++i) {
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    ssize_t size =
        recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (size < 0) return;  // EAGAIN: nothing more; errors: drop and wait for the next
    std::vector<uint8_t> reply = Answer(ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), buffer,
                                        static_cast<size_t>(size), nowMs);
    if (!reply.empty()) {
      sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
    }
  }
}

std::vector<uint8_t> LinkTransport::Answer(uint32_t senderAddress, uint16_t senderPort,
                                           const uint8_t* data, size_t size, double nowMs) {
  LinkMessage request;
  if (!DecodeLinkMessage(data, size, &request)) return {};
  const uint64_t sender = (static_cast<uint64_t>(senderAddress) << 16) | senderPort;

  auto last = m_last.find(sender);
  // Only the sender's latest id is kept, so a request counts as a repeat only of the one carried
  // out just before it.
  if (request.op != LINK_OP_HELLO && last != m_last.end() && last->second.id == request.id) {
    return last->second.reply;
  }
  std::vector<uint8_t> reply = EncodeLinkMessage(m_controller.Handle(request, nowMs));
  // Only a new sender arriving at the limit empties the map; a known one just replaces its own
  // entry.
  if (last == m_last.end() && m_last.size() >= kMaxSenders) m_last.clear();
  m_last[sender] = LastExchange{request.id, reply};
  return reply;
}
