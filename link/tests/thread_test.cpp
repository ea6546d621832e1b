// CThread, CCVNCriticalSection and the listener helpers. Above all: once a worker
// has been suspended, no tick runs until it is started again, and a Stop of a
// suspended worker ends its thread without another tick.
#include "TestTime.h"
#include "Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

// A worker whose Tick counts its runs and notices ticks that begin while the test
// says none may (m_fence). Tick holds m_workLock like every task's.
class ProbeWorker : public CThread {
 public:
  explicit ProbeWorker(uint32_t periodMs, bool create = true) {
    m_periodMs = periodMs;
    if (create) {
      EXPECT_TRUE(Create());
    }
  }
  ~ProbeWorker() override {
    RequestStopForDestruction();
    WaitUntilFinished();
  }

  int32_t Tick() override {
    CCVNCriticalSection work(&m_workLock);
    if (m_fence) ++m_lateTicks;
    m_inTick = true;
    int n = ++m_ticks;
    if (m_tickSleepMs) Sleep(m_tickSleepMs);
    m_inTick = false;
    ResetEvent(m_wakeEvent);
    return (m_endAfter && n >= m_endAfter) ? -1 : 0;
  }
  bool OnStart() override {
    ++m_onStarts;
    return m_startResult;
  }
  bool OnStop() override {
    ++m_onStops;
    return true;
  }

  bool WaitFinished(DWORD ms = 3000) {
    return WaitForSingleObject(m_finishedEvent, ms) == WAIT_OBJECT_0;
  }

  std::atomic<int> m_ticks{0}, m_lateTicks{0}, m_onStarts{0}, m_onStops{0};
  std::atomic<bool> m_fence{false}, m_inTick{false};
  DWORD m_tickSleepMs = 0;
  int m_endAfter = 0;  // Tick returns -1 on this run
  bool m_startResult = true;
};

bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// ---------------------------------------------------------------------------------
// Life cycle

TEST(CThreadLifecycle, StopBeforeStartFinishesWithoutTicking) {
  ProbeWorker worker(1);
  EXPECT_EQ(THREAD_STATE_SUSPENDED, worker.m_state);
  EXPECT_FALSE(IsSet(worker.m_finishedEvent));

  worker.Stop();

  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_EQ(THREAD_STATE_FINISHED, worker.m_state);
  EXPECT_EQ(0, worker.m_ticks);
  EXPECT_EQ(0, worker.m_onStarts) << "the stop is seen before OnStart";
  EXPECT_EQ(0, worker.m_onStops);
}

TEST(CThreadLifecycle, TicksEveryPeriodUntilStopped) {
  ProbeWorker worker(5);
  worker.Start();
  EXPECT_EQ(THREAD_STATE_RUNNING, worker.m_state);
  ASSERT_TRUE(WaitFor([&] { return worker.m_ticks >= 3; }));

  worker.Stop();
  int ticksAtStop = worker.m_ticks;
  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_LE(worker.m_ticks, ticksAtStop + 1) << "at most the tick already under way";
  EXPECT_EQ(THREAD_STATE_FINISHED, worker.m_state);
  EXPECT_EQ(1, worker.m_onStarts);
  EXPECT_EQ(1, worker.m_onStops);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.m_hThread, 3000));
  DWORD code = 1;
  GetExitCodeThread(worker.m_hThread, &code);
  EXPECT_EQ(0u, code) << "the last Tick result";
}

TEST(CThreadLifecycle, TickReturningMinusOneEndsTheLoop) {
  ProbeWorker worker(1);
  worker.m_endAfter = 3;
  worker.Start();

  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_EQ(3, worker.m_ticks);
  EXPECT_EQ(1, worker.m_onStops);
  EXPECT_EQ(-1, worker.m_result);
  EXPECT_EQ(THREAD_STATE_FINISHED, worker.m_state);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.m_hThread, 3000));
  DWORD code = 0;
  GetExitCodeThread(worker.m_hThread, &code);
  EXPECT_EQ(static_cast<DWORD>(-1), code);
}

TEST(CThreadLifecycle, OnStartFalseEndsRunWithoutTicksOrOnStop) {
  ProbeWorker worker(1);
  worker.m_startResult = false;
  worker.Start();

  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_EQ(1, worker.m_onStarts);
  EXPECT_EQ(0, worker.m_ticks);
  EXPECT_EQ(0, worker.m_onStops);
  EXPECT_EQ(THREAD_STATE_FINISHED, worker.m_state);
}

