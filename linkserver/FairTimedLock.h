// FairTimedLock: the lock a link holds around one exchange. Waiters are served in
// the order they came, and each gives up at its own deadline, so no caller waits
// behind a stream of others beyond its time budget. Used by the link objects of
// LinkServer.cpp from any thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <list>

class FairTimedLock {
 public:
  // False when the lock was not had by deadlineMs (on the clock `now`).
  template <class Clock>
  bool Acquire(double deadlineMs, Clock now) {
    AcquireSRWLockExclusive(&m_state);
    const uint64_t ticket = m_nextTicket++;
    m_waiting.push_back(ticket);
    while (m_busy || m_waiting.front() != ticket) {
      const double left = deadlineMs - now();
      if (left <= 0) {
        m_waiting.remove(ticket);
        ReleaseSRWLockExclusive(&m_state);
        WakeAllConditionVariable(&m_changed);  // the next in line may now be first
        return false;
      }
      SleepConditionVariableSRW(&m_changed, &m_state, static_cast<DWORD>(left) + 1, 0);
    }
    m_waiting.pop_front();
    m_busy = true;
    ReleaseSRWLockExclusive(&m_state);
    return true;
  }

  void Release() {
    AcquireSRWLockExclusive(&m_state);
    m_busy = false;
    ReleaseSRWLockExclusive(&m_state);
    WakeAllConditionVariable(&m_changed);
  }

 private:
  SRWLOCK m_state = SRWLOCK_INIT;  // guards the fields below
  CONDITION_VARIABLE m_changed = CONDITION_VARIABLE_INIT;
  bool m_busy = false;
  uint64_t m_nextTicket = 0;
  std::list<uint64_t> m_waiting;  // tickets in arrival order
};
