// Clipboard, registry and whole-file services against the real system.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/Clipboard.h"
#include "runtime/Files.h"
#include "runtime/Registry.h"
#include "support/HostProcess.h"

namespace {

// Both constants spell the same five characters: ten bytes here, two per character, and five
// UTF-16 units below. The clipboard test stores one and expects the other, which holds only if the
// ANSI text is converted as GBK.
constexpr const char* kHelloGbk = "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7";  // 你好，世界
constexpr const wchar_t* kHelloUtf16 = L"\u4F60\u597D\uFF0C\u4E16\u754C";

// Reads the clipboard through Win32 itself, so the Unicode form is checked independently of the
// runtime's own reader. The memory handle belongs to the clipboard: it is unlocked here but not
// freed, and the text is copied out before CloseClipboard. An empty result also stands for a
// clipboard that could not be opened or that holds no text.
std::wstring ClipboardUnicode() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* data = static_cast<const wchar_t*>(GlobalLock(block))) {
      text = data;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

TEST(Clipboard, HoldsGbkAsAnsiTextAndTheSameTextAsUnicode) {
  struct Case {
    std::string gbk;
    std::wstring unicode;
  } cases[] = {
      {kHelloGbk, kHelloUtf16},
      {"a\xA1\xAA" "b\xA1\xAA" "c", L"a\u2014b\u2014c"},  // em dashes as the ledger joins columns
      {"", L""},
  };
  // Each pass replaces the text of the pass before. The last case shows that storing and reading
  // empty text both count as success, not as a failure.
  for (const Case& c : cases) {
    ASSERT_TRUE(runtime::SetClipboardText(c.gbk));
    std::string back;
    ASSERT_TRUE(runtime::GetClipboardText(back));
    EXPECT_EQ(back, c.gbk);
    EXPECT_EQ(ClipboardUnicode(), c.unicode);
  }
}

// The second text has 3 characters against 23 in the first, so any remainder of the old text would
// show up in the comparison.
TEST(Clipboard, ReplacesWhateverWasThere) {
  ASSERT_TRUE(runtime::SetClipboardText("old text that is longer"));
  ASSERT_TRUE(runtime::SetClipboardText("new"));
  std::string back;
  ASSERT_TRUE(runtime::GetClipboardText(back));
  EXPECT_EQ(back, "new");
}

class RegistryTest : public testing::Test {
 protected:
  // The process id in the key name keeps test processes that run at the same time out of each
  // other's values. The key lies under HKEY_LOCAL_MACHINE, where writing normally needs an
  // elevated process.
  void SetUp() override { key_ = "SYSTEM\\QuenlarkTest" + std::to_string(GetCurrentProcessId()); }
  // Runs after a failed assertion as well. The results are ignored because some tests leave
  // nothing to delete.
  void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str()), RegDeleteKeyA(HKEY_LOCAL_MACHINE, key_.c_str()); }
  // False means the key could not be opened for reading, for whatever reason, not strictly that it
  // is absent.
  bool KeyExists() const {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  std::string key_;
};

// The last backslash of a path separates the key from the value name, so a path that ends in a
// backslash names the key's default value.
TEST_F(RegistryTest, WritesCreatingTheKeyAndReadsBackValuesAndTheDefault) {
  std::string text;
  EXPECT_FALSE(runtime::ReadRegistryText(key_ + "\\ys", text));
  EXPECT_FALSE(runtime::RegistryValueExists(key_ + "\\"));
  // Nothing has created the key yet, so this first write has to do it.
  ASSERT_TRUE(runtime::WriteRegistryText(key_ + "\\", "3.0"));
  ASSERT_TRUE(runtime::WriteRegistryText(key_ + "\\ys", "255"));
  ASSERT_TRUE(runtime::WriteRegistryText(key_ + "\\name", kHelloGbk));
  EXPECT_TRUE(runtime::RegistryValueExists(key_ + "\\"));
  ASSERT_TRUE(runtime::ReadRegistryText(key_ + "\\", text));
  EXPECT_EQ(text, "3.0");
  ASSERT_TRUE(runtime::ReadRegistryText(key_ + "\\ys", text));
  EXPECT_EQ(text, "255");
  ASSERT_TRUE(runtime::ReadRegistryText(key_ + "\\name", text));
  EXPECT_EQ(text, kHelloGbk);
  // Writes over an existing value with a longer one: three digits become eight, and the read must
  // return all of them.
  ASSERT_TRUE(runtime::WriteRegistryText(key_ + "\\ys", "16711680"));
  ASSERT_TRUE(runtime::ReadRegistryText(key_ + "\\ys", text));
  EXPECT_EQ(text, "16711680");
}

