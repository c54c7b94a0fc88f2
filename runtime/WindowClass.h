// Registering the runtime's window classes in the program module.
#pragma once

#include <windows.h>

namespace runtime {

// Registers the class unless the program module already has one of that
// name; false when registering fails. cursor is a system cursor (IDC_*);
// background may be nullptr.
bool RegisterProgramClass(const char* name, WNDPROC procedure, UINT style, int extraBytes, LPCSTR cursor,
                          HBRUSH background);

}  // namespace runtime
