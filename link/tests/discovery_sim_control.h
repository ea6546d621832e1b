// The simulator's control socket (simulator/Discovery.h) from a Windows test in the
// bed's pc namespace: TAVRO_SIM_CONTROL names it (host:port). Header-only; the caller
// has started Winsock.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// One line to the simulator's control socket, one line back ("" on failure).
inline std::string SimControl(const std::string& command) {
  const char* target = std::getenv("TAVRO_SIM_CONTROL");
  if (!target) return "";
  std::string text(target);
  std::string host = text.substr(0, text.find(':'));
  std::string port = text.substr(text.find(':') + 1);
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return "";
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD timeoutMs = 5000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
  std::string reply;
  if (connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0) {
    std::string line = command + "\n";
    send(s, line.data(), static_cast<int>(line.size()), 0);
    char buffer[4096];
    for (int n; reply.find('\n') == std::string::npos &&
                (n = recv(s, buffer, sizeof buffer, 0)) > 0;) {
      reply.append(buffer, n);
    }
  }
  closesocket(s);
  freeaddrinfo(found);
  if (reply.find('\n') != std::string::npos) reply.resize(reply.find('\n'));
  return reply;
}

// A request as the simulator logged it.
struct Request {
  char kind;       // 'D' discover, 'G' get-info
  unsigned sequence;
  int parameter;   // link type (D) or controller number asked (G)
  unsigned ms;     // simulator's clock
};

inline std::vector<Request> SimLog() {
  std::vector<Request> requests;
  std::istringstream in(SimControl("log"));
  std::string token;
  in >> token;  // "ok"
  while (in >> token) {
    Request r = {};
    if (std::sscanf(token.c_str(), "%c,%u,%d,%u", &r.kind, &r.sequence, &r.parameter, &r.ms) == 4) {
      requests.push_back(r);
    }
  }
  return requests;
}
