// EthernetBrowseTask end to end, under Wine in the test bed's pc namespace, against
// the simulator's controllers in lan (tests/netns/discovery_browse.sh starts them as
// kControllers lists them). Message-only windows listen; the simulator's control
// socket (TAVRO_SIM_CONTROL) changes the controllers and reports the requests it got.
#include "EthernetBrowseTask.h"
#include "PlatformSeams.h"
#include "MessageBoxes.h"
#include "SimControl.h"
#include "TestBedGuard.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Nothrow allocations are tracked until freed: the task makes its posted copies with
// them (and nothing else in this program does), so a copy whose post failed and that
// nobody freed stays tracked.
namespace {
// Guards the table below, since new and delete may run on several threads at once. A spin flag
// needs no allocation, which would lead back into these operators.
std::atomic_flag g_trackBusy = ATOMIC_FLAG_INIT;
// A fixed array for the same reason: recording a block must not allocate. Blocks beyond 4096 live
// ones are handed out but not recorded.
void* g_tracked[4096];
int g_trackedCount = 0;

// Holds the flag for a scope. The acquire and release orderings make the table changes of one
// holder visible to the next. It is not recursive: code under it must not allocate, free or take a
// second guard, or it would spin forever.
struct TrackGuard {
  TrackGuard() {
    while (g_trackBusy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~TrackGuard() { g_trackBusy.clear(std::memory_order_release); }
};
// Returns null when memory runs out, as the nothrow forms must, and records only blocks that
// exist.
void* TrackedAlloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  TrackGuard guard;
  if (p && g_trackedCount < 4096) g_tracked[g_trackedCount++] = p;
  return p;
}
// A pointer that was never recorded, such as one from the throwing new, is simply not found and
// nothing changes.
void Untrack(void* p) {
  TrackGuard guard;
  for (int i = 0; i < g_trackedCount; ++i) {
    if (g_tracked[i] == p) {
      // The last entry fills the gap, so the table stays dense but not in order of allocation.
      g_tracked[i] = g_tracked[--g_trackedCount];
      return;
    }
  }
}
int TrackedOutstanding() {
  TrackGuard guard;
  return g_trackedCount;
}
}  // namespace

// The throwing form records nothing, so ordinary containers and strings do not show in the count.
// It uses malloc like the nothrow form, which lets a single delete serve both.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return TrackedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return TrackedAlloc(size);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  // This has to come before the free. Once freed, the address could be handed to another thread
  // and recorded again, and a late Untrack would then drop the entry of the new block.
  Untrack(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// As tests/netns/discovery_browse.sh starts them.
struct SimulatedController {
  MacAddress mac;
  const wchar_t* part;
  const wchar_t* name;
  uint32_t ip, mask, gateway;
  int32_t linkType, ipMode;
};
// clang-format off
const SimulatedController kControllers[] = {
    {{0x02, 0x00, 0x5E, 0x10, 0x00, 0x01}, L"VXC-B-2000", L"Bay 1", 0x0AD5010B, 0xFFFFFF00,
     0x0AD50101, 4, 1},
    {{0x02, 0x00, 0x5E, 0x10, 0x00, 0x02}, L"VXC-A-1000", L"Bay 2", 0x0AD5010C, 0xFFFFFF00,
     0x0AD50101, 3, 0},
    {{0x02, 0x00, 0x5E, 0x10, 0x00, 0x03}, L"VXC-B-2000", L"Spare", 0x0AD5010D, 0xFFFF0000,
     0x0AD501FE, 4, 2},
};
// clang-format on

EthernetDevice Expected(int number) {  // controller number from 1
  // Valid for 1 to 3 only; there is no range check, so callers first make sure that Number did not
  // return 0.
  const SimulatedController& c = kControllers[number - 1];
  EthernetDevice device;
  // The tests compare whole records, so this flag has to match too, not just the fields that come
  // from the controller.
  device.reported = true;
  device.mac = c.mac;
  device.partNumber = c.part;
  device.controllerName = c.name;
  device.ipAddress = c.ip;
  device.subnetMask = c.mask;
  device.gateway = c.gateway;
  device.linkType = c.linkType;
  device.ipMode = c.ipMode;
  return device;
}

// Text for failure messages. The wide strings are narrowed character by character, which suits the
// plain ASCII names used here.
std::string Describe(const EthernetDevice& d) {
  char text[256];
  std::snprintf(text, sizeof text, "mac ..:%02x ip %08x mask %08x gw %08x type %d mode %d %s",
                d.mac[5], d.ipAddress, d.subnetMask, d.gateway, d.linkType, d.ipMode,
                d.reported ? "reported" : "new");
  return std::string(text) + " name '" +
         std::string(d.controllerName.begin(), d.controllerName.end()) + "' part '" +
         std::string(d.partNumber.begin(), d.partNumber.end()) + "'";
}

// The runs of consecutive get-info requests for one controller.
std::vector<std::vector<Request>> QueryRuns(const std::vector<Request>& log, int number) {
  // Any other request ends a run, be it a broadcast or a query to another controller. For
  // controller 3 the log G3 G3 D G3 gives two runs, of two and one.
  std::vector<std::vector<Request>> runs;
  bool inRun = false;
  for (const Request& r : log) {
    bool match = r.kind == 'G' && r.parameter == number;
    if (match && !inRun) runs.emplace_back();
    if (match) runs.back().push_back(r);
    inRun = match;
  }
  return runs;
}

// What one listening window received.
struct Received {
  std::vector<EthernetDevice> updated;
  std::vector<MacAddress> removed;
  // With keep set, the posted objects stay alive until the end of the test, so that
  // their addresses show that every window got a copy of its own.
  bool keep = false;
  std::vector<std::unique_ptr<EthernetDevice>> keptDevices;
  std::vector<std::unique_ptr<uint8_t[]>> keptMacs;
  // Addresses of all received objects. Without keep a freed address can be used again for a later
  // object, so the size of the set equals the number of objects only when keep is set.
  std::set<const void*> objects;
};

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Still null while the window is being created, because CreateListener sets it afterwards; the
  // two device messages that use it come later.
  auto* received = reinterpret_cast<Received*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_DEVICE_UPDATED) {
    // Ownership arrives with the message: the record is freed on return unless keep moves it into
    // keptDevices.
    std::unique_ptr<EthernetDevice> device(reinterpret_cast<EthernetDevice*>(lParam));
    received->objects.insert(device.get());
    received->updated.push_back(*device);
    if (received->keep) received->keptDevices.push_back(std::move(device));
    return 0;
  }
  if (message == WM_DEVICE_REMOVED) {
    std::unique_ptr<uint8_t[]> mac(reinterpret_cast<uint8_t*>(lParam));
    received->objects.insert(mac.get());
    MacAddress copy;
    // The message carries six bare bytes without a length, so the count is fixed here.
    std::copy(mac.get(), mac.get() + 6, copy.begin());
    received->removed.push_back(copy);
    if (received->keep) received->keptMacs.push_back(std::move(mac));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The Received object must outlive the window, which keeps a plain pointer to it.
HWND CreateListener(Received* received) {
  // The static initialiser registers the class once for the whole program; registering the same
  // name for every listener would fail from the second on.
  static ATOM atom = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ListenerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavroBrowseListener";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  HWND window = CreateWindowExW(0, L"TavroBrowseListener", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(received));
  return window;
}

// Dispatches messages until the simulator's log satisfies done (asked every 200 ms),
// at most 10 s.
template <typename Done>
bool WaitForLog(Done done) {
  // Fifty rounds of 200 ms make up the 10 s. Messages are dispatched before each look at the log,
  // so listeners keep receiving while the test waits.
  for (int i = 0; i < 50; ++i) {
    PumpFor(200);
    if (done(SimLog())) return true;
  }
  return false;
}

// Long enough for two browse cycles of the three controllers.
constexpr DWORD kTwoCycles = 1300;

// Maps a MAC back to the controller number from 1, with 0 for a MAC that is not in the table.
int Number(const MacAddress& mac) {
  for (int i = 0; i < 3; ++i) {
    if (kControllers[i].mac == mac) return i + 1;
  }
  return 0;
}

class BrowseInBed : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A skip leaves SetUp at once but TearDown still runs, which is why the windows start as null
    // and winsock records whether there is anything to clean up.
    if (!InDiscoveryTestBed(&why)) GTEST_SKIP() << why;
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    winsock = true;
    // All tests talk to the same simulator, so modes and names changed by an earlier one have to
    // be undone first.
    ASSERT_EQ(SimControl("reset"), "ok") << "simulator control at TAVRO_SIM_CONTROL";
    first = CreateListener(&atFirst);
    second = CreateListener(&atSecond);
  }
  void TearDown() override {
    // The task goes first, so that it no longer posts when its listener windows are destroyed.
    task.reset();
    if (first) DestroyWindow(first);
    if (second) DestroyWindow(second);
    PumpFor(0);
    if (winsock) WSACleanup();
  }
  void StartTask(bool bothListeners) {
    // Read before the task starts because the link type carries over from task to task within the
    // process; a test can work out from it which type the next broadcast asks for.
    linkTypeBefore = g_discoveryLinkType;
    task = std::make_unique<EthernetBrowseTask>();
    // Listeners are registered before Start so that none of them misses the first reports.
    task->AddListener(first);
    if (bothListeners) task->AddListener(second);
    task->Start();
  }
  // Counts updates, not different controllers; a test that needs all three has to check the MACs
  // itself.
  bool WaitForAll(const Received& received, DWORD timeoutMs = 8000) {
    return PumpUntil([&] { return received.updated.size() >= 3; }, timeoutMs);
  }
  // Needs the log of one single task from its first request on: request i must carry number i,
  // with 65536 starting again at 0. Broadcasts and queries share the one count.
  void ExpectEveryRequestAdvancesTheSequence(const std::vector<Request>& log) {
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].kind, 'D') << "a new task starts with a discover broadcast";
    for (size_t i = 0; i < log.size(); ++i) {
      EXPECT_EQ(log[i].sequence, i % 65536) << "request " << i;
    }
  }

  std::unique_ptr<EthernetBrowseTask> task;
  Received atFirst, atSecond;
  HWND first = nullptr, second = nullptr;
  int32_t linkTypeBefore = 0;
  bool winsock = false;
};

