// The simulator's discovery responder: see Discovery.h. Answer and Control run on the
// responder's thread (and directly in tests); m_lock guards the controllers' state.
#include "Discovery.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// A steady clock keeps the logged times from jumping when the wall clock is set.
uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Header of a reply to `request`, from `controller`, with `parameter` in byte 21.
std::vector<uint8_t> ReplyHeader(const uint8_t* request, const MacAddress& controller,
                                 uint8_t command, uint8_t parameter) {
  // The length bytes 0 and 1 stay zero here; SetLengthField fills them once the datagram is
  // complete. The requester's source address becomes the destination, and bytes 4 and 5 are echoed
  // from the request.
  std::vector<uint8_t> out(DISCOVERY_HEADER_SIZE, 0);
  out[2] = 0x00;
  out[3] = 0x02;
  out[4] = request[4];
  out[5] = request[5];
  out[DISCOVERY_OFFSET_KIND] = DISCOVERY_KIND_REPLY;
  std::copy(request + DISCOVERY_OFFSET_SOURCE, request + DISCOVERY_OFFSET_SOURCE + 6,
            out.begin() + DISCOVERY_OFFSET_DESTINATION);
  std::copy(controller.begin(), controller.end(), out.begin() + DISCOVERY_OFFSET_SOURCE);
  out[DISCOVERY_OFFSET_COMMAND] = command | DISCOVERY_REPLY_BIT;
  out[DISCOVERY_OFFSET_PARAMETER] = parameter;
  return out;
}

// The length leaves out its own two bytes and is stored low byte first: a 256-byte datagram gives
// 254, so FE 00. Call it after the last append.
void SetLengthField(std::vector<uint8_t>& datagram) {
  size_t length = datagram.size() - 2;
  datagram[0] = static_cast<uint8_t>(length & 0xFF);
  datagram[1] = static_cast<uint8_t>(length >> 8);
}

// An absent item still takes two bytes, its tag and a zero length, so the requester gets an answer
// for that code. The length is one byte, so callers must keep values to 255 bytes.
void PutItem(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& value,
             bool present) {
  out.push_back(static_cast<uint8_t>((present ? ITEM_TAG_VALUE : ITEM_TAG_NONE) | code));
  out.push_back(static_cast<uint8_t>(present ? value.size() : 0));
  if (present) out.insert(out.end(), value.begin(), value.end());
}

std::vector<uint8_t> BigEndian32(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// UTF-8 -> UTF-16BE bytes; a malformed sequence becomes U+FFFD. At most 127 units,
// so the value fits its one-byte length.
std::vector<uint8_t> Utf16BE(const std::string& text) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t unit) {
    out.push_back(static_cast<uint8_t>(unit >> 8));
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
  };
  // A pass adds at most four bytes, so the last one starts at 250 or less and the result stays
  // within 254 bytes, which is 127 units.
  for (size_t i = 0; i < text.size() && out.size() + 4 <= 254;) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The value 9 marks a byte that cannot start a sequence; the test for extra <= 3 then rejects
    // it.
    size_t extra = lead < 0x80         ? 0
                   : (lead >> 5) == 6  ? 1
                   : (lead >> 4) == 14 ? 2
                   : (lead >> 3) == 30 ? 3
                                       : 9;
    // The mask keeps the payload bits of the lead byte: 0x7F for one byte, 0x1F for two, 0x0F for
    // three and 0x07 for four.
    uint32_t point = lead & (0x7F >> (extra == 0 ? 0 : extra + 1));
    // A sequence cut off by the end of the text fails here, before its missing bytes would be
    // read.
    bool ok = extra <= 3 && i + extra < text.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3F);
    }
    // After a malformed sequence only one byte is skipped, so a valid character right behind a
    // broken lead byte is still decoded.
    i += ok ? extra + 1 : 1;
    if (!ok || point > 0x10FFFF) point = 0xFFFD;
    if (point >= 0x10000) {
      // Points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
      // 0xD83D and 0xDE00.
      put(0xD800 | ((point - 0x10000) >> 10));
      put(0xDC00 | ((point - 0x10000) & 0x3FF));
    } else {
      put(point);
    }
  }
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

