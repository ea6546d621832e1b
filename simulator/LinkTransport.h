// The simulator's end of the link: one UDP socket bound to a controller's address on
// LINK_CONTROLLER_PORT, answering each request datagram with one reply to its sender.
// One per simulated controller, owned by main, driven by main's socket loop.
//
// A request that repeats the sender's previous id (a retry after a lost reply) gets
// the same reply again without being carried out twice, so a retried command value 2
// takes one point only. A hello is always carried out and starts the sender afresh.
// Datagrams that do not decode are dropped without a reply.
#pragma once

#include "Controller.h"
#include "LinkProtocol.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LinkTransport {
 public:
  explicit LinkTransport(Controller& controller) : m_controller(controller) {}
  ~LinkTransport();

  // Binds address:port (host order). False with *error on failure.
  bool Open(uint32_t address, uint16_t port, std::string* error);
  int Fd() const { return m_socket; }

  // Receives the datagrams waiting on the socket (up to a batch) and answers them.
  void OnReadable(double nowMs);

  // The reply to one datagram from sender (host-order address and port); empty when
  // none is due.
  std::vector<uint8_t> Answer(uint32_t senderAddress, uint16_t senderPort, const uint8_t* data,
                              size_t size, double nowMs);

  LinkTransport(const LinkTransport&) = delete;
  LinkTransport& operator=(const LinkTransport&) = delete;

 private:
  struct LastExchange {
    uint32_t id = 0;
    std::vector<uint8_t> reply;
  };

  Controller& m_controller;
  int m_socket = -1;
  std::map<uint64_t, LastExchange> m_last;  // by sender address << 16 | port
};