TEST_F(BrowseInBed, ReportsEachControllerOnceWithItsFullRecordToEveryListener) {
  // Keeping the objects alive rules out that a freed address is used again, which would make two
  // separate copies look like one.
  atFirst.keep = atSecond.keep = true;
  StartTask(true);
  ASSERT_TRUE(WaitForAll(atFirst) && WaitForAll(atSecond))
      << atFirst.updated.size() << " and " << atSecond.updated.size() << " reported";
  PumpFor(kTwoCycles);  // unchanged replies produce nothing more

  for (const Received* received : {&atFirst, &atSecond}) {
    SCOPED_TRACE(received == &atFirst ? "first listener" : "second listener");
    ASSERT_EQ(received->updated.size(), 3u);
    EXPECT_TRUE(received->removed.empty());
    std::set<int> seen;
    for (const EthernetDevice& device : received->updated) {
      int number = Number(device.mac);
      ASSERT_NE(number, 0) << Describe(device);
      seen.insert(number);
      EXPECT_TRUE(device == Expected(number))
          << "got      " << Describe(device) << "\nexpected " << Describe(Expected(number));
    }
    // Three updates could also be one controller reported three times; the set shows that they are
    // three different ones.
    EXPECT_EQ(seen.size(), 3u);
  }
  std::set<const void*> all(atFirst.objects);
  all.insert(atSecond.objects.begin(), atSecond.objects.end());
  // Three controllers times two windows.
  EXPECT_EQ(all.size(), 6u) << "every window gets its own copy";
  ExpectEveryRequestAdvancesTheSequence(SimLog());
}

