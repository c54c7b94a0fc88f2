/*
 * Holds an SMTP dialogue over non-blocking sockets, so that every wait can end at a deadline.
 * Connect opens the socket, greets the server and logs in; Send then runs MAIL FROM, RCPT TO and
 * DATA on that session and may be repeated until Disconnect. Command pairs SendAll with ReadReply
 * and records failures in lastError_. Bytes received beyond one reply stay in pending_ for the
 * next, so it is emptied whenever the socket closes.
 */
#include "runtime/Smtp.h"

#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace runtime {

namespace {
constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kBodyLineChars = 76;
// Raw bytes per encoded word: 44 bytes make 60 Base64 characters, which with
// "=?GB2312?B?" and "?=" keeps each word under the 75 characters allowed.
constexpr size_t kEncodedWordBytes = 44;
constexpr UINT kGbkCodePage = 936;
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr const char* kHeloName = "localhost";

std::once_flag winsockStarted;
bool winsockReady = false;

bool StartWinsock() {
  // The first call decides: a failed start stays in winsockReady and is not tried again.
  std::call_once(winsockStarted, [] {
    WSADATA data;
    winsockReady = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return winsockReady;
}

// Milliseconds left until the deadline (GetTickCount64 based), never negative.
unsigned Remaining(ULONGLONG deadline) {
  ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<unsigned>(deadline - now);
}

// Waits until the socket is readable (or writable); false on time-out or error.
bool WaitSocket(SOCKET s, bool forWrite, unsigned milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  fd_set errors;
  FD_ZERO(&errors);
  FD_SET(s, &errors);
  // Splits the time into seconds and microseconds: 2500 ms becomes 2 s and 500000 us. With 0 left,
  // select only polls, so data that has already arrived is still taken.
  timeval wait{static_cast<long>(milliseconds / 1000), static_cast<long>((milliseconds % 1000) * 1000)};
  // Windows reports a failed connection attempt in the exception set, not in the write set.
  int ready = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &errors, &wait);
  return ready > 0 && FD_ISSET(s, &set) && !FD_ISSET(s, &errors);
}

// Connects without blocking for longer than the time-out; error receives
// the Winsock error of a failed attempt.
SOCKET ConnectWithin(const addrinfo* address, unsigned milliseconds, int& error) {
  SOCKET s = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
  if (s == INVALID_SOCKET) {
    error = WSAGetLastError();
    return s;
  }
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  error = 0;
  if (connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0) {
    error = WSAGetLastError();
    // The normal answer of a non-blocking connect. Writability ends the wait, and SO_ERROR then
    // gives the final result, 0 when connected.
    if (error == WSAEWOULDBLOCK) {
      error = WaitSocket(s, true, milliseconds) ? 0 : WSAETIMEDOUT;
      int size = sizeof error;
      if (error == 0) getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    }
  }
  if (error != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// True when the text holds the GBK character lead byte at position i.
bool IsLeadByte(const std::string& text, size_t i) {
  // A lead byte that ends the text has no partner, so it counts as a single byte and callers do
  // not step past the end.
  return i + 1 < text.size() && IsDBCSLeadByteEx(kGbkCodePage, static_cast<BYTE>(text[i]));
}

std::string BracketAddress(const std::string& address) {
  if (!address.empty() && address.front() == '<') return address;
  return "<" + address + ">";
}

std::string JoinAddresses(const std::vector<std::string>& addresses) {
  std::string joined;
  for (const std::string& address : addresses) {
    if (!joined.empty()) joined += ", ";
    joined += BracketAddress(address);
  }
  return joined;
}

std::string WrapLines(const std::string& text, size_t width) {
  std::string wrapped;
  for (size_t i = 0; i < text.size(); i += width) wrapped += text.substr(i, width) + "\r\n";
  return wrapped;
}

// Doubles a leading dot on every line of the DATA section (RFC 5321 4.5.2).
std::string DotStuff(const std::string& data) {
  std::string stuffed;
  bool lineStart = true;
  for (char c : data) {
    if (lineStart && c == '.') stuffed += '.';
    stuffed += c;
    lineStart = c == '\n';
  }
  return stuffed;
}

std::string DateHeader() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SYSTEMTIME now;
  // GetSystemTime returns UTC, which matches the fixed +0000.
  GetSystemTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d +0000", kDays[now.wDayOfWeek % 7], now.wDay,
                kMonths[(now.wMonth + 11) % 12], now.wYear, now.wHour, now.wMinute, now.wSecond);
  return text;
}
}  // namespace

std::string Base64Encode(const std::string& bytes) {
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The casts go through unsigned char because GBK bytes above 127 would otherwise sign-extend
    // and spoil the other bits. The single byte 0x4D gives block 0x4D0000, so indexes 19 and 16
    // and two pads: "TQ==".
    unsigned block = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) block |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) block |= static_cast<unsigned char>(bytes[i + 2]);
    encoded += kBase64Alphabet[(block >> 18) & 63];
    encoded += kBase64Alphabet[(block >> 12) & 63];
    encoded += i + 1 < bytes.size() ? kBase64Alphabet[(block >> 6) & 63] : '=';
    encoded += i + 2 < bytes.size() ? kBase64Alphabet[block & 63] : '=';
  }
  return encoded;
}

