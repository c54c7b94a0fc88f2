// Running slow work off the user-interface thread while its messages flow.
#pragma once

#include <functional>

namespace ledger {

// Runs `work` on a helper thread and processes the calling thread's messages
// until it returns; gives its result. Once a quit request is pending, only
// messages sent by other threads are answered and the queue is left for the
// message loop. When no thread can be started, `work` runs on the calling thread.
bool RunWhilePumping(const std::function<bool()>& work);

}  // namespace ledger
