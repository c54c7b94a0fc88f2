#include "ledger/ProgramEntry.h"

#include "ledger/Globals.h"
#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "runtime/MessageLoop.h"
#include "runtime/Program.h"
#include "runtime/Window.h"

namespace ledger {

int ProgramEntry() {
  runtime::StartRuntime();
  InitAllGlobals();
  runtime::RegisterExitRoutine(FreeAllGlobals);
  // Module initialisers: the skin module's (GDI+, window icon, skin settings) joins here.
  runtime::LoadWindow(kMainWindowName, AllHandlers());
  runtime::RunMessageLoop();
  return 0;
}

}  // namespace ledger