std::string EncodedWordGb2312(const std::string& text) {
  std::string words;
  size_t start = 0;
  while (start < text.size() || words.empty()) {
    // The end moves by whole characters, so a two-byte character is not split between words. One
    // that starts at offset 43 stretches the word to 45 bytes, still 60 Base64 characters and 73
    // in all.
    size_t end = start;
    while (end < text.size() && end - start < kEncodedWordBytes) end += IsLeadByte(text, end) ? 2 : 1;
    if (!words.empty()) words += "\r\n ";
    words += "=?GB2312?B?" + Base64Encode(text.substr(start, end - start)) + "?=";
    start = end;
    if (text.empty()) break;
  }
  return words;
}

SmtpSender::~SmtpSender() { Disconnect(); }

bool SmtpSender::Fail(const std::string& why) {
  lastError_ = why;
  return false;
}

bool SmtpSender::SendAll(const std::string& bytes) {
  ULONGLONG deadline = GetTickCount64() + timeoutMs_;
  size_t done = 0;
  while (done < bytes.size()) {
    if (!WaitSocket(socket_, true, Remaining(deadline))) return false;
    int sent = send(socket_, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
      return false;
    }
    done += static_cast<size_t>(sent);
  }
  return true;
}

bool SmtpSender::ReadReply(int& code, std::string& text) {
  // One deadline covers the whole reply with its continuation lines, so a server that trickles
  // bytes cannot extend the wait.
  ULONGLONG deadline = GetTickCount64() + timeoutMs_;
  text.clear();
  for (;;) {
    size_t end = pending_.find("\r\n");
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      if (line.size() < 3 || line.compare(0, 3, "   ") == 0) return false;
      text += line + "\n";
      // A space or nothing after the code marks the last line: "250-SIZE" continues, "250 OK" ends
      // the reply with 250. The code is not set before that.
      if (line.size() == 3 || line[3] == ' ') {
        code = std::atoi(line.substr(0, 3).c_str());
        return code >= 200 && code < 600;
      }
      continue;  // "250-..." continues the reply
    }
    if (pending_.size() > kMaxReplyBytes) return false;
    if (!WaitSocket(socket_, false, Remaining(deadline))) return false;
    char buffer[1024];
    int got = recv(socket_, buffer, sizeof buffer, 0);
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<size_t>(got));
  }
}

// Sends one command line (without CRLF, or empty to send nothing) and wants
// a reply of the given class (2 or 3). 'what' names it in LastError().
bool SmtpSender::Command(const std::string& line, int expectedClass, const char* what) {
  if (!Connected()) return Fail(std::string(what) + ": not connected");
  // Failure texts carry 'what' and not the line, since the line may be the encoded password.
  if (!line.empty() && !SendAll(line + "\r\n")) return Fail(std::string(what) + ": send failed");
  int code = 0;
  std::string reply;
  if (!ReadReply(code, reply)) return Fail(std::string(what) + ": no reply in time");
  if (code / 100 != expectedClass) return Fail(std::string(what) + ": server answered " + std::to_string(code));
  return true;
}

