// Resetting the interface and wiping all data. Both end the program, so the
// ending runs in a child process of this test binary (a death test) that
// shares the program directory and the private machine registry with the
// test, and logs the boxes it is shown and its exit routine to files there.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "LedgerWindowFixture.h"
#include "PrivateMachineRegistry.h"
#include "ledger/Appearance.h"
#include "ledger/Globals.h"
#include "runtime/Files.h"
#include "runtime/MessageBox.h"
#include "runtime/Program.h"
#include "runtime/ProgramDirectory.h"
#include "runtime/Registry.h"
#include "runtime/Window.h"

namespace ledger_test {
namespace {

// These two variables hand the test's directory and registry key to the child process, which
// inherits the environment.
constexpr char kSharedDirVariable[] = "QUENLARK_TEST_SHARED_DIR";
constexpr char kMachineKeyVariable[] = "QUENLARK_TEST_MACHINE_KEY";
constexpr char kBoxLog[] = "\\boxes.log";
constexpr char kExitLog[] = "\\exit.log";
// Control characters serve as separators because the box texts themselves contain line breaks.
constexpr char kFieldSeparator = '\x1f';
constexpr char kRecordSeparator = '\x1e';
// The least time the tests demand between the last step before it and the success box.
constexpr ULONGLONG kPauseMs = 1111;

constexpr char kColourItem[] = "SYSTEM\\Quenlark\\ys";
constexpr char kVersionItem[] = "SYSTEM\\Quenlark\\";

const std::string kResetDone =  // 界面已初始化，请重新打开本软件！
    "\xBD\xE7\xC3\xE6\xD2\xD1\xB3\xF5\xCA\xBC\xBB\xAF\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xB4\xF2\xBF\xAA\xB1\xBE\xC8\xED"
    "\xBC\xFE\xA3\xA1";
const std::string kWipeDone =  // 数据已初始化，请重新打开本软件！
    "\xCA\xFD\xBE\xDD\xD2\xD1\xB3\xF5\xCA\xBC\xBB\xAF\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xB4\xF2\xBF\xAA\xB1\xBE\xC8\xED"
    "\xBC\xFE\xA3\xA1";
const std::string kDoneCaption = "\xB3\xF5\xCA\xBC\xBB\xAF\xB3\xC9\xB9\xA6";  // 初始化成功
const std::string kWarningCaption = "\xBE\xAF\xB8\xE6";                      // 警告
const std::string kLastCaption = "\xD7\xEE\xBA\xF3\xC8\xB7\xC8\xCF";          // 最后确认
const std::string kWarningText =
    "您确认需要初始化所有账单吗？\r\n初始化操作无法恢复，请谨慎选择！\r\n初始化包括收入、支出、余额的清空！";
const std::string kLastText =
    "为了您的账单安全，请最后确认一次\r\n请确认您不是按错而是的确要删除所有数据\r\n请最后一次确认！";

// Milliseconds of the high-resolution counter.
ULONGLONG PreciseMilliseconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<ULONGLONG>(count.QuadPart * 1000 / frequency.QuadPart);
}

// A box as the child logged it.
struct LoggedBox {
  // The fields stand in the order in which the answerer in SetUp writes them.
  UINT flags;
  std::string caption;
  std::string text;
  ULONGLONG sinceEnding;  // milliseconds from the start of the ending handler
};

// File-level because the exit routine takes no arguments and could not be given the path.
std::string exitLogPath;
// Set only by EndThroughMenuEntry, in the child. In the test process it stays 0, so the times
// logged there have no meaning for the tests.
ULONGLONG endingStarted = 0;

// Opens and closes the file on each call, so a record is complete in the file even if the process
// ends right afterwards. If the file cannot be opened the record is dropped, and the test then
// misses it.
void AppendToFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

void LogExitRoutine() { AppendToFile(exitLogPath, "exit\n"); }

// Empty parts between separators are kept, so a box with an empty caption still has four fields.
// An empty rest at the end is dropped: "a;b;" split at ";" gives a and b, with no third part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    parts.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) parts.push_back(text.substr(start));
  return parts;
}