TEST_F(BrowseInBed, BroadcastsAlternateTheLinkTypeAndAdvanceTheSequence) {
  // With all controllers silent there is nobody to query, so the log should hold broadcasts only
  // and their order can be checked entry by entry.
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(SimControl("mode " + std::to_string(i) + " silent"), "ok");
  StartTask(false);
  WaitForLog([](const std::vector<Request>& log) { return log.size() >= 4; });
  // Stopped before the log is read, so that it no longer grows.
  task.reset();

  std::vector<Request> log = SimLog();
  ASSERT_GE(log.size(), 3u);
  // If the last type was 4 the expected order is 3, 4, 3 and so on, otherwise 4, 3, 4.
  int expected = linkTypeBefore == 4 ? 3 : 4;  // the first broadcast of the process asks for 4
  for (size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE("broadcast " + std::to_string(i));
    EXPECT_EQ(log[i].kind, 'D');
    EXPECT_EQ(log[i].parameter, expected);
    expected = expected == 4 ? 3 : 4;
  }
  ExpectEveryRequestAdvancesTheSequence(log);
  EXPECT_TRUE(atFirst.updated.empty());
}

// A task whose sequence number is near its end.
struct LateSequenceTask : EthernetBrowseTask {
  // Two below the wrap, so that three requests are enough to see it: 65534, 65535, 0.
  LateSequenceTask() { m_sequence = 65534; }
};

