/*
 * Checks the network in two steps: the system's own connection state first, then a page request,
 * so an offline machine does not wait for the timeout.
 */
#include "runtime/Connectivity.h"

#include <windows.h>
#include <wininet.h>

#include "runtime/Http.h"
#include "runtime/Settings.h"

namespace runtime {

bool IsNetworkConnectedVia(const std::string& pageUrl) {
  DWORD flags = 0;
  if (!InternetGetConnectedState(&flags, 0)) return false;
  return HttpGet(pageUrl, kConnectivityTimeoutMs).ok;
}

bool IsNetworkConnected() { return IsNetworkConnectedVia(ConnectivityPageAddress()); }

}  // namespace runtime
