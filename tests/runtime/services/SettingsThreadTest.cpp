// Settings (with the protected feedback password) and worker threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "runtime/Settings.h"
#include "runtime/Thread.h"

namespace {

constexpr const char* kPassword = "not-a-real-one-7341";

// Reads the raw registry value, past the runtime's own loader, to show what is really stored. The
// first call asks for the size and the second fetches the data. An empty result means the value
// could not be read.
std::vector<BYTE> StoredPasswordBytes() {
  DWORD size = 0;
  if (RegGetValueA(HKEY_CURRENT_USER, runtime::kSettingsKey, runtime::kFeedbackPasswordValue, RRF_RT_REG_BINARY,
                   nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<BYTE> bytes(size);
  RegGetValueA(HKEY_CURRENT_USER, runtime::kSettingsKey, runtime::kFeedbackPasswordValue, RRF_RT_REG_BINARY, nullptr,
               bytes.data(), &size);
  return bytes;
}

class SettingsTest : public testing::Test {
 protected:
  // Settings outlive the test process, so everything the tests set is cleared here. A test that
  // uses another setting has to add its name to this list.
  void TearDown() override {
    runtime::StoreFeedbackPassword("");
    for (const char* name : {"FeedbackServer", "FeedbackAccount", "FeedbackMailbox", "NoticePage", "Signature",
                              "AuthorContact", "AboutText"}) {
      runtime::ClearSetting(name);
    }
  }
};

TEST_F(SettingsTest, WithoutAPasswordTheFeedbackMailIsNotConfigured) {
  ASSERT_TRUE(runtime::SetSetting("FeedbackServer", "127.0.0.1"));
  ASSERT_TRUE(runtime::SetSetting("FeedbackMailbox", "box@quenlark.test"));
  // Storing an empty password leaves none configured. Server and mailbox are set, so the password
  // alone decides the result.
  runtime::StoreFeedbackPassword("");
  runtime::FeedbackAccount account;
  EXPECT_FALSE(runtime::LoadFeedbackAccount(account));
  EXPECT_TRUE(account.password.empty());
}

TEST_F(SettingsTest, ThePasswordIsStoredProtectedAndReadBack) {
  ASSERT_TRUE(runtime::SetSetting("FeedbackServer", "127.0.0.1"));
  ASSERT_TRUE(runtime::SetSetting("FeedbackAccount", "account"));
  ASSERT_TRUE(runtime::SetSetting("FeedbackMailbox", "box@quenlark.test"));
  ASSERT_TRUE(runtime::StoreFeedbackPassword(kPassword));
  std::vector<BYTE> stored = StoredPasswordBytes();
  ASSERT_FALSE(stored.empty());
  std::string storedText(stored.begin(), stored.end());
  // Searches the stored bytes for the password as plain text; protected data must not contain it.
  EXPECT_EQ(storedText.find(kPassword), std::string::npos) << "the password is stored in the clear";
  runtime::FeedbackAccount account;
  ASSERT_TRUE(runtime::LoadFeedbackAccount(account));
  // Compared as a bool so that a failure does not print the password.
  EXPECT_TRUE(account.password == kPassword);
  EXPECT_EQ(account.server, "127.0.0.1");
  EXPECT_EQ(account.account, "account");
  EXPECT_EQ(account.mailbox, "box@quenlark.test");
}

TEST_F(SettingsTest, APasswordWithoutAServerIsNotConfiguredEither) {
  ASSERT_TRUE(runtime::StoreFeedbackPassword(kPassword));
  // An empty server setting counts as missing, even with a password stored.
  ASSERT_TRUE(runtime::SetSetting("FeedbackServer", ""));
  runtime::FeedbackAccount account;
  EXPECT_FALSE(runtime::LoadFeedbackAccount(account));
}

TEST_F(SettingsTest, OverridesReplaceDefaultsUntilCleared) {
  // Kept from before the override, so the test can show that clearing the setting brings back the
  // built-in text.
  std::string builtIn = runtime::DecorativeSignature();
  EXPECT_FALSE(builtIn.empty());
  ASSERT_TRUE(runtime::SetSetting("Signature", "\xB2\xE2\xCA\xD4"));
  EXPECT_EQ(runtime::DecorativeSignature(), "\xB2\xE2\xCA\xD4");
  ASSERT_TRUE(runtime::SetSetting("NoticePage", "http://127.0.0.1:1/notice"));
  EXPECT_EQ(runtime::NoticePageAddress(), "http://127.0.0.1:1/notice");
  runtime::ClearSetting("Signature");
  EXPECT_EQ(runtime::DecorativeSignature(), builtIn);
  // The general setter refuses the password's name, so a password can get in only through
  // StoreFeedbackPassword, which protects it.
  EXPECT_FALSE(runtime::SetSetting(runtime::kFeedbackPasswordValue, "plain")) << "a clear-text password setting";
}

TEST_F(SettingsTest, TheAboutTextNamesTheContactAndMayBeReplacedByALongText) {
  ASSERT_TRUE(runtime::SetSetting("AuthorContact", "123456789"));
  EXPECT_NE(runtime::AboutText().find("123456789"), std::string::npos);
  EXPECT_EQ(runtime::AuthorContactNumber(), "123456789");
  // 6000 characters must come back whole, so a reader with a small fixed buffer would fail here.
  std::string longText(6000, 'a');
  ASSERT_TRUE(runtime::SetSetting("AboutText", longText));
  EXPECT_TRUE(runtime::AboutText() == longText);
}

TEST(WorkerThread, RunsTheRoutineOnAnotherThreadWithoutBeingJoined) {
  // Static so that the lambda can use them without a capture, and so that they still exist if the
  // worker finishes after the test has given up waiting.
  static std::atomic<DWORD> ranOn{0};
  static HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Statics keep their values when the test is repeated in one process, so both are reset before
  // the start.
  ranOn = 0;
  ResetEvent(done);
  ASSERT_TRUE(runtime::StartWorkerThread([] {
    // The id is stored before the event is set, so it is certain to be there once the wait
    // succeeds.
    ranOn = GetCurrentThreadId();
    SetEvent(done);
  }));
  ASSERT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
  EXPECT_NE(ranOn.load(), GetCurrentThreadId());
  // A null routine is refused at the call, before a thread could try to run it.
  EXPECT_FALSE(runtime::StartWorkerThread(nullptr));
}

}  // namespace
