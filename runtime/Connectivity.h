// Connectivity check: the system reports a connection and a fixed page opens.
#pragma once

#include <string>

namespace runtime {

// The check waits for the page at most this long.
constexpr unsigned kConnectivityTimeoutMs = 5000;

// True only when InternetGetConnectedState reports a connection and an HTTP
// GET of the connectivity page from Settings answers 200 within
// kConnectivityTimeoutMs.
bool IsNetworkConnected();

// The same check against the given page address.
bool IsNetworkConnectedVia(const std::string& pageUrl);

}  // namespace runtime