TEST_F(RegistryTest, DeletingAValueKeepsTheKeyAndTheOtherValues) {
  ASSERT_TRUE(runtime::WriteRegistryText(key_ + "\\", "3.0"));
  ASSERT_TRUE(runtime::WriteRegistryText(key_ + "\\ys", "255"));
  EXPECT_TRUE(runtime::DeleteRegistryValue(key_ + "\\ys"));
  EXPECT_FALSE(runtime::RegistryValueExists(key_ + "\\ys"));
  // Deleting a value that is already gone reports failure, so a caller can tell the two outcomes
  // apart.
  EXPECT_FALSE(runtime::DeleteRegistryValue(key_ + "\\ys"));
  std::string text;
  EXPECT_TRUE(runtime::ReadRegistryText(key_ + "\\", text));
}

// The registry keeps value names and subkey names apart, so one path can name both a value of the
// parent and a key below it. Three deletions of the same path then remove the value, remove the
// key, and finally fail because neither is left.
TEST_F(RegistryTest, DeletingAnItemTakesTheValueOfThatNameFirstThenTheKey) {
  // A value named like the key beside it under the parent goes first.
  std::string parent = key_;
  std::string item = parent + "\\Quenlark";
  ASSERT_TRUE(runtime::WriteRegistryText(item, "a value"));
  ASSERT_TRUE(runtime::WriteRegistryText(item + "\\", "3.0"));
  ASSERT_TRUE(runtime::WriteRegistryText(item + "\\ys", "255"));
  EXPECT_TRUE(runtime::DeleteRegistryItem(item));
  EXPECT_FALSE(runtime::RegistryValueExists(item));
  EXPECT_TRUE(runtime::RegistryValueExists(item + "\\ys"));
  // Without such a value the key goes with all its values.
  EXPECT_TRUE(runtime::DeleteRegistryItem(item));
  EXPECT_FALSE(runtime::RegistryValueExists(item + "\\ys"));
  EXPECT_FALSE(runtime::RegistryValueExists(item + "\\"));
  EXPECT_FALSE(runtime::DeleteRegistryItem(item));
  // The parent must survive, although both the value and the subkey under it were deleted.
  EXPECT_TRUE(KeyExists());
}

TEST_F(RegistryTest, ReadsNonStringValuesOnlyAsTheyCanBeText) {
  HKEY key;
  // The values are created with the Win32 API because the runtime's writer takes only text. This
  // also fixes the hive that the runtime's paths refer to.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD number = 42;
  RegSetValueExA(key, "number", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof number);
  BYTE blob[] = {1, 2, 3};
  RegSetValueExA(key, "blob", 0, REG_BINARY, blob, sizeof blob);
  RegCloseKey(key);
  std::string text;
  // A DWORD is given as decimal text, so 42 reads as "42", while binary data has no text form and
  // the read fails.
  EXPECT_TRUE(runtime::ReadRegistryText(key_ + "\\number", text));
  EXPECT_EQ(text, "42");
  EXPECT_FALSE(runtime::ReadRegistryText(key_ + "\\blob", text));
}

// Neither path contains a key name, so what remains would be the root of the hive itself. The call
// must refuse before it deletes anything.
TEST(RegistryPaths, RefusesToDeleteTheWholeHive) {
  EXPECT_FALSE(runtime::DeleteRegistryItem("\\"));
  EXPECT_FALSE(runtime::DeleteRegistryItem(""));
}

