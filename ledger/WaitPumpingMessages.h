// A wait that keeps the calling thread's messages flowing.
#pragma once

namespace ledger {

// Waits `microseconds` on a waitable timer, processing the calling thread's
// pending messages whenever input arrives. Returns when the time has passed,
// or at once when the timer cannot be created or set or the wait fails.
void WaitPumpingMessages(int microseconds);

}  // namespace ledger
