#include "runtime/Program.h"

#include <windows.h>

#include <atomic>

namespace runtime {

namespace {
std::atomic<ExitRoutine> registeredExitRoutine{nullptr};
}

void RegisterExitRoutine(ExitRoutine routine) { registeredExitRoutine = routine; }

void RunExitRoutine() {
  ExitRoutine routine = registeredExitRoutine.exchange(nullptr);
  if (routine) routine();
}

void EndProgram(int code) {
  RunExitRoutine();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace runtime