TEST(CThreadLifecycle, WakeEventTicksWithoutWaitingForThePeriod) {
  ProbeWorker worker(60000);
  worker.Start();
  Sleep(20);
  EXPECT_EQ(0, worker.m_ticks);

  SetEvent(worker.m_wakeEvent);
  ASSERT_TRUE(WaitFor([&] { return worker.m_ticks == 1; }, 2000));
  Sleep(20);
  EXPECT_EQ(1, worker.m_ticks) << "the tick reset the wake event";
}

// Operations that do not apply to the state change nothing.
TEST(CThreadLifecycle, OperationsOutsideTheirStatesChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(ProbeWorker&)> reach;  // brings the worker into the state
    std::function<void(ProbeWorker&)> operation;
    ThreadState state;
  } const cases[] = {
      {"Start while running", [](ProbeWorker& w) { w.Start(); }, [](ProbeWorker& w) { w.Start(); },
       THREAD_STATE_RUNNING},
      {"Suspend while suspended",
       [](ProbeWorker& w) {
         w.Start();
         w.Suspend();
       },
       [](ProbeWorker& w) { w.Suspend(); }, THREAD_STATE_SUSPENDED},
      {"Suspend before the first start", [](ProbeWorker&) {}, [](ProbeWorker& w) { w.Suspend(); },
       THREAD_STATE_SUSPENDED},
      {"Start when finished",
       [](ProbeWorker& w) {
         w.Stop();
         w.WaitFinished();
       },
       [](ProbeWorker& w) { w.Start(); }, THREAD_STATE_FINISHED},
      {"Suspend when finished",
       [](ProbeWorker& w) {
         w.Start();
         w.Stop();
         w.WaitFinished();
       },
       [](ProbeWorker& w) { w.Suspend(); }, THREAD_STATE_FINISHED},
      {"Stop when finished",
       [](ProbeWorker& w) {
         w.Stop();
         w.WaitFinished();
       },
       [](ProbeWorker& w) { w.Stop(); }, THREAD_STATE_FINISHED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeWorker worker(1);
    c.reach(worker);
    ASSERT_EQ(c.state, worker.m_state);
    int ticks = worker.m_ticks;
    c.operation(worker);
    EXPECT_EQ(c.state, worker.m_state);
    if (c.state == THREAD_STATE_SUSPENDED) {
      Sleep(20);
      EXPECT_EQ(ticks, worker.m_ticks) << "still frozen";
      worker.Start();
      EXPECT_TRUE(WaitFor([&] { return worker.m_ticks > ticks; })) << "and resumes once";
    }
    if (c.state == THREAD_STATE_RUNNING) {
      // One Start too many must not leave a suspension count behind.
      worker.Suspend();
      worker.Start();
      int now = worker.m_ticks;
      EXPECT_TRUE(WaitFor([&] { return worker.m_ticks > now; }));
    }
  }
}

TEST(CThreadLifecycle, SuspendWaitsForTheTickUnderWayAndFreezesUntilStart) {
  ProbeWorker worker(1);
  worker.m_tickSleepMs = 60;
  worker.Start();
  ASSERT_TRUE(WaitFor([&] { return worker.m_inTick.load(); }));

  worker.Suspend();
  EXPECT_FALSE(worker.m_inTick) << "Suspend returned inside a tick";
  EXPECT_EQ(THREAD_STATE_SUSPENDED, worker.m_state);
  int ticks = worker.m_ticks;
  Sleep(100);
  EXPECT_EQ(ticks, worker.m_ticks);

  worker.m_tickSleepMs = 0;
  worker.Start();
  EXPECT_TRUE(WaitFor([&] { return worker.m_ticks > ticks; }));
}

TEST(CThreadLifecycle, StopOfASuspendedWorkerRunsNoFurtherTickEvenAfterItsPeriodRanOut) {
  ProbeWorker worker(5);
  worker.Start();
  ASSERT_TRUE(WaitFor([&] { return worker.m_ticks >= 2; }));
  worker.Suspend();
  worker.m_fence = true;
  Sleep(30);  // several periods pass while it is frozen

  worker.Stop();
  ASSERT_TRUE(worker.WaitFinished());
  EXPECT_EQ(0, worker.m_lateTicks);
  EXPECT_EQ(THREAD_STATE_FINISHED, worker.m_state);
  EXPECT_EQ(1, worker.m_onStops);
}