TEST(Files, WriteReadExistsDeleteRoundTrip) {
  testsupport::TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  std::string path = folder.File("tx.jpg");
  // The explicit length of 7 is needed because the third byte is zero; without it the string would
  // end after two bytes.
  std::string bytes("\xFF\xD8\x00\x01\x02\xFF\xD9", 7);
  bytes += std::string(3 * 1024 * 1024 + 5, '\x5A');  // spans several chunks
  EXPECT_FALSE(runtime::FileExists(path));
  ASSERT_TRUE(runtime::WriteWholeFile(path, bytes));
  EXPECT_TRUE(runtime::FileExists(path));
  std::string back;
  ASSERT_TRUE(runtime::ReadWholeFile(path, back));
  // Compared as a bool so that a failure does not print more than 3 MB of data.
  EXPECT_TRUE(back == bytes);
  ASSERT_TRUE(runtime::WriteWholeFile(path, "short"));  // replaces, does not append
  ASSERT_TRUE(runtime::ReadWholeFile(path, back));
  EXPECT_EQ(back, "short");
  EXPECT_FALSE(runtime::FileExists(path + ".~tmp"));
  EXPECT_TRUE(runtime::DeleteFileAt(path));
  EXPECT_FALSE(runtime::FileExists(path));
  EXPECT_FALSE(runtime::DeleteFileAt(path));
  // The buffer still holds "short" from the last read, so the emptiness check below proves that a
  // failed read clears it.
  EXPECT_FALSE(runtime::ReadWholeFile(path, back));
  EXPECT_TRUE(back.empty());
}

TEST(Files, EmptyFileAndDirectoryAndUnwritablePlace) {
  testsupport::TempFolder folder;
  std::string path = folder.File("empty");
  ASSERT_TRUE(runtime::WriteWholeFile(path, ""));
  // Starts non-empty so that reading an empty file must visibly clear it.
  std::string back = "x";
  EXPECT_TRUE(runtime::ReadWholeFile(path, back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(runtime::FileExists(folder.Path()));  // a folder is not a file
  // Missing parent folders are not created, so the write fails.
  EXPECT_FALSE(runtime::WriteWholeFile(folder.File("no-such-dir\\file"), "x"));
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  testsupport::TempFolder folder;
  std::string path = folder.File("srgl.edb");
  ASSERT_TRUE(runtime::WriteWholeFile(path, "old content"));
  // A folder where the temporary file would go makes the write fail early.
  ASSERT_TRUE(CreateDirectoryA((path + ".~tmp").c_str(), nullptr));
  // The write goes to the ".~tmp" name first. With that name taken by a folder it fails before the
  // real file is touched, and the old content stays readable.
  EXPECT_FALSE(runtime::WriteWholeFile(path, "new"));
  std::string back;
  ASSERT_TRUE(runtime::ReadWholeFile(path, back));
  EXPECT_EQ(back, "old content");
  RemoveDirectoryA((path + ".~tmp").c_str());
}

int posted = 0;
// Counts a single private message and passes everything on, so the count shows how many posted
// messages were really dispatched.
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 7) ++posted;
  return DefWindowProcA(w, m, wp, lp);
}

TEST(PendingMessages, DispatchesWaitingMessagesAndKeepsTheQuitRequest) {
  posted = 0;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "QuenlarkPendingTest";
  RegisterClassA(&windowClass);
  // A message-only window is never visible but still receives posted messages, which is all this
  // test needs.
  HWND window = CreateWindowA("QuenlarkPendingTest", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_USER + 7, 0, 0);
  PostMessageA(window, WM_USER + 7, 0, 0);
  // Windows hands out WM_QUIT only after the other posted messages. The pump therefore meets it
  // last and has to leave it pending for the program's main loop.
  PostQuitMessage(3);
  runtime::ProcessPendingMessages();
  EXPECT_EQ(posted, 2);
  MSG message;
  // Taking the quit message out of the queue also keeps it from ending a message loop in a later
  // test.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
  DestroyWindow(window);
}

}  // namespace
