// CThread: base of every periodic worker (discovery, profile run, game controller),
// and CCVNCriticalSection, the scoped lock guard every Tick holds.
//
// A worker owns one thread, created suspended by Create(); the owner's thread (a UI
// thread) starts, suspends, stops and destroys it; the worker's own thread runs
// ThreadProc, Run and every Tick. After Stop no further tick runs, also for a worker
// that was suspended: Run re-tests the stop flag after it has taken m_workLock, and
// Suspend holds m_workLock until the thread is really frozen, so a worker resumed by
// Stop always passes that test before it could tick. Outside a tick both locks are
// taken by polling, never by waiting (see PolledLock in Thread.cpp).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>

enum ThreadState : int32_t {
  THREAD_STATE_NONE = 0,       // no thread (never created, or creation failed)
  THREAD_STATE_SUSPENDED = 1,  // created suspended, or suspended again
  THREAD_STATE_RUNNING = 2,    // started, or running on its own entry
  THREAD_STATE_FINISHED = 3,   // Run has returned
};

// Scoped guard: enters the section on construction, may leave early, leaves on
// destruction if still held. The section is not owned.
class CCVNCriticalSection {
 public:
  explicit CCVNCriticalSection(CRITICAL_SECTION* section) : m_section(section), m_locked(true) {
    EnterCriticalSection(m_section);
  }
  virtual ~CCVNCriticalSection() {
    if (m_locked) LeaveCriticalSection(m_section);
  }
  void Unlock() {
    if (m_locked) {
      m_locked = false;
      LeaveCriticalSection(m_section);
    }
  }
  CCVNCriticalSection(const CCVNCriticalSection&) = delete;
  CCVNCriticalSection& operator=(const CCVNCriticalSection&) = delete;

 private:
  CRITICAL_SECTION* m_section;
  bool m_locked;
};

class CThread {
 public:
  CThread();
  virtual ~CThread();

  virtual int32_t Run();
  virtual int32_t Tick() { return 0; }  // -1 ends the loop
  virtual bool OnStart() { return true; }
  virtual bool OnStop() { return true; }
  virtual void Hook(int32_t) {}
  virtual void Start();
  virtual void Stop();
  virtual void Suspend();

  // Called by each derived constructor once its own members exist.
  bool Create();

  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  HANDLE m_hThread = nullptr;
  uint32_t m_threadId = 0;
  volatile bool m_stopRequested = false;  // written under m_stateLock
  volatile ThreadState m_state = THREAD_STATE_NONE;
  int32_t m_result = 0;
  HANDLE m_stopEvent;
  HANDLE m_finishedEvent;
  HANDLE m_wakeEvent;
  CRITICAL_SECTION m_stateLock;
  CRITICAL_SECTION m_workLock;
  uint32_t m_periodMs = 500;

 protected:
  // The stop protocol every derived destructor runs first: request the stop (a
  // suspended worker before it is resumed), then wait for the thread to finish.
  // Split so that the discovery task can close its socket in between.
  void RequestStopForDestruction();
  void WaitUntilFinished();

 private:
  static unsigned __stdcall ThreadProc(void* worker);
  void ResumeWorker();  // under m_stateLock, from SUSPENDED
};

// Window registrations of a task: window -> count (at least 1 while present).
using ListenerMap = std::map<HWND, int32_t>;

// The windows registered with one task and the lock that guards them. The owner's
// thread adds and removes windows; the task's thread posts to them under the same
// lock, so no window gets a post after its removal has returned.
class ListenerRegistry {
 public:
  ListenerRegistry() { InitializeCriticalSection(&m_lock); }
  ~ListenerRegistry() { DeleteCriticalSection(&m_lock); }

  void Add(HWND window);     // a new window with count 1, a known one one more
  void Remove(HWND window);  // one less, erased at 0; an unknown window is ignored
  int32_t Count(HWND window);
  bool Empty();

  // Posts `message` to every window, each with its own object from make() as lParam;
  // an object whose post fails (the window is gone) belongs to nobody and goes to drop.
  template <class Make, class Drop>
  void PostToEach(UINT message, Make make, Drop drop) {
    CCVNCriticalSection guard(&m_lock);
    for (const auto& listener : m_windows) {
      auto* object = make();
      if (!object) continue;
      if (!PostMessageW(listener.first, message, 0, reinterpret_cast<LPARAM>(object))) drop(object);
    }
  }

  ListenerRegistry(const ListenerRegistry&) = delete;
  ListenerRegistry& operator=(const ListenerRegistry&) = delete;

  CRITICAL_SECTION m_lock;  // taken alone, never with the state or work lock
  ListenerMap m_windows;
};

// The base of every task class (discovery, profile run, game controller): a 5 ms
// tick, the thread created with a message box when that fails, and the listener
// registration, whose AddListener and RemoveListener follow CThread's operations.
class CTaskThread : public CThread {
 public:
  CTaskThread() { m_periodMs = 5; }

  virtual void AddListener(HWND window);  // registers, then wakes the task at once
  virtual void RemoveListener(HWND window);

  ListenerRegistry m_listeners;

 protected:
  // Create, called by the derived constructor once its members exist; a failure
  // shows `failure` in a box captioned with the program's name and leaves the task
  // inert (THREAD_STATE_NONE).
  void CreateOrReport(const wchar_t* failure);
  // The whole stop protocol of a derived destructor.
  void StopForDestruction() {
    RequestStopForDestruction();
    WaitUntilFinished();
  }
};
