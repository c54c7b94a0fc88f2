/*
 * Waits on a one-shot waitable timer and drains the thread's messages each time input wakes it, so
 * its windows stay responsive.
 */
#include "ledger/WaitPumpingMessages.h"

#include <windows.h>

#include <cstdint>

#include "runtime/Files.h"

namespace ledger {

namespace {
constexpr double HundredNanosecondsPerMicrosecond = -10.0;  // negative: relative due time
constexpr DWORD AllInput = 0xFF;
}  // namespace

void WaitPumpingMessages(int microseconds) {
  LARGE_INTEGER due;
  // Due times count in units of 100 nanoseconds: 1000 microseconds become -10000.
  due.QuadPart = static_cast<int64_t>(microseconds * HundredNanosecondsPerMicrosecond);
  HANDLE timer = CreateWaitableTimerA(nullptr, FALSE, nullptr);
  if (!timer) return;
  if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    // WAIT_OBJECT_0 + 1 means new input; the timer or a failed wait gives another value and ends
    // the loop.
    while (MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, AllInput) == WAIT_OBJECT_0 + 1)
      runtime::ProcessPendingMessages();
  }
  CloseHandle(timer);
}

}  // namespace ledger
