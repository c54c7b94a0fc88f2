// The SMTP sender against a real SMTP server on loopback.
#include "runtime/Smtp.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/Files.h"
#include "support/HostProcess.h"

namespace {

// One mailbox plays the login name, the To recipient and the From address, so the tests tell these
// roles apart by the server's fields, not by the address.
constexpr const char* kUser = "feedback@quenlark.test";
// Made up per run and kept out of every assertion message.
const std::string kPassword = "pw-" + std::to_string(GetTickCount64() % 100000) + "-secret";
// Six two-byte GBK characters follow the ASCII prefix. They are spelled as escapes so the bytes
// don't depend on the encoding of the source.
constexpr const char* kSubjectGbk = "Quenlark\xD3\xC3\xBB\xA7\xB7\xB4\xC0\xA1\xBD\xA8\xD2\xE9";  // Quenlark用户反馈建议
constexpr unsigned kFileWaitMs = 5000;
constexpr unsigned kShortReplyMs = 700;

// Gives two lowercase digits per byte, so 0xD3 becomes "d3", the form compared with the server's
// *_hex fields. The loop variable must be unsigned: a negative char would index outside the digit
// table.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// Reads the file the server writes, waiting up to kFileWaitMs for it.
std::string WaitForServerFile(const testsupport::HostServer& server, const std::string& name) {
  // Polls every 20 ms. A time-out yields an empty string, which makes a later search for expected
  // text fail.
  ULONGLONG deadline = GetTickCount64() + kFileWaitMs;
  std::string text;
  while (GetTickCount64() < deadline) {
    if (runtime::ReadWholeFile(server.Folder().File(name), text)) return text;
    Sleep(20);
  }
  return std::string();
}

// True when the JSON text holds "key": "value" exactly.
bool HasField(const std::string& json, const std::string& key, const std::string& value) {
  // This is a plain text search over the whole JSON, with exactly one space after the colon and no
  // escaping of the value. HasField(login, "mechanism", "LOGIN") looks for "mechanism": "LOGIN" at
  // any depth.
  return json.find("\"" + key + "\": \"" + value + "\"") != std::string::npos;
}

class SmtpTest : public testing::Test {
 protected:
  // Only "accept" gets credentials. The password travels in a file, so the command line holds just
  // its path, and that file must exist before the script starts. An empty name in HostFile gives
  // the folder itself with a trailing slash.
  bool StartServer(const char* mode) {
    std::vector<std::string> args{"--mode", mode, "--out", server_.Folder().HostFile("")};
    if (std::string(mode) == "accept") {
      if (!runtime::WriteWholeFile(server_.Folder().File("password"), kPassword)) return false;
      args.insert(args.end(), {"--user", kUser, "--password-file", server_.Folder().HostFile("password")});
    }
    return server_.Start("servers/smtp_server.py", args);
  }
  // GoogleTest builds a new fixture for each test, so every test has its own server and folder. A
  // sender local to a test body is destroyed before this member stops the server.
  testsupport::HostServer server_;
};

TEST_F(SmtpTest, LogsInAndSendsAMimeMailWithGbkSubjectAndBody) {
  ASSERT_TRUE(StartServer("accept")) << server_.Error();
  // Lines of dots and line breaks come through as typed.
  std::string body =
      "\xCF\xE0\xB9\xD8\xC1\xAA\xCF\xB5\xB7\xBD\xCA\xBD\xA3\xBA\r\n"  // 相关联系方式：
      ".\r\n..two dots\r\n\xB2\xE2\xCA\xD4\xD5\xFD\xCE\xC4";               // 测试正文
  runtime::SmtpSender sender;
  ASSERT_TRUE(sender.Connect("127.0.0.1", kUser, kPassword, server_.Port())) << sender.LastError();
  std::string login = WaitForServerFile(server_, "login.json");
  EXPECT_TRUE(HasField(login, "mechanism", "LOGIN")) << login;
  EXPECT_NE(login.find("\"accepted\": true"), std::string::npos) << login;

  // The address lists are To, Cc and Bcc in that order, followed by the From address. The checks
  // below rely on that order for the envelope recipients.
  ASSERT_TRUE(sender.Send(kSubjectGbk, body, {kUser}, {"copy@quenlark.test"}, {"hidden@quenlark.test"}, kUser))
      << sender.LastError();
  std::string mail = WaitForServerFile(server_, "mail-1.json");
  // An empty text would satisfy the "must not appear" checks further down, so the test ends here
  // if no mail arrived.
  ASSERT_FALSE(mail.empty());
  EXPECT_TRUE(HasField(mail, "subject_hex", Hex(kSubjectGbk))) << mail;
  EXPECT_NE(mail.find("\"subject_charsets\": [\"gb2312\"]"), std::string::npos);
  // Comparing hex keeps GBK bytes, line breaks and the lone dot exact without any JSON escaping.
  EXPECT_TRUE(HasField(mail, "body_hex", Hex(body)));
  EXPECT_TRUE(HasField(mail, "charset", "gb2312"));
  EXPECT_TRUE(HasField(mail, "transfer_encoding", "base64"));
  EXPECT_TRUE(HasField(mail, "mail_from", kUser));
  EXPECT_NE(mail.find("\"rcpt_tos\": [\"feedback@quenlark.test\", \"copy@quenlark.test\", \"hidden@quenlark.test\"]"),
            std::string::npos)
      << mail;
  EXPECT_NE(mail.find("Cc: <copy@quenlark.test>"), std::string::npos);
  // The hidden address belongs in rcpt_tos, so the search starts at the "raw" key and covers the
  // message text after it. This needs the server to write "raw" after the recipient list.
  EXPECT_EQ(mail.find("hidden@quenlark.test", mail.find("\"raw\"")), std::string::npos) << "blind copy in a header";
  EXPECT_EQ(mail.find(kPassword), std::string::npos);
}

TEST_F(SmtpTest, TheLastAddressIsTheEnvelopeSender) {
  ASSERT_TRUE(StartServer("accept")) << server_.Error();
  runtime::SmtpSender sender;
  ASSERT_TRUE(sender.Connect("127.0.0.1", kUser, kPassword, server_.Port())) << sender.LastError();
  // The optional seventh argument replaces the envelope sender only. The From header must still
  // show the sixth.
  ASSERT_TRUE(sender.Send("s", "b", {kUser}, {}, {}, kUser, "bounce@quenlark.test")) << sender.LastError();
  std::string mail = WaitForServerFile(server_, "mail-1.json");
  EXPECT_TRUE(HasField(mail, "mail_from", "bounce@quenlark.test")) << mail;
  EXPECT_NE(mail.find("From: <feedback@quenlark.test>"), std::string::npos);
}

TEST_F(SmtpTest, AWrongPasswordFailsTheConnectWithoutShowingIt) {
  ASSERT_TRUE(StartServer("accept")) << server_.Error();
  runtime::SmtpSender sender;
  std::string wrong = kPassword + "x";
  EXPECT_FALSE(sender.Connect("127.0.0.1", kUser, wrong, server_.Port()));
  EXPECT_FALSE(sender.Connected());
  // 535 is the SMTP reply code for rejected credentials.
  EXPECT_NE(sender.LastError().find("535"), std::string::npos) << sender.LastError();
  EXPECT_EQ(sender.LastError().find(wrong), std::string::npos);
  // AUTH LOGIN sends the password in Base64, so the encoded form must stay out of the error text
  // as well.
  EXPECT_EQ(sender.LastError().find(runtime::Base64Encode(wrong)), std::string::npos);
  EXPECT_FALSE(sender.Send("s", "b", {kUser}, {}, {}, kUser));
}

TEST_F(SmtpTest, A5xxAnswerIsAnHonestFailure) {
  struct Case {
    const char* mode;
    const char* code;
  } cases[] = {{"reject", "554"}, {"reject-data", "552"}};
  // Both cases share the fixture's server object, which is restarted in the other mode on each
  // pass, while the sender is new each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_TRUE(StartServer(c.mode)) << server_.Error();
    runtime::SmtpSender sender;
    // StartServer passes no credentials in these modes, so the session is opened with an empty
    // user and password.
    ASSERT_TRUE(sender.Connect("127.0.0.1", "", "", server_.Port())) << sender.LastError();
    EXPECT_FALSE(sender.Send("s", "b", {kUser}, {}, {}, kUser));
    EXPECT_NE(sender.LastError().find(c.code), std::string::npos) << sender.LastError();
    EXPECT_TRUE(sender.Connected()) << "the session stays usable after RSET";
    server_.Stop();
  }
}

