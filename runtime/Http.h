// HTTP GET through WinINet with the system's proxy settings and no cache.
#pragma once

#include <string>

namespace runtime {

// Connecting, sending and each wait for data give up after this long, so a
// server that never answers cannot hold the caller for longer than about
// two such periods.
constexpr unsigned kHttpTimeoutMilliseconds = 10000;

struct HttpResult {
  bool ok = false;      // a response with status 200 was read completely
  unsigned status = 0;  // the HTTP status, 0 when no response came
  std::string body;     // the response bytes (also for non-200 answers)
};

// Fetches the URL. timeoutMilliseconds replaces kHttpTimeoutMilliseconds.
HttpResult HttpGet(const std::string& url, unsigned timeoutMilliseconds = kHttpTimeoutMilliseconds);

// The body of a successful GET, or the empty byte set on any failure.
std::string HttpGetBytes(const std::string& url);

}  // namespace runtime
