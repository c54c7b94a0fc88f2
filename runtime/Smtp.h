// SMTP mail sender over Winsock: connect with optional AUTH LOGIN, then send
// a MIME mail with a Base64 body and a GB2312 encoded-word subject. The
// password is never written to any log or message.
#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

namespace runtime {

constexpr int kSmtpDefaultPort = 25;
constexpr unsigned kSmtpDefaultReplyTimeoutMs = 2000;

// Base64 of the bytes (RFC 2045 alphabet, '=' padding, no line breaks).
std::string Base64Encode(const std::string& bytes);

// "=?GB2312?B?...?=" for the GBK bytes (RFC 2047).
std::string EncodedWordGb2312(const std::string& text);

class SmtpSender {
 public:
  SmtpSender() = default;
  SmtpSender(const SmtpSender&) = delete;
  SmtpSender& operator=(const SmtpSender&) = delete;
  ~SmtpSender();  // QUIT and close when connected

  // Connects, reads the greeting, says EHLO (HELO when refused) and logs in
  // with AUTH LOGIN when the server offers it and an account is given.
  // Connecting and every reply are awaited at most replyTimeoutMs each, so
  // a server that stops answering costs the caller at most that long per
  // step (a silent server: one time-out). True when ready to send.
  bool Connect(const std::string& server, const std::string& account, const std::string& password,
               int port = kSmtpDefaultPort, unsigned replyTimeoutMs = kSmtpDefaultReplyTimeoutMs);

  // Sends one mail. Recipient lists hold addresses; copies appear in the Cc
  // header, blind copies in no header. lastAddress (empty = sender) is the
  // envelope sender (MAIL FROM). True when the server accepted the mail;
  // each reply is awaited at most the time-out given to Connect.
  bool Send(const std::string& subject, const std::string& body, const std::vector<std::string>& recipients,
            const std::vector<std::string>& copies, const std::vector<std::string>& blindCopies,
            const std::string& sender, const std::string& lastAddress = std::string());

  // Ends the session (QUIT) and closes the connection.
  void Disconnect();

  bool Connected() const { return socket_ != INVALID_SOCKET; }

  // The last failure as text, for the caller's own use; never contains the password.
  const std::string& LastError() const { return lastError_; }

 private:
  bool Command(const std::string& line, int expectedClass, const char* what);
  bool ReadReply(int& code, std::string& text);
  bool SendAll(const std::string& bytes);
  bool Fail(const std::string& why);
  void CloseSocket();

  SOCKET socket_ = INVALID_SOCKET;
  unsigned timeoutMs_ = kSmtpDefaultReplyTimeoutMs;
  std::string pending_;
  std::string lastError_;
};

}  // namespace runtime