TEST_F(BrowseInBed, SequenceWrapsAfter65535) {
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(SimControl("mode " + std::to_string(i) + " silent"), "ok");
  task = std::make_unique<LateSequenceTask>();
  task->Start();
  WaitForLog([](const std::vector<Request>& log) { return log.size() >= 3; });
  task.reset();
  std::vector<Request> log = SimLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].sequence, 65534u);
  EXPECT_EQ(log[1].sequence, 65535u);
  EXPECT_EQ(log[2].sequence, 0u);
}

TEST_F(BrowseInBed, NameChangeGivesOneUpdateToTheRemainingListener) {
  StartTask(true);
  ASSERT_TRUE(WaitForAll(atFirst) && WaitForAll(atSecond));
  // Takes delivery of what is already queued, so that the second listener's count is settled
  // before it is removed.
  PumpFor(0);
  task->RemoveListener(second);
  ASSERT_EQ(SimControl("name 1 Renamed bay"), "ok");
  EXPECT_TRUE(PumpUntil([&] { return atFirst.updated.size() >= 4; }, 6000));
  // Time for a repeated update to show up, if the changed record were reported more than once.
  PumpFor(kTwoCycles);

  ASSERT_EQ(atFirst.updated.size(), 4u);
  EthernetDevice expected = Expected(1);
  expected.controllerName = L"Renamed bay";
  EXPECT_TRUE(atFirst.updated[3] == expected) << Describe(atFirst.updated[3]);
  EXPECT_EQ(atSecond.updated.size(), 3u) << "nothing after RemoveListener";
  EXPECT_TRUE(atFirst.removed.empty());
}

TEST_F(BrowseInBed, SilentControllerIsRemovedOnceAndComesBackAsNew) {
  StartTask(false);
  ASSERT_TRUE(WaitForAll(atFirst));
  ASSERT_EQ(SimControl("clear"), "ok");
  ASSERT_EQ(SimControl("mode 3 silent"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return !atFirst.removed.empty(); }, 8000));
  // Time for a second removal to show up, so that the count of one below means something.
  PumpFor(600);
  ASSERT_EQ(atFirst.removed.size(), 1u);
  EXPECT_EQ(Number(atFirst.removed[0]), 3);
  EXPECT_EQ(atFirst.updated.size(), 3u);

  // Three get-info attempts, one sequence number each, before the removal: the last
  // run of queries of controller 3 (an earlier one may have been answered).
  std::vector<std::vector<Request>> runs = QueryRuns(SimLog(), 3);
  ASSERT_FALSE(runs.empty());
  const std::vector<Request>& attempts = runs.back();
  EXPECT_EQ(attempts.size(), 3u);
  for (size_t i = 1; i < attempts.size(); ++i) {
    // Each repeat uses a new number instead of sending the old one again, and no other request
    // comes in between.
    EXPECT_EQ(attempts[i].sequence, (attempts[i - 1].sequence + 1) % 65536);
  }

  ASSERT_EQ(SimControl("mode 3 all"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return atFirst.updated.size() >= 4; }, 8000));
  PumpFor(300);
  ASSERT_EQ(atFirst.updated.size(), 4u);
  // Nothing about the controller has changed since its first report, so this full record shows
  // that the removal made the task forget it.
  EXPECT_TRUE(atFirst.updated[3] == Expected(3)) << Describe(atFirst.updated[3]);
  EXPECT_EQ(atFirst.removed.size(), 1u);
}

