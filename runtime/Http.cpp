/*
 * Performs an HTTP GET on a detached thread so that the caller waits for a limited time only.
 * HttpGet starts Perform and waits for its event; on a timeout it marks the transfer abandoned and
 * closes the session. Both sides hold the Transfer through a shared pointer, and its lock guards
 * the session, the abandoned flag and the result.
 */
#include "runtime/Http.h"

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <mutex>
#include <thread>

namespace runtime {

namespace {
constexpr const char* kUserAgent = "Quenlark";
constexpr DWORD kReadChunkBytes = 16 * 1024;
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;

// One GET, shared by the caller and the thread that performs it. When the
// caller gives up it closes the session, which makes every pending WinINet
// call of the thread fail; the thread then ends on its own.
struct Transfer {
  std::mutex lock;
  HINTERNET session = nullptr;
  bool abandoned = false;
  // Manual-reset event, set once the result is stored. It is closed with the last reference, so a
  // late thread can still signal it.
  HANDLE done = nullptr;
  HttpResult result;

  ~Transfer() {
    if (done) CloseHandle(done);
  }
  // Closes the session once, from whichever side gets here first.
  void CloseSession() {
    std::lock_guard<std::mutex> hold(lock);
    if (session) InternetCloseHandle(session);
    session = nullptr;
  }
};

void SetTimeouts(HINTERNET handle, DWORD milliseconds) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_DATA_SEND_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT}) {
    // Set on the session, from which the request handle inherits them. Each limit covers one phase
    // only; the wait in HttpGet bounds the whole.
    InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds);
  }
}

void Perform(const std::shared_ptr<Transfer>& transfer, const std::string& url, DWORD timeoutMilliseconds) {
  HttpResult result;
  HINTERNET session = InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session) {
    SetTimeouts(session, timeoutMilliseconds);
    std::lock_guard<std::mutex> hold(transfer->lock);
    // The caller may have given up before the session was published, when CloseSession found
    // nothing to close. The thread then closes it here and makes no request.
    if (transfer->abandoned) {
      InternetCloseHandle(session);
      session = nullptr;
    } else {
      transfer->session = session;
    }
  }
  // Runs without the lock, so that the caller can close the session while this call is blocked.
  HINTERNET request = session ? InternetOpenUrlA(session, url.c_str(), nullptr, 0, kRequestFlags, 0) : nullptr;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (request && HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) {
    result.status = status;
    char chunk[kReadChunkBytes];
    bool complete = false;
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(request, chunk, sizeof chunk, &got)) break;
      // A successful read of 0 bytes marks the end of the response. After a failed read the bytes
      // so far stay in body, but ok remains false.
      if (got == 0) {
        complete = true;
        break;
      }
      result.body.append(chunk, got);
    }
    result.ok = complete && status == HTTP_STATUS_OK;
  }
  if (request) InternetCloseHandle(request);
  transfer->CloseSession();
  std::lock_guard<std::mutex> hold(transfer->lock);
  // The result is stored before the event is set, so a caller that wakes finds it complete.
  transfer->result = std::move(result);
  SetEvent(transfer->done);
}
}  // namespace

HttpResult HttpGet(const std::string& url, unsigned timeoutMilliseconds) {
  auto transfer = std::make_shared<Transfer>();
  transfer->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!transfer->done) return HttpResult();
  try {
    // The thread may outlive this call, so it captures copies of the pointer and the URL and no
    // references.
    std::thread([transfer, url, timeoutMilliseconds] { Perform(transfer, url, timeoutMilliseconds); }).detach();
  } catch (const std::system_error&) {
    return HttpResult();
  }
  if (WaitForSingleObject(transfer->done, timeoutMilliseconds) != WAIT_OBJECT_0) {
    {
      std::lock_guard<std::mutex> hold(transfer->lock);
      // Set before the session is closed: a session opened later sees the flag, and one already
      // published is closed below.
      transfer->abandoned = true;
    }
    transfer->CloseSession();
    return HttpResult();
  }
  std::lock_guard<std::mutex> hold(transfer->lock);
  return std::move(transfer->result);
}

// An empty body with status 200 cannot be told apart from a failure here; HttpGet can distinguish
// them.
std::string HttpGetBytes(const std::string& url) {
  HttpResult result = HttpGet(url);
  return result.ok ? std::move(result.body) : std::string();
}

}  // namespace runtime
