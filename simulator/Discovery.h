// The simulator's discovery responder: answers the discover and get-info requests of
// the programs' discovery task on UDP port 1324 for one or many simulated
// controllers, replying to the requester's address on port 50000.
//
// One responder per simulator process, owned by main; it runs its own thread (the
// socket loop) and is controlled by tests over a line-based TCP control socket:
//
//   count                        -> "ok <n>" controllers
//   mode <i> all|discover|silent -> controller i (from 1) answers everything, only
//                                   discover requests (never get-info), or nothing
//   name <i> [<text>]            -> controller i reports this name (UTF-8; empty: none)
//   log                          -> "ok" and one token per request received since the
//                                   last clear: D,<seq>,<link type>,<ms> for a discover,
//                                   G,<seq>,<i or 0>,<ms> for a get-info (the controller
//                                   asked; ms since the responder started)
//   clear                        -> empties the log
//   reset                        -> every controller back to its start-up state; clear
// Each command is one line; each reply is one line, "ok ..." or "error <text>".
//
// A controller whose MAC is listed in a discover request does not answer it (it is
// already known to the requester). Discovery answers broadcasts, so it is refused
// unless the process runs in a test-bed network namespace (see DiscoveryNamespaceIsSafe).
#pragma once

#include "ControllerConfig.h"
#include "DiscoveryProtocol.h"

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The identity a simulated controller reports.
struct DiscoveryIdentity {
  int32_t linkType = 4;  // 3: VXC-A, 4: VXC-B
  MacAddress mac = {};
  std::string partNumber;  // 8-bit text; empty: not reported
  std::string name;        // UTF-8, sent as UTF-16BE; empty: not reported
  uint32_t ipAddress = 0;  // host order
  uint32_t subnetMask = 0;
  uint32_t gateway = 0;
  int32_t ipMode = 0;  // 0, 1, 2; -1: not reported
};

enum class DiscoveryAnswering { All, DiscoverOnly, Silent };

class DiscoveryResponder {
 public:
  explicit DiscoveryResponder(std::vector<DiscoveryIdentity> controllers);
  ~DiscoveryResponder();

  // Binds UDP 0.0.0.0:1324 and, when controlPort is not 0, a TCP control socket on
  // 0.0.0.0:controlPort, then starts the thread. False with *error on failure.
  bool Start(uint16_t controlPort, std::string* error);
  void Stop();

  // The replies to one received request (empty when none is due); logs the request.
  std::vector<std::vector<uint8_t>> Answer(const uint8_t* data, size_t size);
  // One control command line (without its newline) -> one reply line.
  std::string Control(const std::string& line);

  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

 private:
  struct Controller {
    DiscoveryIdentity identity;
    DiscoveryAnswering answering = DiscoveryAnswering::All;
  };

  void Loop();
  std::vector<uint8_t> GetInfoReply(const Controller& controller, const uint8_t* request,
                                    size_t size) const;
  uint32_t ElapsedMs() const;

  const std::vector<DiscoveryIdentity> m_initial;
  std::mutex m_lock;  // guards m_controllers and m_log
  std::vector<Controller> m_controllers;
  std::vector<std::string> m_log;
  const uint64_t m_startMs;

  int m_udp = -1;
  int m_listen = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// True when every network interface of this process's namespace, except loopback,
// is one of the test bed's (named "tvb..."): answering broadcasts is safe there.
bool DiscoveryNamespaceIsSafe(std::string* offending);

// Command-line options of discovery, taken by main from the arguments the other
// options left over:
//   --discovery          answer discovery for every configured controller
//   --control-port N     the control socket's TCP port (default: none)
struct DiscoveryOptions {
  bool enabled = false;
  uint16_t controlPort = 0;
};
extern const char* const DISCOVERY_USAGE;

// Takes the discovery options out of *args, leaving the others; false with *error on
// a malformed value.
bool ParseDiscoveryOptions(std::vector<std::string>* args, DiscoveryOptions* options,
                           std::string* error);

// What each configured controller reports.
std::vector<DiscoveryIdentity> DiscoveryIdentities(const std::vector<ControllerConfig>& configs);

// A started responder for these controllers; null with *error when discovery is
// refused here (not in the test bed) or its sockets cannot be opened.
std::unique_ptr<DiscoveryResponder> StartDiscovery(const DiscoveryOptions& options,
                                                   const std::vector<ControllerConfig>& configs,
                                                   std::string* error);

// "02:00:5e:00:00:01" -> MAC; false on any other form.
bool ParseMacAddress(const std::string& text, MacAddress* mac);
// "10.1.2.3" -> host-order address; false on any other form.
bool ParseIPv4(const std::string& text, uint32_t* address);