DiscoveryResponder::DiscoveryResponder(std::vector<DiscoveryIdentity> controllers)
    : m_initial(std::move(controllers)), m_startMs(NowMs()) {
  // The parameter has been moved from, so the working list is built from m_initial, which stays
  // unchanged for the reset command.
  for (const DiscoveryIdentity& identity : m_initial) m_controllers.push_back({identity});
}

// Destroying a thread that is still joinable ends the program, so Stop has to join it first.
DiscoveryResponder::~DiscoveryResponder() { Stop(); }

uint32_t DiscoveryResponder::ElapsedMs() const {
  // The cast wraps to 0 after about 49.7 days.
  return static_cast<uint32_t>(NowMs() - m_startMs);
}

std::vector<std::vector<uint8_t>> DiscoveryResponder::Answer(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> replies;
  // The size test comes first, so the fixed header offsets are read only when they exist.
  // Datagrams refused here are not logged.
  if (size < DISCOVERY_HEADER_SIZE || data[2] != 0x00 || data[3] != 0x02 ||
      data[DISCOVERY_OFFSET_KIND] != DISCOVERY_KIND_REQUEST) {
    return replies;
  }
  uint16_t sequence = ReadLE16(data, DISCOVERY_OFFSET_SEQUENCE);
  uint8_t command = data[DISCOVERY_OFFSET_COMMAND];
  // Held until the replies are built, so a control command cannot change a controller halfway
  // through an answer.
  std::lock_guard<std::mutex> guard(m_lock);

  if (command == CMD_DISCOVER) {
    int32_t linkType = data[DISCOVERY_OFFSET_PARAMETER];
    m_log.push_back("D," + std::to_string(sequence) + "," + std::to_string(linkType) + "," +
                    std::to_string(ElapsedMs()));
    // Known MACs, bounded by the datagram.
    std::vector<MacAddress> known;
    size_t listed = size > 22 ? data[22] : 0;
    // Entry i occupies bytes 24 + 6i to 29 + 6i. The size test overrules the count in the request:
    // 36 bytes that claim five entries yield two.
    for (size_t i = 0; i < listed && 24 + 6 * (i + 1) <= size; ++i) {
      MacAddress mac;
      std::copy(data + 24 + 6 * i, data + 30 + 6 * i, mac.begin());
      known.push_back(mac);
    }
    for (const Controller& controller : m_controllers) {
      // Only Silent is skipped; a DiscoverOnly controller does answer here and is held back in the
      // get-info branch.
      if (controller.answering == DiscoveryAnswering::Silent) continue;
      if (controller.identity.linkType != linkType) continue;
      if (std::find(known.begin(), known.end(), controller.identity.mac) != known.end()) continue;
      std::vector<uint8_t> reply =
          ReplyHeader(data, controller.identity.mac, CMD_DISCOVER, static_cast<uint8_t>(linkType));
      SetLengthField(reply);
      replies.push_back(reply);
    }
  } else if (command == CMD_GET_INFO) {
    MacAddress destination;
    std::copy(data + DISCOVERY_OFFSET_DESTINATION, data + DISCOVERY_OFFSET_DESTINATION + 6,
              destination.begin());
    size_t asked = 0;
    // The number is kept from 1 so that 0 can mean no match, in the log as well as below. If
    // several controllers share the MAC, the last one is taken.
    for (size_t i = 0; i < m_controllers.size(); ++i) {
      if (m_controllers[i].identity.mac == destination) asked = i + 1;
    }
    // Logged before the answering mode is looked at, so tests also see requests that get no reply.
    m_log.push_back("G," + std::to_string(sequence) + "," + std::to_string(asked) + "," +
                    std::to_string(ElapsedMs()));
    if (asked != 0 && m_controllers[asked - 1].answering == DiscoveryAnswering::All) {
      replies.push_back(GetInfoReply(m_controllers[asked - 1], data, size));
    }
  }
  return replies;
}

