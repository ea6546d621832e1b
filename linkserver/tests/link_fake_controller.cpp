// link_fake_controller: a misbehaving controller for link_server_test (native, host
// build). Answers hellos properly on 127.0.71.50; answers a read of two values at
// element E with the faulty replies of case E below. Started beside the test by
// tests/e2e/with_simulator.sh --helper; ends on SIGTERM or after 120 s.
#include "LinkProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kAddress = 0x7F004732;  // 127.0.71.50: where the link sends
constexpr uint32_t kRogue = 0x7F004733;    // 127.0.71.51

enum Case {
  REPLY = 1,               // the proper reply: 1.5, 2.5
  ONLY_ROGUE_ADDRESS = 2,  // the proper reply, but from 127.0.71.51
  ROGUE_THEN_REPLY = 3,    // zeros from 127.0.71.51 first, then the proper reply
  OTHER_ID = 4,
  VALUE_SHORT = 5,
  VALUE_EXTRA = 6,
  COUNT_CLAIMS_MORE = 7,
  OVERSIZED = 8,  // 4000 bytes
  TRUNCATED = 9,
  ONLY_ROGUE_PORT = 10,  // the proper reply from 127.0.71.50, port 47101
};

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Bound(uint32_t address, uint16_t port) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(address);
  local.sin_port = htons(port);
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    std::perror("link_fake_controller: bind");
    return -1;
  }
  return s;
}

}  // namespace

int main() {
  const int controller = Bound(kAddress, LINK_CONTROLLER_PORT);
  const int rogueAddress = Bound(kRogue, LINK_CONTROLLER_PORT);
  const int roguePort = Bound(kAddress, LINK_CONTROLLER_PORT + 1);
  if (controller < 0 || rogueAddress < 0 || roguePort < 0) return 1;
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  std::printf("ready\n");
  std::fflush(stdout);

  const time_t end = time(nullptr) + 120;
  uint8_t buffer[LINK_MAX_DATAGRAM];
  while (!g_stop && time(nullptr) < end) {
    pollfd fd{controller, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    ssize_t size = recvfrom(controller, buffer, sizeof buffer, 0,
                            reinterpret_cast<sockaddr*>(&from), &fromSize);
    LinkMessage request;
    if (size <= 0 || !DecodeLinkMessage(buffer, static_cast<size_t>(size), &request)) continue;

    LinkMessage reply = request;
    if (request.op == LINK_OP_READ) reply.words = {FloatToWord(1.5f), FloatToWord(2.5f)};
    int sender = controller;
    switch (request.op == LINK_OP_READ ? request.element : REPLY) {
      case ONLY_ROGUE_ADDRESS: sender = rogueAddress; break;
      case ONLY_ROGUE_PORT: sender = roguePort; break;
      case ROGUE_THEN_REPLY: {
        LinkMessage stray = reply;
        stray.words = {0, 0};
        const std::vector<uint8_t> bytes = EncodeLinkMessage(stray);
        sendto(rogueAddress, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
               fromSize);
        break;
      }
      case OTHER_ID: reply.id += 1; break;
      case VALUE_SHORT: reply.words.pop_back(); break;
      case VALUE_EXTRA: reply.words.push_back(0); break;
      case COUNT_CLAIMS_MORE: reply.count = 200; break;
      default: break;
    }
    std::vector<uint8_t> bytes = EncodeLinkMessage(reply);
    if (request.op == LINK_OP_READ && request.element == OVERSIZED) bytes.resize(4000, 0xAB);
    if (request.op == LINK_OP_READ && request.element == TRUNCATED)
      bytes.resize(LINK_HEADER_SIZE + 5);
    sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
  }
  close(controller);
  close(rogueAddress);
  close(roguePort);
  return 0;
}