TEST_F(BrowseInBed, ControllerAnsweringOnlyDiscoverIsDroppedSilentlyAndFoundAgain) {
  // Controller 2 has link type 3, so only the broadcasts for that type, every second one, can find
  // it.
  ASSERT_EQ(SimControl("mode 2 discover"), "ok");
  StartTask(false);
  // Two VXC-A broadcasts with their queries, and the broadcast after them.
  WaitForLog([](const std::vector<Request>& log) {
    int broadcasts = 0, afterSecond = 0;
    for (const Request& r : log) {
      // Tested before the counter below is raised, so the second type 3 broadcast does not count
      // as its own successor. For types 4, 3, 4, 3, 4 the condition is met at the fifth, when the
      // second cycle is complete.
      if (r.kind == 'D' && broadcasts >= 2) ++afterSecond;
      if (r.kind == 'D' && r.parameter == 3) ++broadcasts;
    }
    return afterSecond > 0;
  });
  task.reset();

  std::set<int> reported;
  for (const EthernetDevice& device : atFirst.updated) reported.insert(Number(device.mac));
  EXPECT_EQ(reported, (std::set<int>{1, 3}));
  EXPECT_EQ(atFirst.updated.size(), 2u);
  EXPECT_TRUE(atFirst.removed.empty());

  // Every VXC-A broadcast finds it again; three unanswered queries follow in its cycle.
  std::vector<Request> log = SimLog();
  int rounds = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != 'D' || log[i].parameter != 3) continue;
    // A cycle runs from its broadcast up to, but not including, the next one of either type.
    size_t end = i + 1;
    while (end < log.size() && log[end].kind != 'D') ++end;
    if (end == log.size()) break;  // a cycle still running when the task stopped
    ++rounds;
    std::vector<Request> cycle(log.begin() + i, log.begin() + end);
    std::vector<std::vector<Request>> runs = QueryRuns(cycle, 2);
    // One run only: the three attempts follow each other directly and are not resumed later in the
    // same cycle.
    ASSERT_EQ(runs.size(), 1u) << "round " << rounds;
    EXPECT_EQ(runs[0].size(), 3u) << "round " << rounds;
  }
  EXPECT_GE(rounds, 2);
  ExpectEveryRequestAdvancesTheSequence(log);
}

TEST_F(BrowseInBed, CopiesWhosePostFailsAreFreed) {
  // A baseline, so that blocks still recorded from before this test do not matter.
  int before = TrackedOutstanding();
  Received atGone;
  HWND gone = CreateListener(&atGone);
  linkTypeBefore = g_discoveryLinkType;
  task = std::make_unique<EthernetBrowseTask>();
  task->AddListener(first);
  task->AddListener(gone);
  DestroyWindow(gone);  // still registered: every post to it fails
  task->Start();
  ASSERT_TRUE(WaitForAll(atFirst));
  // Silencing a controller brings about a removal as well, so the MAC copies posted to the
  // destroyed window are covered along with the records.
  ASSERT_EQ(SimControl("mode 1 silent"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return !atFirst.removed.empty(); }, 8000));
  task.reset();
  // Copies still queued for the first window are delivered and freed here; otherwise they would be
  // counted as outstanding.
  PumpFor(0);
  EXPECT_EQ(TrackedOutstanding() - before, 0) << "copies posted to the gone window";
  EXPECT_TRUE(atGone.updated.empty());
}

TEST_F(BrowseInBed, PortInUseIsReportedAndNothingIsSent) {
  // A socket on port 50000 without SO_REUSEADDR: the task's bind fails.
  SOCKET holder = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in local = {};
  // The address stays zero, meaning any interface, so the port is taken on all of them. The socket
  // is held until the task is gone.
  local.sin_family = AF_INET;
  local.sin_port = htons(50000);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);

  {
    BoxRecorder boxes;
    // The failure is expected to be reported while the task starts, inside the scope of the
    // recorder.
    StartTask(false);
  }
  EXPECT_EQ(ShownBoxTexts(),
            (std::vector<std::wstring>{
                L"Unable to create a UDP socket on this PC. Ensure that TCP/IP networking "
                L"is installed on this computer."}));
  for (const ShownBox& box : ShownBoxes()) EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  // Gives a task that kept running time to send something, so that the empty log below is
  // evidence.
  PumpFor(1200);
  task.reset();
  closesocket(holder);
  EXPECT_TRUE(atFirst.updated.empty());
  EXPECT_TRUE(SimLog().empty()) << "no request may leave a task without a socket";
}

}  // namespace
