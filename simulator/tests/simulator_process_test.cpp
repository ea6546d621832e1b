// tavro-simulator as a program: one command starts it, it answers on its address,
// records the points, refuses bad options, and stops cleanly on SIGTERM and SIGINT.
// Loopback only (127.0.75.x).
#include "LinkProtocol.h"
#include "ControllerTypes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Starts the real simulator binary, talks to it over loopback UDP and checks its output, exit
// status and record file. Simulator owns the child process and the pipe its output arrives on, and
// Exchange sends one link message and waits for the matching reply. A test first waits for the
// start-up text, because before that the controllers may not be listening yet. The child gets this
// process's environment through the variable declared here.
extern char** environ;

namespace {

// The simulator as a child process; its standard output is read through a pipe.
class Simulator {
 public:
  // If the pipe or the spawn fails, m_pid stays or becomes -1, which a test can check through
  // Pid().
  explicit Simulator(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Standard error goes into the same pipe, so error messages can be found by WaitForOutput too.
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The program name must be inserted before the pointers below are collected, because inserting
    // moves the strings and would leave those pointers dangling.
    args.insert(args.begin(), TAVRO_SIMULATOR_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, TAVRO_SIMULATOR_PATH, &actions, nullptr, argv.data(), environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its copy of the write end, or read would never report the end of
    // output after the child exits.
    close(out[1]);
    m_out = out[0];
  }
  // A child that Wait has already reaped is not killed, as its process id may by then belong to
  // another process. Otherwise waitpid after the kill keeps it from staying a zombie.
  ~Simulator() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
  }

  // Output until `text` appears or the child's output ends, at most 3 s.
  bool WaitForOutput(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The search covers all output so far, so text that arrived earlier or was split between two
    // reads is still found.
    while (m_output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd fd{m_out, POLLIN, 0};
      // The short timeout lets the loop check its deadline even when the child prints nothing.
      if (poll(&fd, 1, 50) <= 0) continue;
      char buffer[256];
      ssize_t n = read(m_out, buffer, sizeof buffer);
      if (n <= 0) return m_output.find(text) != std::string::npos;
      m_output.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  // Exit status within 3 s, or -1.
  int Wait() {
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exited = true;
        // Death by a signal is reported as 128 plus its number, as shells do: SIGTERM (15) gives
        // 143, so it can't pass for a clean exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  pid_t Pid() const { return m_pid; }
  const std::string& Output() const { return m_output; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  bool m_exited = false;
  std::string m_output;
};

// One exchange with the controller at address (host order); false without a reply.
bool Exchange(uint32_t address, const LinkMessage& request, LinkMessage* reply) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  to.sin_port = htons(LINK_CONTROLLER_PORT);
  const std::vector<uint8_t> bytes = EncodeLinkMessage(request);
  bool ok = false;
  // UDP may lose a datagram, so the same bytes are sent up to ten times, with 100 ms to wait for
  // each reply. A datagram that AcceptLinkReply refuses also leads to another attempt.
  for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    pollfd fd{s, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    uint8_t buffer[LINK_MAX_DATAGRAM];
    ssize_t n = recv(s, buffer, sizeof buffer, 0);
    ok = n > 0 && AcceptLinkReply(request, buffer, static_cast<size_t>(n), reply);
  }
  close(s);
  return ok;
}

// A write takes its count from the number of words. A read carries no words, so it must pass the
// count itself.
LinkMessage Message(uint8_t op, uint32_t id, int32_t file, int32_t element,
                    std::vector<uint32_t> words, int32_t count = -1) {
  LinkMessage m;
  m.op = op;
  m.id = id;
  m.file = file;
  m.element = element;
  m.count = count >= 0 ? count : static_cast<int32_t>(words.size());
  m.words = std::move(words);
  return m;
}

std::string TempPath(const char* name) {
  // The process id keeps test runs at the same time from sharing a record file.
  return std::string("/tmp/tavro-simulator-test-") + std::to_string(getpid()) + "-" + name;
}

TEST(SimulatorProcess, AnswersRecordsAndStopsOnSignal) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::string record = TempPath("record.log");
    Simulator sim(
        {"--model", "A", "--bind", "127.0.75.1", "--controllers", "2", "--record", record});
    ASSERT_GT(sim.Pid(), 0);
    ASSERT_TRUE(sim.WaitForOutput("VXC-A at 127.0.75.2:47100, file 56")) << sim.Output();

    LinkMessage reply;
    ASSERT_TRUE(Exchange(0x7F004B01, Message(LINK_OP_HELLO, 1, 0, 0, {}), &reply));
    ASSERT_TRUE(
        Exchange(0x7F004B02, Message(LINK_OP_WRITE, 2, 56, ELEM_SAMPLE_INDEX, {4}), &reply));
    // Writing SYNC_NEW_POINT completes the point, and this is what produces the line in the
    // record.
    ASSERT_TRUE(
        Exchange(0x7F004B02, Message(LINK_OP_WRITE, 3, 56, ELEM_SYNC, {SYNC_NEW_POINT}), &reply));
    EXPECT_EQ(reply.status, LINK_STATUS_OK);
    // Exchange succeeds because a reply did arrive; the refusal shows only in its status. File
    // 1024 doesn't exist on this model, whose file is 56.
    ASSERT_TRUE(Exchange(0x7F004B01, Message(LINK_OP_READ, 4, 1024, ELEM_SYNC, {}, 1), &reply));
    EXPECT_EQ(reply.status, LINK_STATUS_BAD_FILE);

    kill(sim.Pid(), signal);
    // Status 0 shows that the signal was handled: dying from it would give 143 or 130.
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_TRUE(sim.WaitForOutput("stopped"));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(record.c_str());
    EXPECT_NE(text.str().find("\n0 "), std::string::npos) << text.str();
    // The fields are address, file, index, count, six pose values and the elements written. Only
    // index 4 was written before the sync, so count and pose are still 0 and the list is 138,6.
    EXPECT_NE(text.str().find(" 127.0.75.2 56 4 0 0 0 0 0 0 0 138,6\n"), std::string::npos)
        << text.str();
  }
}

TEST(SimulatorProcess, RefusesToStartWithoutItsAddressOrOptions) {
  Simulator first({"--bind", "127.0.75.9"});
  // The first simulator must have its address before the rows run, or the "address taken" row
  // could win the race for it.
  ASSERT_TRUE(first.WaitForOutput("VXC-B at 127.0.75.9"));
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  // Status 1 means that the options were good but starting failed, and 2 means that the command
  // line itself was refused.
  const Row rows[] = {
      {"address taken", {"--bind", "127.0.75.9"}, 1, "bind 127.0.75.9:47100"},
      {"unknown option", {"--colour", "red"}, 2, "unknown argument '--colour'"},
      {"bad model", {"--model", "Z"}, 2, "--model: bad value 'Z'"},
      {"record folder missing",
       {"--bind", "127.0.75.8", "--record", "/nonexistent/x.log"},
       1,
       "/nonexistent/x.log"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Simulator sim(row.args);
    EXPECT_EQ(sim.Wait(), row.status);
    // The message can be read after the exit because the pipe keeps unread data until this end is
    // closed.
    EXPECT_TRUE(sim.WaitForOutput(row.says)) << sim.Output();
  }
}

}  // namespace
