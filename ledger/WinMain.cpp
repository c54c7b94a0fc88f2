// The runtime's start code for the program file.
#include <windows.h>

#include "ledger/ProgramEntry.h"
#include "runtime/Program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return runtime::RunProgram(ledger::ProgramEntry); }