// The same SetUp runs in the test process and in the child of a death test, which runs the test
// again from its start. The environment variables decide which role it has: the test process
// creates the directory and the key, the child joins them. The test can therefore check on disk
// and in the registry what the child did before it ended.
class ResetTest : public LedgerWindowFixture {
 protected:
  void SetUp() override {
    LedgerWindowFixture::SetUp();
    // getenv reads the C runtime's copy of the environment, which SetEnvironmentVariableA does not
    // change. The test process thus never takes itself for the child, while a newly started child
    // finds both values.
    const char* shared = std::getenv(kSharedDirVariable);
    const char* key = std::getenv(kMachineKeyVariable);
    if (shared && key) {
      // The child: the test's directory and registry instead of its own.
      RemoveDirectoryA(Directory().c_str());
      dir_ = shared;
      runtime::OverrideProgramDirectory(dir_);
      // Not the owner: the test process still has to examine this key after the child has ended.
      registry_.emplace(key, false);
    } else {
      dir_ = Directory();
      const std::string keyPath = PrivateMachineRegistry::NewKeyPath();
      registry_.emplace(keyPath, true);
      // Set in the process environment, from which the child gets its own when the death test
      // starts it.
      SetEnvironmentVariableA(kSharedDirVariable, dir_.c_str());
      SetEnvironmentVariableA(kMachineKeyVariable, keyPath.c_str());
    }
    ASSERT_TRUE(registry_->Active());
    exitLogPath = dir_ + kExitLog;
    runtime::SetMessageBoxAnswerer([this](const runtime::MessageBoxRequest& box) {
      // The box is logged before it is answered, because the program may end soon after the
      // answer.
      AppendToFile(dir_ + kBoxLog, std::to_string(box.flags) + kFieldSeparator + box.caption + kFieldSeparator +
                                       box.text + kFieldSeparator +
                                       std::to_string(PreciseMilliseconds() - endingStarted) + kRecordSeparator);
      // Boxes beyond the queued answers get OK, which is how the closing success or failure box is
      // answered.
      if (answers_.empty()) return runtime::kAnswerOk;
      const int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
    ledger::InitAllGlobals();
    Start();
    // Written after the start, so that there is a colour for the reset to delete or to keep.
    ASSERT_TRUE(runtime::WriteRegistryText(kColourItem, "255"));
  }
  void TearDown() override {
    // Cleared so that processes started by later tests do not join this directory and key.
    SetEnvironmentVariableA(kSharedDirVariable, nullptr);
    SetEnvironmentVariableA(kMachineKeyVariable, nullptr);
    LedgerWindowFixture::TearDown();
    ledger::FreeAllGlobals();
    // Comes last, so the redirection holds until the window and the globals are gone.
    registry_.reset();
  }

  std::string PathOf(const char* name) const { return dir_ + "\\" + name; }
  bool Exists(const char* name) const { return runtime::FileExists(PathOf(name)); }

  std::vector<LoggedBox> LoggedBoxes() const {
    std::vector<LoggedBox> boxes;
    for (const std::string& record : Split(FileBytes(dir_ + kBoxLog), kRecordSeparator)) {
      const std::vector<std::string> fields = Split(record, kFieldSeparator);
      // A broken record fails the test but does not stop the reading of the others.
      if (fields.size() != 4) {
        ADD_FAILURE() << "garbled box record";
        continue;
      }
      boxes.push_back({static_cast<UINT>(std::stoul(fields[0])), fields[1], fields[2], std::stoull(fields[3])});
    }
    return boxes;
  }

  // The command id of a pop-up menu entry.
  UINT MenuCommand(const char* menuName, const char* entryText) {
    HMENU menu = runtime::NativeMenu(Window(), menuName);
    // With no menu of that name the loop does not run, and the failure below is recorded.
    for (int item = 0; menu && item < GetMenuItemCount(menu); ++item) {
      char text[128] = {};
      GetMenuStringA(menu, item, text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == entryText) return GetMenuItemID(menu, item);
    }
    ADD_FAILURE() << "no menu entry " << entryText;
    return 0;
  }

  // Runs in the child: leaves an about-box request in the queue, which must
  // never be served, logs the exit routine, and chooses the entry.
  void EndThroughMenuEntry(const char* entryText) {
    HWND main = runtime::NativeHandle(Window());
    // Posted, not sent, so it waits in the queue. If the ending pumped messages, the about box
    // would be logged as an extra box and the count in the test would be wrong.
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(MenuCommand("操作", "关于"), 0), 0);
    runtime::RegisterExitRoutine(LogExitRoutine);
    // Taken right before the click, so that the logged times measure the ending alone.
    endingStarted = PreciseMilliseconds();
    ClickMenuEntry(entryText);
  }

  void ExpectConfirmedWipe(bool withPortrait);

  std::string dir_;
  std::optional<PrivateMachineRegistry> registry_;
  std::deque<int> answers_;
};

TEST_F(ResetTest, ResetInterfaceDeletesColourAndPortraitThenEndsWithCodeZero) {
  // The child runs these lines too before it reaches the death test, so the portrait exists when
  // the ending begins.
  ASSERT_TRUE(runtime::WriteWholeFile(PathOf("tx.jpg"), "portrait"));
  ASSERT_TRUE(Exists("srgl.edb"));
  ASSERT_TRUE(Exists("zcgl.edb"));

  // The statement runs in the child only; the checks below run in the test process, on the files
  // and registry values the child left behind.
  EXPECT_EXIT(EndThroughMenuEntry("初始化界面"), testing::ExitedWithCode(0), "");

  EXPECT_FALSE(runtime::RegistryValueExists(kColourItem));
  // Only the colour goes; the version value and both ledger files must outlive a reset of the
  // interface.
  EXPECT_TRUE(runtime::RegistryValueExists(kVersionItem));
  EXPECT_FALSE(Exists("tx.jpg"));
  EXPECT_TRUE(Exists("srgl.edb"));
  EXPECT_TRUE(Exists("zcgl.edb"));
  const std::vector<LoggedBox> boxes = LoggedBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "one box, and nothing pumped after it";
  EXPECT_EQ(boxes[0].text, kResetDone);
  EXPECT_EQ(boxes[0].caption, kDoneCaption);
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_GE(boxes[0].sinceEnding, kPauseMs);
  // A single line shows that the exit routine ran, and ran once.
  EXPECT_EQ(FileBytes(dir_ + kExitLog), "exit\n");
}

// One death test per test: the child runs the test from its start up to the
// death test of the same number.
void ResetTest::ExpectConfirmedWipe(bool withPortrait) {
  if (withPortrait) ASSERT_TRUE(runtime::WriteWholeFile(PathOf("tx.jpg"), "portrait"));
  ASSERT_TRUE(runtime::RegistryValueExists(kVersionItem));
  ASSERT_TRUE(Exists("srgl.edb"));
  ASSERT_TRUE(Exists("zcgl.edb"));
  // The answers to the two questions. The child fills its own queue by running this same line, and
  // the success box after them gets the default OK.
  answers_ = {runtime::kAnswerYes, runtime::kAnswerOk};

  EXPECT_EXIT(EndThroughMenuEntry("初始化数据"), testing::ExitedWithCode(0), "");

  EXPECT_FALSE(Exists("srgl.edb"));
  EXPECT_FALSE(Exists("zcgl.edb"));
  EXPECT_FALSE(Exists("tx.jpg"));
  EXPECT_FALSE(runtime::RegistryValueExists(kVersionItem));
  EXPECT_FALSE(runtime::RegistryValueExists(kColourItem));
  const std::vector<LoggedBox> boxes = LoggedBoxes();
  // Collected for the failure message only, to show which boxes came when the count is wrong.
  std::string shown;
  for (const LoggedBox& box : boxes) shown += box.caption + " / " + box.text + "\n";
  ASSERT_EQ(boxes.size(), 3u) << "two questions and the success box, nothing pumped after it:\n" << shown;
  EXPECT_EQ(boxes[0].caption, kWarningCaption);
  EXPECT_EQ(boxes[0].text, kWarningText);
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(boxes[1].caption, kLastCaption);
  EXPECT_EQ(boxes[1].text, kLastText);
  EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
  EXPECT_EQ(boxes[2].caption, kDoneCaption);
  EXPECT_EQ(boxes[2].text, kWipeDone);
  EXPECT_EQ(boxes[2].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  // Both times count from the same start, so their difference is the gap between the last question
  // and the success box: 40 and 1160, for example, give 1120, which is enough.
  EXPECT_GE(boxes[2].sinceEnding - boxes[1].sinceEnding, kPauseMs);
  EXPECT_EQ(FileBytes(dir_ + kExitLog), "exit\n");
}

TEST_F(ResetTest, ConfirmedWipeDeletesLedgerFilesRegistryKeyAndPortraitThenEndsWithCodeZero) {
  ExpectConfirmedWipe(true);
}

TEST_F(ResetTest, ConfirmedWipeWithoutPortraitStillEndsWithTheSuccessBox) { ExpectConfirmedWipe(false); }

// No death test here: a declined wipe must not end the program, so the clicks run in the test
// process itself. The number of boxes tells how far the questions went, since a refusal of the
// first must keep the second from appearing.
TEST_F(ResetTest, DeclinedWipeChangesNothing) {
  struct Case {
    const char* what;
    std::deque<int> answers;
    size_t boxes;
  };
  const Case cases[] = {
      {"first question answered No", {runtime::kAnswerNo}, 1},
      {"first question closed", {runtime::kAnswerCancel}, 1},
      {"second question cancelled", {runtime::kAnswerYes, runtime::kAnswerCancel}, 2},
  };
  ASSERT_TRUE(runtime::WriteWholeFile(PathOf("tx.jpg"), "portrait"));
  const std::string income = FileBytes(PathOf("srgl.edb"));
  const std::string expense = FileBytes(PathOf("zcgl.edb"));
  // Rules out that the comparisons below succeed merely because nothing was read.
  ASSERT_FALSE(income.empty());
  for (const Case& c : cases) {
    // The log only grows, so it is removed to count the boxes of this case alone.
    runtime::DeleteFileAt(dir_ + kBoxLog);
    answers_ = c.answers;
    ClickMenuEntry("初始化数据");
    EXPECT_EQ(LoggedBoxes().size(), c.boxes) << c.what;
    EXPECT_EQ(FileBytes(PathOf("srgl.edb")), income) << c.what;
    EXPECT_EQ(FileBytes(PathOf("zcgl.edb")), expense) << c.what;
    EXPECT_EQ(FileBytes(PathOf("tx.jpg")), "portrait") << c.what;
    EXPECT_TRUE(runtime::RegistryValueExists(kVersionItem)) << c.what;
    EXPECT_TRUE(runtime::RegistryValueExists(kColourItem)) << c.what;
    EXPECT_TRUE(IsWindow(runtime::NativeHandle(Window()))) << c.what;
  }
}


// Holds each of the two ledger files open in turn, so that a failure at either one is covered.
// Both questions are confirmed, and the third box must then report failure while the portrait, the
// registry values and the window remain.
TEST_F(ResetTest, WipeOfALedgerFileHeldOpenElsewhereSaysSoAndEndsNothing) {
  const char* const files[] = {"srgl.edb", "zcgl.edb"};
  for (const char* held : files) {
    SCOPED_TRACE(held);
    runtime::DeleteFileAt(dir_ + kBoxLog);
    ASSERT_TRUE(runtime::WriteWholeFile(PathOf("tx.jpg"), "portrait"));
    // Known contents, to be compared after the attempt.
    ASSERT_TRUE(runtime::WriteWholeFile(PathOf(held), "entries"));
    // Another program has the file open and does not let it be deleted.
    HANDLE other = CreateFileA(PathOf(held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    // The share mode has no FILE_SHARE_DELETE, so Windows refuses to delete the file while this
    // handle is open. A failed open would make the test pointless.
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    answers_ = {runtime::kAnswerYes, runtime::kAnswerOk};

    ClickMenuEntry("初始化数据");
    // Closed only after the click has returned, so the file was held during the whole attempt.
    CloseHandle(other);

    const std::vector<LoggedBox> boxes = LoggedBoxes();
    // The two questions and the closing box, as in a wipe that succeeds; only the caption and text
    // of the last one differ.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].caption, "\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC");  // 初始化失败
    EXPECT_NE(boxes[2].text, kWipeDone);
    EXPECT_EQ(FileBytes(PathOf(held)), "entries");
    EXPECT_EQ(FileBytes(PathOf("tx.jpg")), "portrait");
    EXPECT_TRUE(runtime::RegistryValueExists(kVersionItem));
    EXPECT_TRUE(runtime::RegistryValueExists(kColourItem));
    EXPECT_TRUE(IsWindow(runtime::NativeHandle(Window())));
  }
}

}  // namespace
}  // namespace ledger_test