// Walks the requested item codes in order and appends one item for each. The caller must hold
// m_lock and have checked that size covers the header, or the subtraction below would wrap.
std::vector<uint8_t> DiscoveryResponder::GetInfoReply(const Controller& controller,
                                                      const uint8_t* request, size_t size) const {
  const DiscoveryIdentity& id = controller.identity;
  size_t codes = request[DISCOVERY_OFFSET_PARAMETER];
  // The parameter byte gives the number of codes, but no more are read than the datagram holds.
  if (codes > size - DISCOVERY_HEADER_SIZE) codes = size - DISCOVERY_HEADER_SIZE;
  std::vector<uint8_t> reply = ReplyHeader(request, id.mac, CMD_GET_INFO, 0);
  uint8_t items = 0;
  for (size_t i = 0; i < codes; ++i) {
    uint8_t code = request[DISCOVERY_HEADER_SIZE + i];
    // Each item is built apart from the reply so that its size is known before it is added. The
    // first one that does not fit ends the loop, even if a later one would be small enough.
    std::vector<uint8_t> item;
    switch (code) {
      case ITEM_IP_ADDRESS: PutItem(item, code, BigEndian32(id.ipAddress), true); break;
      case ITEM_SUBNET_MASK: PutItem(item, code, BigEndian32(id.subnetMask), true); break;
      case ITEM_GATEWAY: PutItem(item, code, BigEndian32(id.gateway), true); break;
      case ITEM_PART_NUMBER: {
        // Cut to what the one-byte length can express.
        std::string text = id.partNumber.substr(0, 255);
        PutItem(item, code, std::vector<uint8_t>(text.begin(), text.end()), !text.empty());
        break;
      }
      case ITEM_IP_MODE:
        PutItem(item, code, {static_cast<uint8_t>(id.ipMode)}, id.ipMode >= 0);
        break;
      case ITEM_CONTROLLER_NAME: PutItem(item, code, Utf16BE(id.name), !id.name.empty()); break;
      // Codes not handled above are answered as absent items rather than skipped.
      default: PutItem(item, code, {}, false); break;
    }
    // A reply never exceeds the requester's 256-byte buffer: items past it are left out.
    if (reply.size() + item.size() > DISCOVERY_MAX_DATAGRAM) break;
    reply.insert(reply.end(), item.begin(), item.end());
    ++items;
  }
  // The header was made with 0 here, because the item count is known only after the loop.
  reply[DISCOVERY_OFFSET_PARAMETER] = items;
  SetLengthField(reply);
  return reply;
}

std::string DiscoveryResponder::Control(const std::string& line) {
  std::vector<std::string> words = Words(line);
  if (words.empty()) return "error empty command";
  const std::string& command = words[0];
  std::lock_guard<std::mutex> guard(m_lock);

  // Turns the number in the second word into an index: "3" gives 2. Zero, numbers above the
  // controller count and trailing characters such as "3x" are refused, and *index is then left
  // alone.
  auto controllerIndex = [&](size_t* index) {
    if (words.size() < 2) return false;
    char* end = nullptr;
    unsigned long number = std::strtoul(words[1].c_str(), &end, 10);
    if (*end != '\0' || number < 1 || number > m_controllers.size()) return false;
    *index = number - 1;
    return true;
  };

  if (command == "count") return "ok " + std::to_string(m_controllers.size());
  if (command == "log") {
    std::string reply = "ok";
    for (const std::string& entry : m_log) reply += " " + entry;
    return reply;
  }
  if (command == "clear") {
    m_log.clear();
    return "ok";
  }
  if (command == "reset") {
    m_controllers.clear();
    // Rebuilding the list also puts each answering mode back to All, its default.
    for (const DiscoveryIdentity& identity : m_initial) m_controllers.push_back({identity});
    m_log.clear();
    return "ok";
  }
  if (command == "mode") {
    size_t index = 0;
    if (!controllerIndex(&index) || words.size() != 3)
      return "error usage: mode <i> all|discover|silent";
    if (words[2] == "all") {
      m_controllers[index].answering = DiscoveryAnswering::All;
    } else if (words[2] == "discover") {
      m_controllers[index].answering = DiscoveryAnswering::DiscoverOnly;
    } else if (words[2] == "silent") {
      m_controllers[index].answering = DiscoveryAnswering::Silent;
    } else {
      return "error unknown mode " + words[2];
    }
    return "ok";
  }
  if (command == "name") {
    size_t index = 0;
    if (!controllerIndex(&index)) return "error usage: name <i> [<text>]";
    // The name is the rest of the line after the index, as typed.
    std::istringstream in(line);
    std::string skip, name;
    in >> skip >> skip;
    std::getline(in, name);
    // Only the one separating space is dropped; further leading spaces belong to the name. With no
    // text the name becomes empty, and GetInfoReply then reports it as absent.
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    m_controllers[index].identity.name = name;
    return "ok";
  }
  return "error unknown command " + command;
}

