/*
 * Looks a class name up in the program's module and registers a class from the arguments when the
 * lookup misses.
 */
#include "runtime/WindowClass.h"

namespace runtime {

bool RegisterProgramClass(const char* name, WNDPROC procedure, UINT style, int extraBytes, LPCSTR cursor,
                          HBRUSH background) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  // A class found under this name counts as success, whatever the other arguments say.
  if (GetClassInfoExA(instance, name, &existing)) return true;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.cbWndExtra = extraBytes;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, cursor);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  return RegisterClassExA(&windowClass) != 0;
}

}  // namespace runtime
