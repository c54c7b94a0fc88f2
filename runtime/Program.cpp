#include "runtime/Program.h"

#include <windows.h>

#include <atomic>

namespace runtime {

namespace {
std::atomic<ExitRoutine> registeredExitRoutine{nullptr};
std::atomic<bool> ending{false};
}

void RegisterExitRoutine(ExitRoutine routine) { registeredExitRoutine = routine; }

void RunExitRoutine() {
  ending = true;
  ExitRoutine routine = registeredExitRoutine.exchange(nullptr);
  if (routine) routine();
}

bool ProgramIsEnding() { return ending; }

void EndProgram(int code) {
  RunExitRoutine();
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace runtime