// The case the re-test in Run exists for: the worker's wait ended and it passed the
// stop test, but Suspend froze it before it could take the work lock. Holding the
// work lock from the test puts the worker there every time.
TEST(CThreadLifecycle, StopOfAWorkerFrozenOnItsWayIntoATickRunsNoTick) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    ProbeWorker worker(1);
    EnterCriticalSection(&worker.m_workLock);
    worker.Start();
    Sleep(20);  // its wait ends; it passes the stop test and waits for the lock
    worker.Suspend();
    worker.m_fence = true;
    LeaveCriticalSection(&worker.m_workLock);
    Sleep(5);
    EXPECT_EQ(0, worker.m_ticks) << "ticked while suspended";

    worker.Stop();
    ASSERT_TRUE(worker.WaitFinished());
    EXPECT_EQ(0, worker.m_ticks);
    EXPECT_EQ(THREAD_STATE_FINISHED, worker.m_state);
  }
}

// The same promise under stress: many start / suspend / stop cycles of fresh workers
// at random moments while busy threads load the cores, so the worker is caught
// anywhere in its loop. In three of four suspensions the test holds the work lock for a
// random while first, which parks a worker whose wait has ended on its way into a
// tick (the narrow case above, otherwise a matter of nanoseconds). A tick that
// begins after Suspend has returned and before the next Start is a failure.
TEST(CThreadRace, NoTickAfterSuspendOrStopUnderLoad) {
  std::atomic<bool> loadOn{true};
  std::vector<std::thread> load;
  unsigned busy = std::max(2u, std::thread::hardware_concurrency() / 2);
  for (unsigned i = 0; i < busy; ++i) {
    load.emplace_back([&] {
      volatile unsigned x = 0;
      while (loadOn) x = x + 1;
    });
  }
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  auto spinMicroseconds = [&](unsigned us) {
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart < us);
  };

  std::atomic<int> cycles{0}, suspends{0}, late{0}, notTicking{0}, notFinished{0};
  std::atomic<bool> done{false};
  std::thread owner([&] {
    std::mt19937 random(1234);
    // At least 2 s and 40 suspensions; a slow or loaded machine gets up to 15 s for them.
    auto start = std::chrono::steady_clock::now();
    auto enough = [&] {
      auto elapsed = std::chrono::steady_clock::now() - start;
      return (elapsed >= std::chrono::milliseconds(2000) && suspends >= 40) ||
             elapsed >= std::chrono::milliseconds(15000);
    };
    while (!enough() && late == 0) {
      ProbeWorker worker(0);
      for (int round = 0; round < 2; ++round) {
        worker.m_fence = false;
        int ticks = worker.m_ticks;
        worker.Start();
        if (!WaitFor([&] { return worker.m_ticks > ticks; }, 2000)) ++notTicking;
        bool park = random() % 4 != 0;
        if (park) EnterCriticalSection(&worker.m_workLock);
        spinMicroseconds((park ? 30 : 0) + random() % 200);
        worker.Suspend();
        worker.m_fence = true;
        if (park) LeaveCriticalSection(&worker.m_workLock);
        ++suspends;
        spinMicroseconds(random() % 50);
      }
      worker.Stop();
      if (!worker.WaitFinished()) ++notFinished;
      late += worker.m_lateTicks;
      ++cycles;
    }
    done = true;
  });
  bool returned = WaitFor([&] { return done.load(); }, 30000);
  loadOn = false;
  for (std::thread& t : load) t.join();
  if (!returned) {
    ADD_FAILURE() << "an operation hung after " << cycles << " cycles";
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
  }
  owner.join();

  EXPECT_EQ(0, late) << "ticks after Suspend, in " << cycles << " cycles of " << suspends
                     << " suspensions";
  EXPECT_EQ(0, notTicking) << "a started worker did not tick";
  EXPECT_EQ(0, notFinished) << "a stopped worker did not finish";
  if (late == 0) {
    EXPECT_GE(suspends, 40) << "too few suspensions to mean anything";
  }
  std::printf("%d cycles, %d suspensions\n", cycles.load(), suspends.load());
}

TEST(CThreadLifecycle, DestroyingAWorkerWithoutAThreadDoesNotWait) {
  std::atomic<bool> done{false};
  std::thread destroyer([&] {
    { ProbeWorker inert(5, /*create=*/false); }
    done = true;
  });
  bool returned = WaitFor([&] { return done.load(); }, 2000);
  if (returned)
    destroyer.join();
  else
    destroyer.detach();
  EXPECT_TRUE(returned);
}

