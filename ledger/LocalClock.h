// The local time read by the clock label and the print time line.
#pragma once

#include "runtime/Conversions.h"

namespace ledger {

// A source of the current local date and time.
using LocalClock = runtime::OleDate (*)();

// Installs a clock (tests) and returns the previous one; nullptr restores
// the system clock (runtime::Now).
LocalClock SetLocalClock(LocalClock clock);

// The current local date and time from the installed clock.
runtime::OleDate LocalNow();

}  // namespace ledger
