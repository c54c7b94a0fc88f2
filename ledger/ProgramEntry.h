// The program's start routine.
#pragma once

namespace ledger {

// Starts the runtime, creates the globals, registers FreeAllGlobals as the
// exit routine, loads MainWindow (whose created event dresses it) and runs
// the message loop until the program ends; returns 0.
int ProgramEntry();

}  // namespace ledger
