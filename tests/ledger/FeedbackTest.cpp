// The feedback page against a loopback SMTP server.
#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "ledger/Feedback.h"
#include "ledger/MainWindow.h"
#include "runtime/Controls.h"
#include "runtime/Files.h"
#include "runtime/Settings.h"

namespace {

using testsupport::HostServer;
using testsupport::NowMs;

// The account and password go both to the server, as the login it accepts, and to the program's
// settings, so a login works unless a test changes one side.
constexpr const char* Account = "quenlark-feedback";
constexpr const char* Password = "loopback-only-secret";
constexpr const char* Mailbox = "feedback@quenlark.test";

// Texts in GBK.
constexpr const char* Subject = "Quenlark\xD3\xC3\xBB\xA7\xB7\xB4\xC0\xA1\xBD\xA8\xD2\xE9";
// An expected mail body is this start, then the contact or the Lazy sentence, then
// SuggestionHeading and the suggestion. ChecksTheFormThenSends compares the whole of it byte for
// byte.
constexpr const char* BodyStart = "\xCF\xE0\xB9\xD8\xC1\xAA\xCF\xB5\xB7\xBD\xCA\xBD\xA3\xBA\r\n";
constexpr const char* Lazy =
    "\xB4\xCB\xC8\xCB\xCB\xC6\xBA\xF5\xBA\xDC\xC0\xC1\xA3\xAC\xC3\xBB\xD3\xD0\xC1\xF4\xCF\xC2\xC8\xCE\xBA\xCE\xC1\xAA"
    "\xCF\xB5\xB7\xBD\xCA\xBD\xA1\xA3";
constexpr const char* SuggestionHeading =
    "\r\n\r\n\r\n\r\nQuenlark\xD3\xC3\xBB\xA7\xB7\xB4\xC0\xA1\xBD\xA8\xD2\xE9\xA3\xBA";
constexpr const char* ErrorCaption = "\xCC\xE1\xBD\xBB\xB4\xED\xCE\xF3";
constexpr const char* HintCaption = "\xCC\xE1\xCA\xBE";
constexpr const char* ThanksCaption = "\xCC\xE1\xBD\xBB\xB3\xC9\xB9\xA6";
constexpr const char* NoNetworkText =
    "\xB5\xB1\xC7\xB0\xCE\xB4\xD3\xEB\xCD\xF8\xC2\xE7\xBD\xF8\xD0\xD0\xC1\xAC\xBD\xD3\xA3\xAC\xC7\xEB\xC1\xAC\xBD\xD3"
    "\xCD\xF8\xC2\xE7\xBA\xF3\xD4\xDA\xBD\xF8\xD0\xD0\xB3\xA2\xCA\xD4";
constexpr const char* NoSuggestionText =
    "\xC7\xEB\xCC\xEE\xD0\xB4\xC4\xFA\xB6\xD4\xB1\xBE\xC8\xED\xBC\xFE\xB5\xC4\xBD\xA8\xD2\xE9\xBB\xF2\xD5\xDF"
    "BUG\xA3\xA1\r\n";
constexpr const char* NoContactText =
    "\xC7\xEB\xC1\xF4\xCF\xC2\xC4\xFA\xB5\xC4\xC1\xAA\xCF\xB5\xB7\xBD\xCA\xBD\xA3\xAC\xC8\xCE\xD2\xE2\xD3\xCA\xCF\xE4"
    "\xBB\xF2\xD5\xDFQQ\xBA\xC5\xC2\xEB\r\n\xC8\xE7\xC4\xE4\xC3\xFB\xCC\xE1\xBD\xBB\xC7\xEB\xB9\xB4\xD1\xA1\xC4\xE4"
    "\xC3\xFB\xCC\xE1\xBD\xBB";
constexpr const char* ThanksText =
    "\xB8\xD0\xD0\xBB\xC4\xFA\xB5\xC4\xBD\xA8\xD2\xE9\xA3\xAC\xCE\xD2\xC3\xC7\xBD\xAB\xBE\xA1\xBF\xEC\xB2\xE2\xCA\xD4"
    "\xB2\xA2\xD0\xDE\xB8\xB4\xC4\xFA\xCB\xF9\xCC\xE1\xBD\xBB\xB5\xC4\x42\x55\x47";
constexpr const char* SendFailedText =
    "\xCC\xE1\xBD\xBB\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8\xC2\xE7\xBA\xF3\xD6\xD8\xCA\xD4\xA3\xA1";
constexpr const char* NotConfiguredText = "\xB7\xB4\xC0\xA1\xB9\xA6\xC4\xDC\xC9\xD0\xCE\xB4\xC5\xE4\xD6\xC3\xA1\xA3";

// "你好，BUG在这里" and a QQ contact.
constexpr const char* Suggestion = "\xC4\xE3\xBA\xC3\xA3\xAC" "BUG\xD4\xDA\xD5\xE2\xC0\xEF";
// Split after the escape, which would otherwise take the digits 10001 into itself.
constexpr const char* Contact = "QQ\xA3\xBA" "10001";

// Upper bound for outcomes that involve no waiting for a reply: no password stored, a refused
// connection or a rejected login.
constexpr double QuickMs = 1500;
constexpr unsigned ServerFileTimeoutMs = 3000;
constexpr const char* SmtpServer = "../runtime/servers/smtp_server.py";

// Lower-case hex of bytes, as the SMTP server writes them.
std::string Hex(const std::string& bytes) {
  // The loop variable is unsigned so that bytes from 0x80 up give a valid index. 0xC4 yields
  // digits[12] and digits[4], that is "c4".
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

// Whether the server's JSON record holds "key": value (value as written, quoted or not).
bool HasField(const std::string& json, const std::string& key, const std::string& value) {
  // This is a plain text search, not a JSON parser: it needs exactly one space after the colon.
  // The match is open at its end, so string values are passed with their closing quote.
  return json.find("\"" + key + "\": " + value) != std::string::npos;
}

// Adds the quotes but escapes nothing, so it suits only text without quotes or backslashes, such
// as hex, addresses and account names.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One reply wait of the sender plus slack for Wine.
constexpr double ReplyTimeoutBoundMs = 2000 + 2500;

// Each test gets its own SMTP server on loopback and a program configured to use it. Tests then
// change one thing, such as the form, the password or the port, submit, and look at the message
// box and at the files the server wrote.
class FeedbackTest : public testsupport::NetworkWindowTest {
 protected:
  void SetUp() override {
    NetworkWindowTest::SetUp();
    // A failed ASSERT in the base class returns only from the base SetUp, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    smtp_ = std::make_unique<HostServer>();
    // The password file must exist before the server starts, because its path is one of the
    // arguments.
    ASSERT_TRUE(runtime::WriteWholeFile(smtp_->Folder().File("password"), Password));
    ASSERT_TRUE(smtp_->Start(SmtpServer, {"--mode", "accept", "--user", Account, "--password-file",
                                          smtp_->Folder().HostFile("password"), "--out", smtp_->Folder().HostFile("")}))
        << "the loopback SMTP server did not start: " << smtp_->Error();
    runtime::SetSetting("FeedbackServer", "127.0.0.1");
    runtime::SetSetting("FeedbackAccount", Account);
    runtime::SetSetting("FeedbackMailbox", Mailbox);
    ASSERT_TRUE(runtime::StoreFeedbackPassword(Password));
    // The port is known only once the server runs, so this has to follow Start.
    ledger::OverrideFeedbackPort(smtp_->Port());
    // Every test starts with an empty form and the anonymous box unchecked;
    // AnonymousBoxHidesTheContactBoxAndItsHint counts its clicks from that state.
    FillForm("", false, "");
  }

  // Takes back the port, the password and the settings that SetUp put in place, then ends the
  // server before the window fixture is torn down.
  void TearDown() override {
    ledger::OverrideFeedbackPort(0);
    runtime::StoreFeedbackPassword("");
    for (const char* name : {"FeedbackServer", "FeedbackAccount", "FeedbackMailbox"}) runtime::ClearSetting(name);
    smtp_.reset();
    NetworkWindowTest::TearDown();
  }

  static void FillForm(const std::string& suggestion, bool anonymous, const std::string& contact) {
    runtime::SetText(runtime::GetControl(Window(), "编辑框建议"), suggestion);
    runtime::SetText(runtime::GetControl(Window(), "编辑框联系方式"), contact);
    runtime::SetChecked(runtime::GetControl(Window(), "选择框匿名"), anonymous);
  }

  // Clicks the submit button as the user would; returns the milliseconds it took.
  static double Submit() {
    double start = NowMs();
    // SendMessage returns only when the click has been handled, so the message box has already
    // been shown and answered, and the time covers the whole attempt to send.
    SendMessageA(ControlHandle("按钮提交"), BM_CLICK, 0, 0);
    return NowMs() - start;
  }

  // Windows reports a control as visible only if its parents are visible too, so tests that look
  // at visibility have to bring this page up first.
  static void ShowFeedbackPage() { runtime::SetTabCurrentPage(runtime::GetControl(Window(), "选择夹1"), 5); }

  // The mails the server has stored, as JSON records, in order.
  std::vector<std::string> Mails() const {
    std::vector<std::string> mails;
    std::string mail;
    // Reads mail-1.json, mail-2.json and so on; the size so far plus one is the next number. The
    // first file that can't be read ends the list.
    while (runtime::ReadWholeFile(smtp_->Folder().File("mail-" + std::to_string(mails.size() + 1) + ".json"), mail))
      mails.push_back(mail);
    return mails;
  }

  // The mail the server stores after an accepted submit; it writes it before
  // its answer, so it is there when the thank-you box shows.
  std::string OnlyMail() const {
    // The count is an EXPECT because the function returns a value. With no mail it returns an
    // empty string, which then fails the caller's field checks too.
    std::vector<std::string> mails = Mails();
    EXPECT_EQ(mails.size(), 1u);
    return mails.empty() ? std::string() : mails[0];
  }

  // Expects exactly one box since the start of the test, so it fits only a test with a single
  // submit. The flags are compared whole, which rules out any extra style.
  void ExpectOneBox(const char* text, const char* caption) {
    auto boxes = boxes_->Shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[0].owner, runtime::NativeHandle(Window())) << "the box must be modal to the window";
  }

  // Held by pointer so that SetUp creates it after the base fixture is ready and TearDown destroys
  // it before the base is torn down.
  std::unique_ptr<HostServer> smtp_;
};

struct FormCase {
  const char* name;
  bool network;
  std::string suggestion;
  bool anonymous;
  std::string contact;
  const char* boxText;
  const char* boxCaption;
  std::string expectedBody;  // empty: no mail is sent
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase. It prints the case name in place of the raw GBK bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FeedbackFormTest : public FeedbackTest, public ::testing::WithParamInterface<FormCase> {};

// One path for both outcomes: the box is checked in every case, and the mail and login records
// only when a body is expected.
TEST_P(FeedbackFormTest, ChecksTheFormThenSends) {
  const FormCase& c = GetParam();
  ShowFeedbackPage();
  SetNetworkReachable(c.network);
  FillForm(c.suggestion, c.anonymous, c.contact);
  Submit();
  ExpectOneBox(c.boxText, c.boxCaption);
  std::vector<std::string> mails = Mails();
  if (c.expectedBody.empty()) {
    EXPECT_TRUE(mails.empty()) << "a mail was sent although the form was refused";
    return;
  }
  ASSERT_EQ(mails.size(), 1u);
  const std::string& mail = mails[0];
  // Subject and body are compared as hex, so the exact GBK bytes count and no decoding of the
  // record can hide a difference.
  EXPECT_TRUE(HasField(mail, "subject_hex", Quoted(Hex(Subject)))) << mail;
  EXPECT_TRUE(HasField(mail, "subject_charsets", "[\"gb2312\"]")) << mail;
  EXPECT_TRUE(HasField(mail, "transfer_encoding", Quoted("base64"))) << mail;
  EXPECT_TRUE(HasField(mail, "body_hex", Quoted(Hex(c.expectedBody)))) << mail;
  EXPECT_TRUE(HasField(mail, "mail_from", Quoted(Mailbox))) << mail;
  // The mailbox is both sender and only recipient; the contact the user typed belongs in the body,
  // not in an address.
  EXPECT_TRUE(HasField(mail, "rcpt_tos", "[" + Quoted(Mailbox) + "]")) << mail;
  EXPECT_NE(mail.find(std::string("From: <") + Mailbox + ">"), std::string::npos) << mail;
  EXPECT_NE(mail.find(std::string("To: <") + Mailbox + ">"), std::string::npos) << mail;
  std::string login;
  // The login record shows that the mail was sent after logging in with the configured account.
  ASSERT_TRUE(runtime::ReadWholeFile(smtp_->Folder().File("login.json"), login));
  EXPECT_TRUE(HasField(login, "accepted", "true")) << login;
  EXPECT_TRUE(HasField(login, "user", Quoted(Account))) << login;
  // The form is left as it was.
  EXPECT_EQ(ControlText("编辑框建议"), c.suggestion);
}

// Cases that break two rules at once pin the order of the checks: network first, then the
// suggestion, then the contact. A single space counts as filled in for both boxes and is sent
// untrimmed. With the anonymous box checked the contact isn't needed, and a typed one is replaced
// by the Lazy sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedbackFormTest,
    ::testing::Values(
        FormCase{"NoNetworkComesFirstEvenWithoutSuggestion", false, "", false, "", NoNetworkText, ErrorCaption, ""},
        FormCase{"NoNetworkWithFullForm", false, Suggestion, false, Contact, NoNetworkText, ErrorCaption, ""},
        FormCase{"EmptySuggestion", true, "", false, Contact, NoSuggestionText, ErrorCaption, ""},
        FormCase{"EmptySuggestionComesBeforeMissingContact", true, "", false, "", NoSuggestionText, ErrorCaption, ""},
        FormCase{"EmptySuggestionWhenAnonymous", true, "", true, "", NoSuggestionText, ErrorCaption, ""},
        FormCase{"MissingContact", true, Suggestion, false, "", NoContactText, HintCaption, ""},
        FormCase{"WithContact", true, Suggestion, false, Contact, ThanksText, ThanksCaption,
                 std::string(BodyStart) + Contact + SuggestionHeading + Suggestion},
        FormCase{"OneSpaceIsASuggestion", true, " ", false, " ", ThanksText, ThanksCaption,
                 std::string(BodyStart) + " " + SuggestionHeading + " "},
        FormCase{"AnonymousIgnoresTypedContact", true, Suggestion, true, Contact, ThanksText, ThanksCaption,
                 std::string(BodyStart) + Lazy + SuggestionHeading + Suggestion},
        FormCase{"AnonymousWithoutContact", true, Suggestion, true, "", ThanksText, ThanksCaption,
                 std::string(BodyStart) + Lazy + SuggestionHeading + Suggestion}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST_F(FeedbackTest, AnonymousBoxHidesTheContactBoxAndItsHint) {
  ShowFeedbackPage();
  HWND anonymous = ControlHandle("选择框匿名");
  struct Step {
    bool checked;
    bool contactShown;
  };
  // The box starts unchecked, so three clicks lead to checked, unchecked and checked. The last
  // state is kept on purpose, since the page change and the submit below need the contact box
  // hidden.
  for (Step step : {Step{true, false}, Step{false, true}, Step{true, false}}) {
    SendMessageA(anonymous, BM_CLICK, 0, 0);
    EXPECT_EQ(runtime::IsChecked(runtime::GetControl(Window(), "选择框匿名")), step.checked);
    EXPECT_EQ(IsWindowVisible(ControlHandle("编辑框联系方式")) != 0, step.contactShown);
    EXPECT_EQ(IsWindowVisible(ControlHandle("标签提示")) != 0, step.contactShown);
  }
  // Away from the page and back: the hidden pair stays hidden.
  runtime::SetTabCurrentPage(runtime::GetControl(Window(), "选择夹1"), 0);
  ShowFeedbackPage();
  EXPECT_FALSE(IsWindowVisible(ControlHandle("编辑框联系方式")));

  runtime::SetText(runtime::GetControl(Window(), "编辑框建议"), Suggestion);
  // The text goes into the hidden box directly. The mail must still carry the Lazy sentence, so
  // hiding the box isn't what keeps the contact out.
  runtime::SetText(runtime::GetControl(Window(), "编辑框联系方式"), Contact);
  Submit();
  ExpectOneBox(ThanksText, ThanksCaption);
  EXPECT_TRUE(HasField(OnlyMail(), "body_hex", Quoted(Hex(std::string(BodyStart) + Lazy + SuggestionHeading + Suggestion))));
  // The fourth click unchecks the box, which has to bring the contact box back even after a
  // submit.
  SendMessageA(anonymous, BM_CLICK, 0, 0);
  EXPECT_TRUE(IsWindowVisible(ControlHandle("编辑框联系方式")));
}

TEST_F(FeedbackTest, NotConfiguredSendsNothing) {
  ShowFeedbackPage();
  // Only the password is emptied. Server, account and mailbox stay set, so a missing password
  // alone counts as not configured.
  ASSERT_TRUE(runtime::StoreFeedbackPassword(""));
  FillForm(Suggestion, false, Contact);
  // A quick answer, together with the absent login record below, shows that no connection was
  // tried.
  EXPECT_LT(Submit(), QuickMs);
  ExpectOneBox(NotConfiguredText, ErrorCaption);
  EXPECT_TRUE(Mails().empty());
  EXPECT_FALSE(runtime::FileExists(smtp_->Folder().File("login.json"))) << "the server was contacted";
}

struct FailureCase {
  const char* name;
  enum { Refused, Silent, WrongPassword } server;
  // The time limits tell a real wait from an early exit: the lower one proves that the sender
  // waited for a reply, the upper one that it gave up after one wait.
  double atLeastMs;
  double atMostMs;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FeedbackFailureTest : public FeedbackTest, public ::testing::WithParamInterface<FailureCase> {};

// The form is valid in every case, so the failure can come only from the server side chosen in the
// switch.
TEST_P(FeedbackFailureTest, ReportsTheFailureAndStaysResponsive) {
  const FailureCase& c = GetParam();
  ShowFeedbackPage();
  // Declared outside the switch so that the silent server lives until the end of the test; inside
  // a case it would be gone before the submit.
  HostServer silent;
  switch (c.server) {
    case FailureCase::Refused: ledger::OverrideFeedbackPort(testsupport::UnusedLoopbackPort()); break;
    case FailureCase::Silent:
      ASSERT_TRUE(silent.Start(SmtpServer, {"--mode", "silent"})) << silent.Error();
      ledger::OverrideFeedbackPort(silent.Port());
      break;
    case FailureCase::WrongPassword: ASSERT_TRUE(runtime::StoreFeedbackPassword("not-the-password")); break;
  }
  FillForm(Suggestion, false, Contact);
  // The probe must be running before Submit, because Submit blocks this thread until the attempt
  // is over. It asks the window for answers and watches the submit button meanwhile.
  testsupport::ResponsivenessProbe probe(runtime::NativeHandle(Window()), ControlHandle("按钮提交"));
  double took = Submit();
  // Stopped before its results are read, so they no longer change during the checks.
  probe.Stop();
  ExpectOneBox(SendFailedText, ErrorCaption);
  EXPECT_TRUE(Mails().empty());
  EXPECT_GE(took, c.atLeastMs);
  EXPECT_LE(took, c.atMostMs) << "the failure took longer than the reply time-out";
  EXPECT_LT(probe.LongestAnswerMs(), 500.0) << "the window stopped answering while the mail was tried";
  // Without at least one answer, the check of the longest answer would prove nothing.
  EXPECT_GT(probe.Answers(), 0);
  // Checked only for the silent server, whose wait of about two seconds gives the probe time to
  // see the button disabled; the other failures may be over before it looks.
  if (c.server == FailureCase::Silent) {
    EXPECT_TRUE(probe.WatchedWasDisabled()) << "submit stayed clickable";
  }
  EXPECT_TRUE(IsWindowEnabled(ControlHandle("按钮提交"))) << "submit was not enabled again";
}

// The silent case must take between 1900 and 4500 ms: one reply wait of 2000 ms, a little less
// allowed for timer inaccuracy, and 2500 ms of slack. The other two have no lower limit and must
// end within QuickMs.
INSTANTIATE_TEST_SUITE_P(Servers, FeedbackFailureTest,
                         ::testing::Values(FailureCase{"Refused", FailureCase::Refused, 0, QuickMs},
                                           FailureCase{"Silent", FailureCase::Silent, 1900, ReplyTimeoutBoundMs},
                                           FailureCase{"WrongPassword", FailureCase::WrongPassword, 0, QuickMs}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