TEST_F(SmtpTest, ASilentServerFailsWithinTheReplyTimeout) {
  ASSERT_TRUE(StartServer("silent")) << server_.Error();
  runtime::SmtpSender sender;
  ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(sender.Connect("127.0.0.1", kUser, kPassword, server_.Port(), kShortReplyMs));
  ULONGLONG took = GetTickCount64() - start;
  // With a 700 ms limit, the accepted range runs from 650 ms to just under 1700 ms. The lower
  // slack allows for the coarse tick counter, the upper one for a busy machine.
  EXPECT_GE(took, kShortReplyMs - 50);
  EXPECT_LT(took, kShortReplyMs + 1000) << "took " << took << " ms";
  EXPECT_NE(sender.LastError().find("greeting"), std::string::npos) << sender.LastError();
  EXPECT_FALSE(sender.Connected());
}

// No server is needed, so this is a plain TEST. GoogleTest doesn't allow TEST and TEST_F in one
// suite, hence a suite name other than the fixture's.
TEST(Smtp, ARefusedConnectionFailsAtOnce) {
  runtime::SmtpSender sender;
  ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(sender.Connect("127.0.0.1", kUser, kPassword, testsupport::UnusedLoopbackPort()));
  EXPECT_LT(GetTickCount64() - start, runtime::kSmtpDefaultReplyTimeoutMs + 500);
  EXPECT_FALSE(sender.Connected());
  EXPECT_FALSE(sender.LastError().empty());
}

