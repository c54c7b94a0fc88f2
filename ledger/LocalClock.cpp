/*
 * Reads the time through a replaceable function pointer; while that is null, LocalNow falls back
 * to runtime::Now.
 */
#include "ledger/LocalClock.h"

namespace ledger {

namespace {
LocalClock installedClock = nullptr;
}

LocalClock SetLocalClock(LocalClock clock) {
  LocalClock previous = installedClock;
  installedClock = clock;
  return previous;
}

runtime::OleDate LocalNow() { return installedClock ? installedClock() : runtime::Now(); }

}  // namespace ledger
