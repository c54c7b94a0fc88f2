/*
 * Sets up the window classes at start-up and runs the exit routine on both ways out, a normal
 * return and EndProgram. The routine pointer and the ending flag are atomics, so other threads can
 * read them.
 */
#include "runtime/Program.h"

#include <windows.h>
#include <commctrl.h>

#include <atomic>

#include "runtime/ColourPicker.h"
#include "runtime/ControlClasses.h"
#include "runtime/FatalError.h"
#include "runtime/Fonts.h"
#include "runtime/WindowInternals.h"

namespace runtime {

namespace {
constexpr int kStartUpFault = 3000;
std::atomic<ExitRoutine> registeredExitRoutine{nullptr};
std::atomic<bool> ending{false};
bool started = false;
}  // namespace

void StartRuntime() {
  if (started) return;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The checks stop at the first failure, and started is set only after all of them have passed.
  if (!RegisterControlClasses() || !RegisterColourPickerClass() || !RegisterWindowClass() || !DefaultFont())
    FatalRuntimeError(kStartUpFault, "无法初始化窗口运行库");
  started = true;
}

void RegisterExitRoutine(ExitRoutine routine) { registeredExitRoutine = routine; }

void RunExitRoutine() {
  // Set before the routine runs, so that the routine and other threads already see the program as
  // ending.
  ending = true;
  // Taking the pointer out in one atomic step gives it to a single caller, so an exit routine that
  // calls EndProgram is not entered again.
  ExitRoutine routine = registeredExitRoutine.exchange(nullptr);
  if (routine) routine();
}

bool ProgramIsEnding() { return ending; }

void EndProgram(int code) {
  RunExitRoutine();
  ExitProcess(static_cast<UINT>(code));
}

int RunProgram(int (*startRoutine)()) {
  int code = startRoutine();
  RunExitRoutine();
  return code;
}

}  // namespace runtime