bool SmtpSender::Connect(const std::string& server, const std::string& account, const std::string& password,
                         int port, unsigned replyTimeoutMs) {
  // Must come before lastError_ is cleared, because a failing QUIT records its own error there.
  Disconnect();
  lastError_.clear();
  timeoutMs_ = replyTimeoutMs;
  if (!StartWinsock()) return Fail("Winsock unavailable");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* addresses = nullptr;
  if (getaddrinfo(server.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0) {
    return Fail("cannot resolve " + server);
  }
  int error = 0;
  // Tries the resolved addresses, IPv6 or IPv4, until one connects. Every attempt gets the full
  // time-out, and error keeps the code of the last one.
  for (const addrinfo* a = addresses; a && socket_ == INVALID_SOCKET; a = a->ai_next) {
    socket_ = ConnectWithin(a, replyTimeoutMs, error);
  }
  freeaddrinfo(addresses);
  if (!Connected()) return Fail("cannot connect to " + server + " (Winsock error " + std::to_string(error) + ")");

  int code = 0;
  std::string reply;
  bool ok = Command("", 2, "greeting");
  if (ok) {
    // Bypasses Command because the reply text is needed for the AUTH search and a refusal leads to
    // HELO instead of failing.
    ok = SendAll(std::string("EHLO ") + kHeloName + "\r\n") && ReadReply(code, reply);
    if (!ok) Fail("EHLO: no reply in time");
  }
  if (ok && code / 100 != 2) {
    // Drops the refused reply, so that no AUTH text in it is taken as an offer.
    reply.clear();
    ok = Command(std::string("HELO ") + kHeloName, 2, "HELO");
  }
  bool offersLogin = false;
  // Looks for LOGIN only up to the end of the line holding AUTH, which accepts both "AUTH PLAIN
  // LOGIN" and "AUTH=LOGIN". Without an offer the session goes on without login.
  for (size_t at = reply.find("AUTH"); at != std::string::npos; at = reply.find("AUTH", at + 4)) {
    size_t lineEnd = reply.find('\n', at);
    if (reply.substr(at, lineEnd - at).find("LOGIN") != std::string::npos) offersLogin = true;
  }
  if (ok && offersLogin && !account.empty()) {
    // The server prompts for account and password with 334 each and confirms with 235, hence
    // classes 3, 3 and 2.
    ok = Command("AUTH LOGIN", 3, "AUTH LOGIN") && Command(Base64Encode(account), 3, "AUTH LOGIN account") &&
         Command(Base64Encode(password), 2, "AUTH LOGIN password");
  }
  if (!ok) CloseSocket();
  return ok;
}

bool SmtpSender::Send(const std::string& subject, const std::string& body,
                      const std::vector<std::string>& recipients, const std::vector<std::string>& copies,
                      const std::vector<std::string>& blindCopies, const std::string& sender,
                      const std::string& lastAddress) {
  lastError_.clear();
  if (recipients.empty() && copies.empty() && blindCopies.empty()) return Fail("no recipient");
  const std::string& envelope = lastAddress.empty() ? sender : lastAddress;
  bool ok = Command("MAIL FROM:" + BracketAddress(envelope), 2, "MAIL FROM");
  for (const auto* list : {&recipients, &copies, &blindCopies}) {
    // After the first failure the remaining commands are skipped, so one refused recipient stops
    // the whole mail. Blind copies are named only here.
    for (const std::string& address : *list) ok = ok && Command("RCPT TO:" + BracketAddress(address), 2, "RCPT TO");
  }
  ok = ok && Command("DATA", 3, "DATA");
  if (ok) {
    std::string message = "From: " + BracketAddress(sender) + "\r\n";
    if (!recipients.empty()) message += "To: " + JoinAddresses(recipients) + "\r\n";
    if (!copies.empty()) message += "Cc: " + JoinAddresses(copies) + "\r\n";
    message += "Subject: " + EncodedWordGb2312(subject) + "\r\n";
    message += "Date: " + DateHeader() + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=\"GB2312\"\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    message += WrapLines(Base64Encode(body), kBodyLineChars);
    // The closing dot is added after stuffing, or it would be doubled. The message already ends in
    // CRLF, even with an empty body, so the dot stands on its own line.
    if (!SendAll(DotStuff(message) + ".\r\n")) ok = Fail("DATA: send failed");
    ok = ok && Command("", 2, "end of data");
  }
  if (!ok && Connected()) {
    // RSET drops the half-made mail so the session can carry another; its own failure must not
    // replace the first reason.
    std::string why = lastError_;
    Command("RSET", 2, "RSET");
    lastError_ = why;
  }
  return ok;
}

void SmtpSender::Disconnect() {
  if (!Connected()) return;
  unsigned saved = timeoutMs_;
  // Caps the waits for QUIT at half a second each, so closing or destroying the sender does not
  // hang on a silent server. The socket closes whatever the answer.
  timeoutMs_ = std::min(timeoutMs_, 500u);
  Command("QUIT", 2, "QUIT");
  timeoutMs_ = saved;
  CloseSocket();
}

void SmtpSender::CloseSocket() {
  if (Connected()) closesocket(socket_);
  socket_ = INVALID_SOCKET;
  // Leftover bytes would otherwise be read as the greeting of the next connection.
  pending_.clear();
}

}  // namespace runtime
