// The message loop of the user-interface thread.
#pragma once

#include <windows.h>

namespace runtime {

// Message 0x8002, wParam 0 and lParam 0: the runtime's private object query.
inline constexpr UINT kObjectQueryMessage = 0x8002;

// Runs until WM_QUIT, which the runtime posts when the last window loaded
// from a definition is destroyed, and returns the quit code.
int RunMessageLoop();

// What the loop does with each message before translating it: sends the
// object query to the message's window and to each of its ancestors.
// Test pumps call it too.
void PreTranslateMessage(const MSG& message);

}  // namespace runtime