bool DiscoveryResponder::Start(uint16_t controlPort, std::string* error) {
  // The message is built before Stop runs, because closing the sockets could change errno. Stop
  // also releases whatever was opened so far.
  auto fail = [&](const char* what) {
    *error = std::string(what) + ": " + std::strerror(errno);
    Stop();
    return false;
  };
  int on = 1;
  m_udp = socket(AF_INET, SOCK_DGRAM, 0);
  if (m_udp < 0) return fail("discovery socket");
  setsockopt(m_udp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(DISCOVERY_CONTROLLER_PORT);
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (bind(m_udp, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    return fail("discovery bind to port 1324");
  }
  if (controlPort != 0) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0) return fail("control socket");
    // Lets a restarted simulator bind the port while old control connections are still in
    // TIME_WAIT.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    local.sin_port = htons(controlPort);
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        listen(m_listen, 8) != 0) {
      return fail("control bind");
    }
  }
  // Must precede the thread: after an earlier Stop the flag is still true, and Loop would return
  // at once.
  m_stop = false;
  m_thread = std::thread(&DiscoveryResponder::Loop, this);
  return true;
}

// Joins before closing, so Loop never polls a closed descriptor. Setting both descriptors to -1
// makes repeated calls harmless, as when the destructor follows an explicit Stop or a failed
// Start.
void DiscoveryResponder::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_udp >= 0) close(m_udp);
  if (m_listen >= 0) close(m_listen);
  m_udp = m_listen = -1;
}

void DiscoveryResponder::Loop() {
  struct Client {
    int fd;
    std::string pending;
  };
  std::vector<Client> clients;
  while (!m_stop) {
    // Rebuilt on each pass with a fixed order: the UDP socket at 0, the listening socket at 1 if
    // there is one, then the clients in the order of their list.
    std::vector<pollfd> fds = {{m_udp, POLLIN, 0}};
    if (m_listen >= 0) fds.push_back({m_listen, POLLIN, 0});
    size_t firstClient = fds.size();
    for (const Client& client : clients) fds.push_back({client.fd, POLLIN, 0});
    // The 100 ms timeout bounds how long an idle loop takes to notice m_stop.
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;

    if (fds[0].revents & POLLIN) {
      uint8_t buffer[1500];
      sockaddr_in from = {};
      socklen_t fromLength = sizeof from;
      ssize_t received = recvfrom(m_udp, buffer, sizeof buffer, 0,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (received > 0) {
        // The reply goes to the sender's address but to the fixed local port, whatever port the
        // request came from.
        from.sin_port = htons(DISCOVERY_LOCAL_PORT);
        for (const auto& reply : Answer(buffer, static_cast<size_t>(received))) {
          sendto(m_udp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                 sizeof from);
        }
      }
    }
    if (m_listen >= 0 && (fds[1].revents & POLLIN)) {
      int fd = accept(m_listen, nullptr, nullptr);
      // The new client has no entry in fds yet. It goes to the end of the list, so the indices of
      // the older clients still match, and it is polled from the next pass on.
      if (fd >= 0) clients.push_back({fd, std::string()});
    }
    for (size_t i = firstClient; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Client& client = clients[i - firstClient];
      char buffer[512];
      ssize_t received = recv(client.fd, buffer, sizeof buffer, 0);
      // Zero means the peer closed, a negative value an error. A client that has piled up more
      // than 4096 bytes without a newline is dropped as well.
      if (received <= 0 || client.pending.size() > 4096) {
        close(client.fd);
        // Only marked here: erasing now would shift the later clients away from their fds entries.
        // They are removed after the loop.
        client.fd = -1;
        continue;
      }
      client.pending.append(buffer, static_cast<size_t>(received));
      // One receive may bring several commands or part of one; an unfinished line waits in pending
      // for the next data.
      for (size_t end; (end = client.pending.find('\n')) != std::string::npos;) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string reply = Control(line) + "\n";
        // MSG_NOSIGNAL keeps a client that has already gone from ending the process with SIGPIPE.
        send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
    clients.erase(
        std::remove_if(clients.begin(), clients.end(), [](const Client& c) { return c.fd < 0; }),
        clients.end());
  }
  for (const Client& client : clients) close(client.fd);
}

// Looks for the first interface that is neither "lo" nor named with the prefix "tvb" and reports
// it. An unreadable interface list counts as a refusal too.
bool DiscoveryNamespaceIsSafe(std::string* offending) {
  struct if_nameindex* names = if_nameindex();
  if (!names) {
    *offending = "(interfaces unreadable)";
    return false;
  }
  bool safe = true;
  // The list ends with an entry whose index is 0. The names belong to the list, so they are copied
  // before it is freed.
  for (struct if_nameindex* entry = names; entry->if_index != 0; ++entry) {
    std::string name = entry->if_name;
    if (name == "lo" || name.rfind("tvb", 0) == 0) continue;
    *offending = name;
    safe = false;
    break;
  }
  if_freenameindex(names);
  return safe;
}

bool ParseMacAddress(const std::string& text, MacAddress* mac) {
  unsigned parts[6];
  char tail;
  // The trailing %c catches extra text: it would raise the result from 6 to 7.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &parts[0], &parts[1], &parts[2],
                  &parts[3], &parts[4], &parts[5], &tail) != 6) {
    return false;
  }
  for (int i = 0; i < 6; ++i) (*mac)[i] = static_cast<uint8_t>(parts[i]);
  // %2x also accepts a single digit, so "2:0:0:0:0:1" gets this far and is refused by its length.
  // *mac has been overwritten by then.
  return text.size() == 17;
}

