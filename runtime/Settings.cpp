/*
 * Supplies the program's configurable texts and the feedback account. A lookup goes first to a
 * string value under the current user's settings key and falls back to a default built into the
 * program. Nothing is cached, so a change made through SetSetting or ClearSetting shows at the
 * next call. The feedback password takes a separate path: it is stored as a binary value encrypted
 * with the Windows data protection API, and only LoadFeedbackAccount hands it out.
 */
#include "runtime/Settings.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#ifndef QUENLARK_FEEDBACK_SERVER
// These defaults apply only when the build does not define the macro itself.
#define QUENLARK_FEEDBACK_SERVER ""
#endif
#ifndef QUENLARK_FEEDBACK_ACCOUNT
#define QUENLARK_FEEDBACK_ACCOUNT ""
#endif
#ifndef QUENLARK_FEEDBACK_MAILBOX
#define QUENLARK_FEEDBACK_MAILBOX ""
#endif
#ifndef QUENLARK_NOTICE_PAGE
#define QUENLARK_NOTICE_PAGE ""
#endif
#ifndef QUENLARK_CONNECTIVITY_PAGE
#define QUENLARK_CONNECTIVITY_PAGE "http://www.example.com/"
#endif
#ifndef QUENLARK_AUTHOR_CONTACT
#define QUENLARK_AUTHOR_CONTACT ""
#endif

namespace runtime {

namespace {
constexpr const char* kDefaultSignature = "Talvo";

// Reads a REG_SZ override from the settings key, or false when absent.
bool ReadOverride(const char* name, std::string& value) {
  DWORD size = 0;
  // The first call only asks for the size. RRF_RT_REG_SZ makes a value of another type fail, so it
  // is treated as absent.
  if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<char> buffer(size + 1, '\0');
  if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_SZ, nullptr, buffer.data(), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  // Copies up to the first null, which leaves the terminator counted in size out of the text.
  value.assign(buffer.data());
  return true;
}

std::string Setting(const char* name, const char* fallback) {
  std::string value;
  // An override that exists but is empty still wins; only a missing one gives the fallback.
  return ReadOverride(name, value) ? value : std::string(fallback);
}

// The about box: a framed block, one line per note.
std::string DefaultAboutText() {
  // The contact goes through Setting too, so overriding it changes the default about text as well.
  std::string contact = Setting("AuthorContact", QUENLARK_AUTHOR_CONTACT);
  return std::string("┏━━━━━━━━━━━━━━━━━━━━━━━━┓\r\n"
                     "┃  欢迎使用 Quenlark 家庭记账本！\r\n"
                     "┃  部分安全软件可能误报本软件，请放心使用。\r\n"
                     "┃  作者：Talvo  QQ：") +
         contact +
         "\r\n"
         "┃  本软件为免费软件，任何人不得用于出售。\r\n"
         "┃  感谢所有为本软件提供帮助的朋友。\r\n"
         "┃  欢迎在“意见反馈”页提出您的宝贵建议！\r\n"
         "┗━━━━━━━━━━━━━━━━━━━━━━━━┛";
}

bool WriteValue(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  // Creates the settings key on the first write and opens it afterwards, asking for no more than
  // the right to set values.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  LONG result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// Also returns false when the key or the value was not there, so false does not have to mean that
// something is left.
bool DeleteValue(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
  LONG result = RegDeleteValueA(key, name);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// Overwrites a secret's bytes before they are given back to the heap.
void Wipe(std::vector<BYTE>& bytes) {
  // SecureZeroMemory is used because a plain memset just before the memory is released may be
  // optimised away. It must come before clear(), after which size() is 0 and nothing would be
  // overwritten.
  SecureZeroMemory(bytes.data(), bytes.size());
  bytes.clear();
}

// Reads the encrypted bytes and decrypts them into password, which is empty on every false return.
bool LoadFeedbackPassword(std::string& password) {
  password.clear();
  DWORD size = 0;
  if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, kFeedbackPasswordValue, RRF_RT_REG_BINARY, nullptr, nullptr,
                   &size) != ERROR_SUCCESS || size == 0) {
    return false;
  }
  std::vector<BYTE> sealed(size);
  if (RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, kFeedbackPasswordValue, RRF_RT_REG_BINARY, nullptr, sealed.data(),
                   &size) != ERROR_SUCCESS) {
    return false;
  }
  // Uses the size reported by the second read, in case the value shrank after the first.
  DATA_BLOB in{size, sealed.data()};
  DATA_BLOB out{};
  // The data was protected for the current user, so decryption fails under another account. The
  // flag makes the call fail rather than show a prompt.
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  password.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // Windows allocated this buffer for the plain text; it is overwritten first and then released
  // with LocalFree, as the API requires.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return !password.empty();
}
}  // namespace

