/*
 * Turns the feedback form into one mail and sends it by SMTP, answering with a box. SubmitFeedback
 * goes through its checks one after another and hands both network steps, the connection check and
 * SendMail, to RunWithFormBusy. Messages are pumped during those steps, so the user can edit the
 * form or close the window meanwhile; an empty result must be tested before a control or box is
 * used again. The port is module state, read each time a mail is sent.
 */
#include "ledger/Feedback.h"

#include <windows.h>

#include <optional>
#include <string>

#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "ledger/PumpedCall.h"
#include "runtime/Connectivity.h"
#include "runtime/Controls.h"
#include "runtime/MessageBox.h"
#include "runtime/Settings.h"
#include "runtime/Smtp.h"
#include "runtime/Window.h"

namespace ledger {

namespace {
constexpr const char* SuggestionBoxName = "编辑框建议";
constexpr const char* ContactBoxName = "编辑框联系方式";
constexpr const char* ContactHintName = "标签提示";
constexpr const char* AnonymousBoxName = "选择框匿名";
constexpr const char* SubmitButtonName = "按钮提交";

constexpr const char* MailSubject = "Quenlark用户反馈建议";
constexpr const char* ContactBodyStart = "相关联系方式：\r\n";
constexpr const char* AnonymousContact = "此人似乎很懒，没有留下任何联系方式。";
constexpr const char* SuggestionHeading = "\r\n\r\n\r\n\r\nQuenlark用户反馈建议：";

constexpr const char* ErrorCaption = "提交错误";
constexpr const char* NoNetworkText = "当前未与网络进行连接，请连接网络后在进行尝试";
constexpr const char* NoSuggestionText = "请填写您对本软件的建议或者BUG！\r\n";
constexpr const char* NoContactText = "请留下您的联系方式，任意邮箱或者QQ号码\r\n如匿名提交请勾选匿名提交";
constexpr const char* NoContactCaption = "提示";
constexpr const char* NotConfiguredText = "反馈功能尚未配置。";
constexpr const char* SendFailedText = "提交失败，请检查网络后重试！";
constexpr const char* ThanksText = "感谢您的建议，我们将尽快测试并修复您所提交的BUG";
constexpr const char* ThanksCaption = "提交成功";

int feedbackPort = runtime::kSmtpDefaultPort;

void Tell(HWND owner, const char* text, const char* caption) {
  runtime::ShowMessageBox(text, caption, MB_OK | MB_ICONINFORMATION, owner);
}

// Runs network work with the submit button disabled and the window
// responsive. Empty when the window was closed meanwhile: its controls are
// gone and nothing more may be shown.
std::optional<bool> RunWithFormBusy(const std::function<bool()>& work) {
  // Taken before the work, so that IsWindow afterwards tests the window the work started with.
  HWND windowHandle = runtime::NativeHandle(TheMainWindow());
  // Messages still arrive while the work runs; the disabled button keeps a second click from
  // starting another submission inside this one.
  runtime::SetDisabled(MainControl(SubmitButtonName), true);
  bool result = RunWhilePumping(work);
  if (!IsWindow(windowHandle)) return std::nullopt;
  runtime::SetDisabled(MainControl(SubmitButtonName), false);
  return result;
}

bool SendMail(const runtime::FeedbackAccount& account, const std::string& body) {
  runtime::SmtpSender sender;
  // Send is tried only when Connect succeeded, and a failure of either gives the same false.
  return sender.Connect(account.server, account.account, account.password, feedbackPort) &&
         sender.Send(MailSubject, body, {account.mailbox}, {}, {}, account.mailbox);
}

constexpr runtime::HandlerEntry Handlers[] = {
    {"SubmitFeedback", SubmitFeedback},
    {"OnAnonymousToggled", OnAnonymousToggled},
};
}  // namespace

void SubmitFeedback(const runtime::EventArgs&) {
  HWND owner = runtime::NativeHandle(TheMainWindow());

  std::optional<bool> connected = RunWithFormBusy([] { return runtime::IsNetworkConnected(); });
  // An empty optional means the window is gone, so leave silently. A false inside it means there
  // is no network, which the next line reports.
  if (!connected) return;
  if (!*connected) return Tell(owner, NoNetworkText, ErrorCaption);

  // The form is read after the connection check, so text edited while that check ran is included.
  std::string suggestion = runtime::GetText(MainControl(SuggestionBoxName));
  if (suggestion.empty()) return Tell(owner, NoSuggestionText, ErrorCaption);

  std::string body = ContactBodyStart;
  // While the box is checked, whatever the hidden contact box still holds is neither required nor
  // sent.
  if (runtime::IsChecked(MainControl(AnonymousBoxName))) {
    body += AnonymousContact;
  } else {
    std::string contact = runtime::GetText(MainControl(ContactBoxName));
    if (contact.empty()) return Tell(owner, NoContactText, NoContactCaption);
    body += contact;
  }
  body += SuggestionHeading + suggestion;

  runtime::FeedbackAccount account;
  if (!runtime::LoadFeedbackAccount(account)) return Tell(owner, NotConfiguredText, ErrorCaption);
  // The lambda holds the account and the body by reference, so both must stay alive and unchanged
  // until the work has ended.
  std::optional<bool> sent = RunWithFormBusy([&] { return SendMail(account, body); });
  // Overwrites the password in this account before the test for a closed window, so it happens on
  // that path too. SecureZeroMemory is used because a plain memset on a buffer not read again may
  // be optimized away.
  SecureZeroMemory(account.password.data(), account.password.size());
  if (!sent) return;
  if (*sent) Tell(owner, ThanksText, ThanksCaption);
  else Tell(owner, SendFailedText, ErrorCaption);
}

void OnAnonymousToggled(const runtime::EventArgs&) {
  bool shown = !runtime::IsChecked(MainControl(AnonymousBoxName));
  runtime::SetVisible(MainControl(ContactBoxName), shown);
  runtime::SetVisible(MainControl(ContactHintName), shown);
}

// Applies from the next SendMail on, since the port is read when connecting.
void OverrideFeedbackPort(int port) { feedbackPort = port ? port : runtime::kSmtpDefaultPort; }

std::span<const runtime::HandlerEntry> FeedbackHandlers() { return Handlers; }

}  // namespace ledger