bool ParseIPv4(const std::string& text, uint32_t* address) {
  in_addr parsed;
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  *address = ntohl(parsed.s_addr);
  return true;
}

const char* const DISCOVERY_USAGE =
    "       [--discovery [--control-port N]]  (only inside the test bed's namespaces)\n";

bool ParseDiscoveryOptions(std::vector<std::string>* args, DiscoveryOptions* options,
                           std::string* error) {
  std::vector<std::string> others;
  for (size_t i = 0; i < args->size(); ++i) {
    const std::string& arg = (*args)[i];
    if (arg == "--discovery") {
      options->enabled = true;
    } else if (arg == "--control-port") {
      // Taking the value advances i, so it does not end up among the other arguments. A missing
      // value becomes an empty string, which the test below refuses.
      const std::string value = i + 1 < args->size() ? (*args)[++i] : std::string();
      char* end = nullptr;
      unsigned long port = std::strtoul(value.c_str(), &end, 10);
      // The range is checked on the wide number, before the cast to 16 bits could turn 65537 into
      // 1.
      if (value.empty() || *end != '\0' || port < 1 || port > 65535) {
        *error = "--control-port: bad value '" + value + "'";
        return false;
      }
      options->controlPort = static_cast<uint16_t>(port);
    } else {
      others.push_back(arg);
    }
  }
  // Checked after the loop so that the two options may come in either order. *args is replaced
  // only once everything has passed.
  if (options->controlPort != 0 && !options->enabled) {
    *error = "--control-port needs --discovery";
    return false;
  }
  *args = others;
  return true;
}

// Keeps the order of the configurations, so controller i of the control commands is the i-th
// configured one.
std::vector<DiscoveryIdentity> DiscoveryIdentities(const std::vector<ControllerConfig>& configs) {
  std::vector<DiscoveryIdentity> identities;
  for (const ControllerConfig& config : configs) {
    DiscoveryIdentity id;
    id.linkType = config.model;
    id.mac = config.mac;
    id.partNumber = config.partNumber;
    id.name = config.name;
    id.ipAddress = config.ipAddress;
    id.subnetMask = config.subnetMask;
    id.gateway = config.gateway;
    id.ipMode = config.ipMode;
    identities.push_back(id);
  }
  return identities;
}

std::unique_ptr<DiscoveryResponder> StartDiscovery(const DiscoveryOptions& options,
                                                   const std::vector<ControllerConfig>& configs,
                                                   std::string* error) {
  std::string offending;
  // Comes before any socket is opened, so a refused process never listens for broadcasts.
  if (!DiscoveryNamespaceIsSafe(&offending)) {
    *error =
        "--discovery answers broadcasts and runs only inside the test bed's network "
        "namespaces (scripts/netns.sh); this one has interface " +
        offending;
    return nullptr;
  }
  auto responder = std::make_unique<DiscoveryResponder>(DiscoveryIdentities(configs));
  if (!responder->Start(options.controlPort, error)) return nullptr;
  return responder;
}