TEST(CThreadLifecycle, AnInertWorkerIgnoresEveryOperation) {
  ProbeWorker inert(5, /*create=*/false);
  inert.Start();
  inert.Suspend();
  inert.Stop();
  EXPECT_EQ(THREAD_STATE_NONE, inert.m_state);
  EXPECT_EQ(nullptr, inert.m_hThread);
}

TEST(CThreadLifecycle, CreateRefusesAWorkerThatHasAThread) {
  ProbeWorker worker(5);
  HANDLE thread = worker.m_hThread;
  EXPECT_FALSE(worker.Create());
  EXPECT_EQ(thread, worker.m_hThread);
  EXPECT_EQ(THREAD_STATE_SUSPENDED, worker.m_state);
}

// ---------------------------------------------------------------------------------
// Lock guard

// True when another thread could take the section right now.
bool FreeForOthers(CRITICAL_SECTION* section) {
  bool free = false;
  std::thread([&] {
    if (TryEnterCriticalSection(section)) {
      free = true;
      LeaveCriticalSection(section);
    }
  }).join();
  return free;
}

TEST(CCVNCriticalSection, HoldsUntilDestroyedOrUnlockedAndLeavesOnlyOnce) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  {
    CCVNCriticalSection guard(&section);
    EXPECT_FALSE(FreeForOthers(&section));
  }
  EXPECT_TRUE(FreeForOthers(&section));

  // Held once by this thread outside the guard: an early Unlock and the guard's
  // destruction together must leave exactly once.
  EnterCriticalSection(&section);
  {
    CCVNCriticalSection guard(&section);
    guard.Unlock();
    EXPECT_FALSE(FreeForOthers(&section));
    guard.Unlock();
  }
  EXPECT_FALSE(FreeForOthers(&section)) << "left a second time";
  LeaveCriticalSection(&section);
  EXPECT_TRUE(FreeForOthers(&section));
  DeleteCriticalSection(&section);
}

// ---------------------------------------------------------------------------------
// Listener registrations

TEST(ListenerRegistry, CountsRegistrationsPerWindow) {
  HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20);
  struct Step {
    bool add;
    HWND window;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    ListenerMap expected;
  } const cases[] = {
      {"one add", {{true, a}}, {{a, 1}}},
      {"two adds of one window", {{true, a}, {true, a}}, {{a, 2}}},
      {"registered twice, removed once", {{true, a}, {true, a}, {false, a}}, {{a, 1}}},
      {"registered twice, removed twice", {{true, a}, {true, a}, {false, a}, {false, a}}, {}},
      {"unknown window removed", {{true, a}, {false, b}}, {{a, 1}}},
      {"removed from empty", {{false, a}}, {}},
      {"removed more often than added", {{true, a}, {false, a}, {false, a}, {true, a}}, {{a, 1}}},
      {"two windows", {{true, a}, {true, b}, {true, b}, {false, a}}, {{b, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListenerRegistry registry;
    for (const Step& s : c.steps) {
      if (s.add)
        registry.Add(s.window);
      else
        registry.Remove(s.window);
    }
    EXPECT_EQ(c.expected, registry.m_windows);
    EXPECT_EQ(registry.Empty(), c.expected.empty());
    for (const auto& [window, count] : c.expected) EXPECT_EQ(registry.Count(window), count);
    EXPECT_EQ(registry.Count(reinterpret_cast<HWND>(0x30)), 0);
    EXPECT_TRUE(FreeForOthers(&registry.m_lock));
  }
}

// Each live window gets an object of its own; the object for a window that is gone
// goes back to the caller's drop.
TEST(ListenerRegistry, PostsEachWindowItsOwnObjectAndDropsWhatCannotBePosted) {
  HWND a =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND b =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND gone =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b && gone);
  DestroyWindow(gone);

  ListenerRegistry registry;
  registry.Add(a);
  registry.Add(b);
  registry.Add(b);  // counted, still one post
  registry.Add(gone);
  int made = 0;
  std::vector<int*> dropped;
  registry.PostToEach(
      WM_APP + 1, [&] { return new int(++made); }, [&](int* object) { dropped.push_back(object); });

  EXPECT_EQ(made, 3);
  ASSERT_EQ(dropped.size(), 1u);
  std::vector<int> received;
  MSG message;
  for (HWND window : {a, b}) {
    while (PeekMessageW(&message, window, WM_APP + 1, WM_APP + 1, PM_REMOVE)) {
      int* object = reinterpret_cast<int*>(message.lParam);
      received.push_back(*object);
      delete object;
    }
  }
  received.push_back(*dropped[0]);
  delete dropped[0];
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(FreeForOthers(&registry.m_lock));
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace
