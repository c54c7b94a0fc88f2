// Connectivity check: the system reports a connection and a fixed page opens.
#pragma once

#include <string>

namespace runtime {

// True only when InternetGetConnectedState reports a connection and an HTTP
// GET of the connectivity page from Settings answers 200. Bounded by the
// HTTP time-out.
bool IsNetworkConnected();

// The same check against the given page address.
bool IsNetworkConnectedVia(const std::string& pageUrl);

}  // namespace runtime
