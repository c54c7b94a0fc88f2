// Program lifetime: start-up, the exit routine and ending the program.
#pragma once

namespace runtime {

// Start-up service: common controls, the default font (宋体, 9 pt) and the
// runtime's own window classes. Call once on the user-interface thread before
// loading a window; later calls do nothing. A class that cannot be
// registered is a fatal runtime error.
void StartRuntime();

using ExitRoutine = void (*)();

// Registers the routine run once when the program ends (after the message
// loop returns, or from EndProgram). A second registration replaces the first.
void RegisterExitRoutine(ExitRoutine routine);

// Runs the registered exit routine, at most once in the whole run, then forgets it.
void RunExitRoutine();

// True once the program has begun to end: the exit routine has started or
// EndProgram was called. Worker threads check it before touching windows.
bool ProgramIsEnding();

// Runs the exit routine and ends the process with the given code at once,
// without pumping further messages.
[[noreturn]] void EndProgram(int code);

// The start code: runs the program's start routine, then the exit routine,
// and returns the start routine's result as the exit code.
int RunProgram(int (*startRoutine)());

}  // namespace runtime