std::string FeedbackServer() { return Setting("FeedbackServer", QUENLARK_FEEDBACK_SERVER); }
std::string FeedbackAccountName() { return Setting("FeedbackAccount", QUENLARK_FEEDBACK_ACCOUNT); }
std::string FeedbackMailbox() { return Setting("FeedbackMailbox", QUENLARK_FEEDBACK_MAILBOX); }
std::string NoticePageAddress() { return Setting("NoticePage", QUENLARK_NOTICE_PAGE); }
std::string ConnectivityPageAddress() { return Setting("ConnectivityPage", QUENLARK_CONNECTIVITY_PAGE); }
std::string AuthorContactNumber() { return Setting("AuthorContact", QUENLARK_AUTHOR_CONTACT); }
std::string DecorativeSignature() { return Setting("Signature", kDefaultSignature); }
std::string AboutText() {
  // An override replaces the whole block, frame and contact included.
  std::string text;
  return ReadOverride("AboutText", text) ? text : DefaultAboutText();
}

bool SetSetting(const std::string& name, const std::string& value) {
  // Writing it here would store the password as readable text, and the loader, which accepts only
  // REG_BINARY, would not find it.
  if (name == kFeedbackPasswordValue) return false;  // only through StoreFeedbackPassword
  // The length includes the terminating null that REG_SZ data carries.
  return WriteValue(name.c_str(), REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// Takes any name, the password's included, and brings the built-in default back for the others.
bool ClearSetting(const std::string& name) { return DeleteValue(name.c_str()); }

bool StoreFeedbackPassword(const std::string& password) {
  // An empty password means removal. DeleteValue fails when nothing was stored, so the result
  // depends instead on whether a password can still be loaded.
  if (password.empty()) {
    DeleteValue(kFeedbackPasswordValue);
    std::string left;
    return !LoadFeedbackPassword(left);
  }
  // A separate copy is needed because DATA_BLOB takes a non-const pointer; it is wiped before the
  // result is checked, so the failure path clears it too.
  std::vector<BYTE> plain(password.begin(), password.end());
  DATA_BLOB in{static_cast<DWORD>(plain.size()), plain.data()};
  DATA_BLOB out{};
  BOOL sealed = CryptProtectData(&in, L"Quenlark", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
  Wipe(plain);
  if (!sealed) return false;
  // Only encrypted bytes are left in out, so it is freed without being overwritten.
  bool ok = WriteValue(kFeedbackPasswordValue, REG_BINARY, out.pbData, out.cbData);
  LocalFree(out.pbData);
  return ok;
}

// Fills in the account even when it returns false, so a caller may still read the other fields.
// Server, mailbox and password are required; an empty account name is accepted.
bool LoadFeedbackAccount(FeedbackAccount& account) {
  account = FeedbackAccount{FeedbackServer(), FeedbackAccountName(), std::string(), FeedbackMailbox()};
  if (account.server.empty() || account.mailbox.empty()) return false;
  return LoadFeedbackPassword(account.password);
}

}  // namespace runtime
