// HTTP GET through WinINet with the system's proxy settings and no cache.
#pragma once

#include <string>

namespace runtime {

// A whole GET (connecting, sending, receiving) gives up after this long, so
// a server that never answers cannot hold the caller any longer.
constexpr unsigned kHttpTimeoutMilliseconds = 10000;

struct HttpResult {
  bool ok = false;      // a response with status 200 was read completely
  unsigned status = 0;  // the HTTP status, 0 when no response came
  std::string body;     // the response bytes (also for non-200 answers)
};

// Fetches the URL, waiting at most timeoutMilliseconds. A GET that runs out
// of time fails (ok false, status 0, no body).
HttpResult HttpGet(const std::string& url, unsigned timeoutMilliseconds = kHttpTimeoutMilliseconds);

// The body of a successful GET, or the empty byte set on any failure.
std::string HttpGetBytes(const std::string& url);

}  // namespace runtime
