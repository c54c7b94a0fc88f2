// The message loop of the user-interface thread.
#pragma once

namespace runtime {

// Runs until the last window loaded from a definition is destroyed (which
// posts WM_QUIT) and returns the quit code. The runtime's private object
// query (kObjectQueryMessage) is sent to the target of every queued message
// and to its ancestors before the message is translated.
int RunMessageLoop();

// Message 0x8002, wParam 0 and lParam 0: the runtime's object query.
inline constexpr unsigned kObjectQueryMessage = 0x8002;

}  // namespace runtime
