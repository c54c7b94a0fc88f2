/*
 * Pumps the thread's messages and, before translating each one, queries its window and every
 * ancestor below the desktop.
 */
#include "runtime/MessageLoop.h"

namespace runtime {

void PreTranslateMessage(const MSG& message) {
  HWND desktop = GetDesktopWindow();
  for (HWND hwnd = message.hwnd; hwnd && hwnd != desktop; hwnd = GetAncestor(hwnd, GA_PARENT))
    SendMessageA(hwnd, kObjectQueryMessage, 0, 0);
}

int RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    PreTranslateMessage(message);
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // GetMessageA ends the loop with 0 at WM_QUIT, whose wParam is the exit code, or with -1 on an
  // error.
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : -1;
}

}  // namespace runtime
