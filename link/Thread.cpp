// CThread: see Thread.h.
#include "Thread.h"

#include "ProgramMessage.h"

#include <mmsystem.h>
#include <process.h>

namespace {

// Holds m_stateLock or m_workLock outside a tick. It never sleeps in the critical
// section's own wait: under Wine, a thread that SuspendThread freezes inside that
// wait, or inside the wake-up of a waiter, can keep a lock of the run time's own,
// and the next wait or wake-up in the process hangs on it (measured). With both
// sides polling, nobody ever waits on these sections, so neither happens. A Tick
// takes m_workLock again with CCVNCriticalSection: Run holds it then, so that
// never waits either.
class PolledLock {
 public:
  explicit PolledLock(CRITICAL_SECTION* section) : m_section(section) {
    for (unsigned tries = 0; !TryEnterCriticalSection(m_section); ++tries) {
      if (tries < 64)
        SwitchToThread();
      else
        Sleep(1);
    }
  }
  ~PolledLock() { LeaveCriticalSection(m_section); }
  PolledLock(const PolledLock&) = delete;
  PolledLock& operator=(const PolledLock&) = delete;

 private:
  CRITICAL_SECTION* m_section;
};

}  // namespace

CThread::CThread() {
  m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  InitializeCriticalSection(&m_stateLock);
  InitializeCriticalSection(&m_workLock);
  timeBeginPeriod(1);
}

CThread::~CThread() {
  timeEndPeriod(1);
  DeleteCriticalSection(&m_workLock);
  DeleteCriticalSection(&m_stateLock);
  CloseHandle(m_stopEvent);
  CloseHandle(m_finishedEvent);
  CloseHandle(m_wakeEvent);
  if (m_hThread) CloseHandle(m_hThread);
}

bool CThread::Create() {
  if (m_state != THREAD_STATE_NONE && m_state != THREAD_STATE_FINISHED) return false;
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, 0, &CThread::ThreadProc, this, CREATE_SUSPENDED, &id);
  if (handle == 0) return false;
  if (m_hThread) CloseHandle(m_hThread);
  m_hThread = reinterpret_cast<HANDLE>(handle);
  m_threadId = id;
  ResetEvent(m_finishedEvent);
  m_state = THREAD_STATE_SUSPENDED;
  return true;
}

unsigned __stdcall CThread::ThreadProc(void* worker) {
  CThread* self = static_cast<CThread*>(worker);
  self->m_state = THREAD_STATE_RUNNING;
  int32_t result = self->Run();
  self->m_state = THREAD_STATE_FINISHED;
  SetEvent(self->m_finishedEvent);
  return static_cast<unsigned>(result);
}

int32_t CThread::Run() {
  m_result = 0;
  {
    PolledLock state(&m_stateLock);
    if (m_stopRequested) return m_result;
  }
  if (!OnStart()) return m_result;

  HANDLE events[2] = {m_stopEvent, m_wakeEvent};
  for (;;) {
    WaitForMultipleObjects(2, events, FALSE, m_periodMs);
    {
      PolledLock state(&m_stateLock);
      if (m_stopRequested) break;
    }
    // A Suspend may have frozen the thread right here, after the test above; a Stop
    // resumes it with the flag set. Re-testing under the work lock (which Suspend
    // holds while it freezes the thread) keeps that stop from being followed by a
    // tick. The flag is volatile and read without m_stateLock, which would invert
    // the lock order.
    PolledLock work(&m_workLock);
    if (m_stopRequested) break;
    m_result = Tick();
    if (m_result == -1) break;
  }
  OnStop();
  return m_result;
}

void CThread::Start() {
  PolledLock state(&m_stateLock);
  if (m_state != THREAD_STATE_SUSPENDED) return;
  ResetEvent(m_stopEvent);
  m_stopRequested = false;
  ResumeWorker();
}

void CThread::Stop() {
  PolledLock state(&m_stateLock);
  if (m_state != THREAD_STATE_SUSPENDED && m_state != THREAD_STATE_RUNNING) return;
  m_stopRequested = true;
  SetEvent(m_stopEvent);
  if (m_state == THREAD_STATE_SUSPENDED) ResumeWorker();
}

void CThread::Suspend() {
  PolledLock state(&m_stateLock);
  if (m_state != THREAD_STATE_RUNNING) return;
  PolledLock work(&m_workLock);
  if (SuspendThread(m_hThread) == static_cast<DWORD>(-1)) return;
  // SuspendThread only requests the suspension; asking for the thread's context
  // waits until the thread has really stopped, so that it cannot take m_workLock
  // and begin a tick once the guard below lets go of it.
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_INTEGER;
  GetThreadContext(m_hThread, &context);
  // A worker that left its loop on its own (Tick returned -1) may have finished
  // between the state test above and the suspension: it stays finished.
  if (m_state == THREAD_STATE_FINISHED) {
    ResumeThread(m_hThread);
    return;
  }
  m_state = THREAD_STATE_SUSPENDED;
}

// Marks the worker running before it is resumed: a worker resumed by Stop may
// finish at once, and THREAD_STATE_FINISHED must not be overwritten afterwards.
void CThread::ResumeWorker() {
  ThreadState previous = m_state;
  m_state = THREAD_STATE_RUNNING;
  if (ResumeThread(m_hThread) == static_cast<DWORD>(-1)) m_state = previous;
}

void CThread::RequestStopForDestruction() {
  if (m_state == THREAD_STATE_SUSPENDED || m_state == THREAD_STATE_RUNNING) Stop();
}

void CThread::WaitUntilFinished() {
  if (m_state != THREAD_STATE_NONE) WaitForSingleObject(m_finishedEvent, INFINITE);
}

void ListenerRegistry::Add(HWND window) {
  CCVNCriticalSection guard(&m_lock);
  ++m_windows[window];
}

void ListenerRegistry::Remove(HWND window) {
  CCVNCriticalSection guard(&m_lock);
  auto it = m_windows.find(window);
  if (it == m_windows.end()) return;
  if (--it->second <= 0) m_windows.erase(it);
}

int32_t ListenerRegistry::Count(HWND window) {
  CCVNCriticalSection guard(&m_lock);
  auto it = m_windows.find(window);
  return it == m_windows.end() ? 0 : it->second;
}

bool ListenerRegistry::Empty() {
  CCVNCriticalSection guard(&m_lock);
  return m_windows.empty();
}

void CTaskThread::CreateOrReport(const wchar_t* failure) {
  if (!Create()) ShowProgramMessage(failure, MB_OK);
}

void CTaskThread::AddListener(HWND window) {
  m_listeners.Add(window);
  SetEvent(m_wakeEvent);
}

void CTaskThread::RemoveListener(HWND window) { m_listeners.Remove(window); }
