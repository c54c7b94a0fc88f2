/*
 * Starts a detached thread by passing the routine's pointer as the thread argument to a small
 * adapter.
 */
#include "runtime/Thread.h"

#include <windows.h>

#include <process.h>

namespace runtime {

namespace {
unsigned __stdcall RunRoutine(void* routine) {
  reinterpret_cast<ThreadRoutine>(routine)();
  return 0;
}
}  // namespace

bool StartWorkerThread(ThreadRoutine routine) {
  if (!routine) return false;
  uintptr_t handle = _beginthreadex(nullptr, 0, RunRoutine, reinterpret_cast<void*>(routine), 0, nullptr);
  if (!handle) return false;
  // Closing the handle leaves the running thread unaffected.
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  return true;
}

}  // namespace runtime
