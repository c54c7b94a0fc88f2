#include "runtime/Http.h"

#include <windows.h>
#include <wininet.h>

namespace runtime {

namespace {
constexpr const char* kUserAgent = "Quenlark";
constexpr DWORD kReadChunkBytes = 16 * 1024;
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() {
    if (handle_) InternetCloseHandle(handle_);
  }
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

void SetTimeouts(HINTERNET handle, DWORD milliseconds) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_DATA_SEND_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT}) {
    InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
  }
  DWORD retries = 1;
  InternetSetOptionA(handle, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);
}
}  // namespace

HttpResult HttpGet(const std::string& url, unsigned timeoutMilliseconds) {
  HttpResult result;
  InternetHandle session(InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.get()) return result;
  SetTimeouts(session.get(), timeoutMilliseconds);
  InternetHandle request(InternetOpenUrlA(session.get(), url.c_str(), nullptr, 0, kRequestFlags, 0));
  if (!request.get()) return result;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    return result;
  }
  result.status = status;
  char chunk[kReadChunkBytes];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request.get(), chunk, sizeof chunk, &got)) return result;
    if (got == 0) break;
    result.body.append(chunk, got);
  }
  result.ok = status == HTTP_STATUS_OK;
  return result;
}

std::string HttpGetBytes(const std::string& url) {
  HttpResult result = HttpGet(url);
  return result.ok ? std::move(result.body) : std::string();
}

}  // namespace runtime
