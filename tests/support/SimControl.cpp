// The simulator's control socket: see SimControl.h.
#include "SimControl.h"

#include "WinHandles.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

// Opens a new connection for each command and returns the first line of the reply without its line
// end. Without a usable target or a connection the answer is "".
std::string SimControl(const std::string& command) {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  const char* target = std::getenv("TAVRO_SIM_CONTROL");
  if (!started || !target) return "";
  const std::string text(target);
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return "";
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(text.c_str() + colon + 1)));
  // The host must be a dotted IPv4 address; a name such as localhost is not looked up and gives
  // "".
  if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1) return "";

  const UniqueSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!s) return "";
  DWORD timeoutMs = 5000;
  setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs),
             sizeof timeoutMs);
  std::string reply;
  if (connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string line = command + "\n";
    send(s.get(), line.data(), static_cast<int>(line.size()), 0);
    char buffer[4096];
    // A reply may come in pieces, so reading goes on until a line end, a closed connection or 5
    // seconds without data.
    for (int n; reply.find('\n') == std::string::npos &&
                (n = recv(s.get(), buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, n);
  }
  if (reply.find('\n') != std::string::npos) reply.resize(reply.find('\n'));
  return reply;
}

// Parses tokens of the form kind,sequence,parameter,ms: "R,5,-2,130" gives 'R', 5, -2 and 130.
// Tokens lacking one of the four are skipped, and an empty reply gives an empty list.
std::vector<Request> SimLog() {
  std::vector<Request> requests;
  std::istringstream in(SimControl("log"));
  std::string token;
  in >> token;  // "ok"
  while (in >> token) {
    Request r = {};
    if (std::sscanf(token.c_str(), "%c,%u,%d,%u", &r.kind, &r.sequence, &r.parameter, &r.ms) == 4)
      requests.push_back(r);
  }
  return requests;
}
