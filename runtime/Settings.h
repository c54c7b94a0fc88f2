// The program's settings: values that are configuration, not code.
// Non-secret values have build-time defaults that the current user's
// registry key kSettingsKey (under HKEY_CURRENT_USER) overrides by value
// name. The feedback password is only ever read from there, stored
// protected with CryptProtectData as REG_BINARY value kFeedbackPasswordValue.
#pragma once

#include <string>

namespace runtime {

inline constexpr const char* kSettingsKey = "Software\\Quenlark\\Settings";
inline constexpr const char* kFeedbackPasswordValue = "FeedbackPassword";

struct FeedbackAccount {
  std::string server;    // SMTP host
  std::string account;   // login name
  std::string password;  // empty when not configured
  std::string mailbox;   // recipient and sender
};

std::string FeedbackServer();
std::string FeedbackAccountName();
std::string FeedbackMailbox();
std::string NoticePageAddress();     // update-notice page, without the query
std::string ConnectivityPageAddress();
std::string AuthorContactNumber();
std::string DecorativeSignature();
std::string AboutText();

// Overrides a non-secret setting for the current user (value name as below:
// "FeedbackServer", "FeedbackAccount", "FeedbackMailbox", "NoticePage",
// "ConnectivityPage", "AuthorContact", "Signature", "AboutText").
bool SetSetting(const std::string& name, const std::string& value);
// Removes the override so the default applies again.
bool ClearSetting(const std::string& name);

// Stores the feedback password protected for the current user; an empty
// password removes it. False on failure.
bool StoreFeedbackPassword(const std::string& password);

// The feedback account with the unprotected password, or false when no
// password is configured (the mail then must not be attempted).
bool LoadFeedbackAccount(FeedbackAccount& account);

}  // namespace runtime