TEST(SmtpEncoding, Base64AndEncodedWords) {
  // The lengths cover each padding case: one byte left over gives "==", two give "=", and a
  // multiple of three gives none. The last input has bytes above 0x7F.
  struct Case {
    std::string in, base64;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
               {"\xD6\xD0\xCE\xC4", "1tDOxA=="}};
  for (const Case& c : cases) EXPECT_EQ(runtime::Base64Encode(c.in), c.base64) << c.in;
  EXPECT_EQ(runtime::EncodedWordGb2312("\xD6\xD0\xCE\xC4"), "=?GB2312?B?1tDOxA==?=");
  // A long subject becomes several words, none over 75 characters.
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "\xD6\xD0";
  // The text is now 1 + 40 * 2 = 81 bytes, or 108 Base64 characters, which can't fit in one
  // 75-character word. The leading "a" puts every two-byte character at an odd offset.
  longText = "a" + longText;
  std::string words = runtime::EncodedWordGb2312(longText);
  size_t start = 0;
  int count = 0;
  while (start < words.size()) {
    // Words are joined by a folded line break, CR LF and a space, so the next word starts three
    // characters after the match. Without a further match the rest is the last word, and start
    // moves to the end to finish the loop.
    size_t end = words.find("\r\n ", start);
    std::string word = words.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_LE(word.size(), 75u) << word;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(word.rfind("=?GB2312?B?", 0), 0u);
    ++count;
    start = end == std::string::npos ? words.size() : end + 3;
  }
  EXPECT_GE(count, 2);
}

}  // namespace
