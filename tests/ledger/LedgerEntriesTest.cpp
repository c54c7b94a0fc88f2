// The ledger files, committing entries, list refresh, deleting and copying,
// on the real main window in a temporary program directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "HeaderLockHolder.h"
#include "HelperProcess.h"
#include "LedgerFileImage.h"
#include "LedgerWindowFixture.h"
#include "db/Database.h"
#include "db/DbFile.h"
#include "ledger/Entries.h"
#include "runtime/Clipboard.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/Files.h"
#include "runtime/Window.h"

namespace ledger_test {
namespace {

// GBK bytes of the texts whose exact form matters.
constexpr char kEmDash[] = "\xA1\xAA";
constexpr char kNoRemark[] = "\xCE\xB4\xCC\xEE\xD0\xB4\xB1\xB8\xD7\xA2";  // 未填写备注
constexpr char kWageIncome[] = "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB";       // 工资收入
// The commit tests expect this text followed directly by db::ErrorMessageFor of the error, so the
// box names the actual cause.
constexpr char kCommitFailedPrefix[] =                                    // 账单保存失败，请稍后重试！\r\n
    "\xD5\xCB\xB5\xA5\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF3"
    "\xD6\xD8\xCA\xD4\xA3\xA1\r\n";
constexpr char kCommitFailedCaption[] = "\xCC\xE1\xBD\xBB\xB4\xED\xCE\xF3";  // 提交错误

constexpr char kAmountPlaceholder[] = "输入金额";
constexpr char kRemarkPlaceholder[] = "此处输入备注，如：购买了XXX、借了XXX5元";
constexpr char kIncomeRefreshed[] = "Talvo提醒您:收入列表被刷新了！";
constexpr char kExpenseRefreshed[] = "Talvo提醒您:支出列表被刷新了！";
constexpr char kDeletedNotice[] = "Talvo提醒您:已删除掉信息";
constexpr char kCopiedNotice[] = "Talvo提醒您:已成功复制，请在需要粘贴处按CTRL+V进行粘贴";
constexpr char kOpenFailedText[] =
    "数据库打开失败，请删除本软件目录下的所有文件（除本软件）来修复这个问题！";
constexpr char kConfirmDeleteText[] = "你确定要删除这条账单信息吗？\r\n这个操作无法恢复，请谨慎选择！";

constexpr char kIncomeList[] = "超级列表收入";
constexpr char kExpenseList[] = "超级列表支出";
constexpr int kHomePage = 0;
constexpr int kIncomePage = 1;
constexpr int kExpensePage = 2;
constexpr DWORD kHelperTimeoutMs = 15000;

runtime::OleDate At(int year, int month, int day, int hour, int minute, int second) {
    return runtime::MakeOleDate({year, month, day, hour, minute, second});
}

StoredEntry Entry(int32_t id, runtime::OleDate time, const std::string& category, int32_t amount,
                  const std::string& remark) {
    return {id, time, category, amount, remark};
}

// The bytes of a file without its creation time.
std::string WithoutCreationTime(std::string image) {
    // Zeroes the field in place with the same number of bytes, so all other offsets stay
    // comparable. An image too short to hold the field is returned as it is, and the later
    // comparison then shows the difference.
    if (image.size() >= kCreationTimeOffset + kCreationTimeSize)
        image.replace(kCreationTimeOffset, kCreationTimeSize, kCreationTimeSize, '\0');
    return image;
}

using StartTest = LedgerWindowFixture;
using CommitTest = LedgerWindowFixture;
using ListTest = LedgerWindowFixture;
using DeleteTest = LedgerWindowFixture;
using CopyTest = LedgerWindowFixture;

// ---- start-up ---------------------------------------------------------------

TEST_F(StartTest, FirstStartCreatesBothFilesByteForByteWithEmptyLists) {
    // Neither file exists yet, so this start has to create both.
    Start();
    for (auto [path, kind] : {std::pair{IncomePath(), ImageKind::Income}, {ExpensePath(), ImageKind::Expense}}) {
        std::string image = FileBytes(path);
        ASSERT_EQ(image.size(), static_cast<size_t>(kLedgerDataStart)) << path;
        // The creation time is the one part that varies from run to run. It is blanked for the
        // whole-file comparison and checked by itself below.
        EXPECT_EQ(WithoutCreationTime(image), EmptyLedgerImage(kind)) << path;
        double created;
        // Copied with memcpy because the bytes in the string need not be aligned for a double.
        memcpy(&created, image.data() + kCreationTimeOffset, sizeof created);
        // An OLE date counts days, so the tolerance of 1.0 is one day.
        EXPECT_NEAR(created, runtime::Now(), 1.0) << "creation time is now, local time";
    }
    EXPECT_EQ(RowCount(kIncomeList), 0);
    EXPECT_EQ(RowCount(kExpenseList), 0);
    // The income list is refreshed before the expense list, so the expense notice is the one left
    // standing.
    EXPECT_EQ(Text("标签操作提示"), kExpenseRefreshed);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartTest, ExistingIncomeFileIsKeptAndOnlyExpenseFileCreated) {
    std::string income = LedgerImageWith(ImageKind::Income,
                                         {Entry(1, At(2024, 3, 5, 9, 30, 15), kWageIncome, 100, kNoRemark)});
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), income));
    Start();
    // Byte equality here includes the creation time, so it would also notice a file that was
    // recreated with the same entry.
    EXPECT_EQ(FileBytes(IncomePath()), income);
    EXPECT_EQ(WithoutCreationTime(FileBytes(ExpensePath())), EmptyLedgerImage(ImageKind::Expense));
    ASSERT_EQ(RowCount(kIncomeList), 1);
    // The stored date shows as text without leading zeros: month 3 and day 5, not 03 and 05.
    EXPECT_EQ(Cell(kIncomeList, 0, 0), "2024年3月5日9时30分15秒");
    EXPECT_EQ(Cell(kIncomeList, 0, 1), kWageIncome);
    EXPECT_EQ(Cell(kIncomeList, 0, 2), "100");
    EXPECT_EQ(Cell(kIncomeList, 0, 3), kNoRemark);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartTest, MissingIncomeFileBesideExpenseFileIsReportedAndStartGoesOn) {
    std::string expense = LedgerImageWith(ImageKind::Expense,
                                          {Entry(1, At(2024, 1, 2, 3, 4, 5), "生活开支", 7, "菜")});
    ASSERT_TRUE(runtime::WriteWholeFile(ExpensePath(), expense));
    // This is the reverse of the test above. With only the income file present the expense file is
    // created, but with only the expense file present nothing is.
    Start();
    EXPECT_FALSE(runtime::FileExists(IncomePath())) << "nothing is created while zcgl.edb exists";
    EXPECT_EQ(FileBytes(ExpensePath()), expense);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kOpenFailedText);
    EXPECT_EQ(Boxes()[0].caption, "数据库打开出错");
    // The masks leave just the button set and the icon, so other flags of the box don't matter
    // here.
    EXPECT_EQ(Boxes()[0].flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(RowCount(kExpenseList), 1) << "the expense refresh still ran";
    EXPECT_EQ(Text("标签操作提示"), kExpenseRefreshed);
    EXPECT_EQ(Page(), kHomePage);
}

// ---- committing ---------------------------------------------------------------

struct CommitCase {
    const char* name;
    int kind;  // selection of the kind combo box
    const char* amountText;
    const char* remarkText;
    // The amount is a whole number in the file; the cases show how the typed text turns into it.
    int32_t storedAmount;
    const char* storedRemark;
    const char* storedCategory;
};

class CommitCases : public LedgerWindowFixture, public ::testing::WithParamInterface<CommitCase> {};

// Follows one entry through the whole commit: from the form into the right file, from the file
// into the list, and then back to a cleared form.
TEST_P(CommitCases, StoresTheEntryAndShowsItOnItsPageAtOnce) {
    const CommitCase& c = GetParam();
    Start();
    SelectKind(c.kind);
    SetText("编辑框金额", c.amountText);
    SetText("编辑框备注", c.remarkText);
    // The two readings enclose the click, so the stored time can be checked without fixing the
    // clock.
    runtime::OleDate before = runtime::Now();
    Click("按钮2");
    runtime::OleDate after = runtime::Now();

    bool income = c.kind == 0;
    std::vector<StoredEntry> stored = StoredEntries(FileBytes(income ? IncomePath() : ExpensePath()));
    ASSERT_EQ(stored.size(), 1u);
    // The file was just created, so its first entry gets record number 1.
    EXPECT_EQ(stored[0].recordId, 1);
    EXPECT_GE(stored[0].time, before);
    EXPECT_LE(stored[0].time, after);
    EXPECT_EQ(stored[0].amount, c.storedAmount);
    EXPECT_EQ(stored[0].remark, c.storedRemark);
    EXPECT_EQ(stored[0].category, c.storedCategory);
    // The entry must go to one file only; the other has to stay without entries.
    EXPECT_TRUE(StoredEntries(FileBytes(income ? ExpensePath() : IncomePath())).empty());

    const char* list = income ? kIncomeList : kExpenseList;
    EXPECT_EQ(Page(), income ? kIncomePage : kExpensePage);
    ASSERT_EQ(RowCount(list), 1);
    // The expected text comes from the time in the file, so file and list are proved to agree even
    // if the second changes during the click.
    EXPECT_EQ(Cell(list, 0, 0), runtime::DateTimeToText(stored[0].time));
    EXPECT_EQ(Cell(list, 0, 1), c.storedCategory);
    EXPECT_EQ(Cell(list, 0, 2), std::to_string(c.storedAmount));
    EXPECT_EQ(Cell(list, 0, 3), c.storedRemark);
    EXPECT_EQ(Text("标签操作提示"), income ? kIncomeRefreshed : kExpenseRefreshed);
    // After a successful commit both boxes show their placeholders again; the failure tests below
    // check that a failed commit keeps the typed text.
    EXPECT_EQ(Text("编辑框金额"), kAmountPlaceholder);
    EXPECT_EQ(Text("编辑框备注"), kRemarkPlaceholder);
    EXPECT_TRUE(Boxes().empty());
}

// The fraction is cut toward zero, so "-3.7" is stored as -3 and not -4, and text without a
// leading number is stored as 0. An untouched remark box stores the "no remark" text, while a box
// that was emptied stores an empty remark. In the last case only the kind is selected and its
// event isn't fired, so the category is still the income one.
INSTANTIATE_TEST_SUITE_P(
    Amounts, CommitCases,
    ::testing::Values(
        CommitCase{"PlaceholdersUntouched", 0, kAmountPlaceholder, kRemarkPlaceholder, 0, kNoRemark, kWageIncome},
        CommitCase{"FractionTruncated", 0, "12.9", "工资", 12, "工资", kWageIncome},
        CommitCase{"NegativeTruncatedTowardZero", 0, "-3.7", "还款", -3, "还款", kWageIncome},
        CommitCase{"NoLeadingNumber", 0, "abc", "", 0, "", kWageIncome},
        CommitCase{"ExpenseWithoutTouchingCategory", 1, "25", "午饭", 25, "午饭", kWageIncome}),
    [](const ::testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

TEST_F(CommitTest, AfterKindChangeNoCategoryIsSelectedAndEmptyOneIsStored) {
    Start();
    SelectKind(1);
    // SelectKind only sets the selection; firing the event is what makes the window refill the
    // category box.
    ASSERT_TRUE(runtime::FireEvent(Window(), &Control("组合框1"), runtime::kOwnEvent));
    runtime::Control& category = Control("组合框2");
    // Refilling leaves nothing selected, which is why the commit below stores an empty category
    // instead of the first item.
    EXPECT_EQ(runtime::ComboSelection(category), -1);
    const char* expenseItems[] = {"生活开支", "购物消费", "借予他人", "其他"};
    ASSERT_EQ(runtime::ComboItemCount(category), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runtime::ComboItemText(category, i), expenseItems[i]);
        // Each item carries its own index as data, in list order.
        EXPECT_EQ(runtime::ComboItemData(category, i), i);
    }
    Click("按钮2");
    std::vector<StoredEntry> stored = StoredEntries(FileBytes(ExpensePath()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].category, "");
    EXPECT_EQ(Cell(kExpenseList, 0, 1), "");

    // Changing back has to replace the items and not add to them: the count stays 4, and again
    // nothing is selected.
    SelectKind(0);
    ASSERT_TRUE(runtime::FireEvent(Window(), &Control("组合框1"), runtime::kOwnEvent));
    EXPECT_EQ(runtime::ComboItemText(category, 0), kWageIncome);
    EXPECT_EQ(runtime::ComboItemCount(category), 4);
    EXPECT_EQ(runtime::ComboSelection(category), -1);
}

TEST_F(CommitTest, PlaceholdersGiveWayOnFocusAndReturnWhenLeftEmpty) {
    Start();
    struct Box { const char* name; const char* placeholder; } boxes[] = {
        {"编辑框金额", kAmountPlaceholder}, {"编辑框备注", kRemarkPlaceholder}};
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        runtime::Control& control = Control(box.name);
        // The first round leaves the box empty between the two events, so the placeholder has to
        // go and come back.
        ASSERT_TRUE(runtime::FireEvent(Window(), &control, runtime::kFocusGained));
        EXPECT_EQ(Text(box.name), "");
        ASSERT_TRUE(runtime::FireEvent(Window(), &control, runtime::kFocusLost));
        EXPECT_EQ(Text(box.name), box.placeholder);
        // The second round starts from typed text. Gaining focus may clear only the placeholder,
        // and losing it may fill only an empty box.
        SetText(box.name, "12");
        runtime::FireEvent(Window(), &control, runtime::kFocusGained);
        runtime::FireEvent(Window(), &control, runtime::kFocusLost);
        EXPECT_EQ(Text(box.name), "12") << "a typed text stays";
    }
}

// The window on the income page over an income file of one entry, with an
// amount typed; the file's bytes are returned.
class CommitFailureTest : public LedgerWindowFixture {
protected:
    std::string StartWithOneIncomeEntry() {
        std::string income = LedgerImageWith(ImageKind::Income,
                                             {Entry(1, At(2024, 3, 5, 9, 30, 15), kWageIncome, 100, kNoRemark)});
        // EXPECT and not ASSERT, because the function returns a value. The file is written before
        // Start so that start-up loads it and doesn't create an empty one.
        EXPECT_TRUE(runtime::WriteWholeFile(IncomePath(), income));
        Start();
        ShowPage(kIncomePage);
        SetText("编辑框金额", "55");
        return income;
    }
};

TEST_F(CommitFailureTest, HeaderLockedByAnotherProcessStopsBeforeWritingAndSaysWhy) {
    std::string income = StartWithOneIncomeEntry();
    SetText("编辑框备注", "奖金");
    {
        // The inner scope ends the lock before the checks. While it lasts, this process can't read
        // the locked byte, so FileBytes would not get the whole file.
        HeaderLockHolder holder(IncomePath());
        // Without this check a helper that failed to start would let the commit succeed, and the
        // failure would point at the wrong place.
        ASSERT_TRUE(holder.Held());
        Click("按钮2");
    }
    EXPECT_EQ(FileBytes(IncomePath()), income);
    ASSERT_EQ(Boxes().size(), 1u);
    const std::string& text = Boxes()[0].text;
    // The conflict may be reported as a lock violation or as a sharing violation; both are
    // accepted, but nothing else.
    EXPECT_TRUE(text == std::string(kCommitFailedPrefix) + db::ErrorMessageFor(db::kErrLockViolation) ||
                text == std::string(kCommitFailedPrefix) + db::ErrorMessageFor(db::kErrSharingViolation))
        << text;
    EXPECT_EQ(Boxes()[0].caption, kCommitFailedCaption);
    EXPECT_EQ(Boxes()[0].owner, runtime::NativeHandle(Window())) << "the window waits for the box";
    EXPECT_EQ(Boxes()[0].flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // Amount and remark stay as typed, so the user can simply try again.
    EXPECT_EQ(Text("编辑框金额"), "55");
    EXPECT_EQ(Text("编辑框备注"), "奖金");
    EXPECT_EQ(RowCount(kIncomeList), 1);
}

TEST_F(CommitFailureTest, FailedAppendLeavesTheOldestEntryUntouched) {
    std::string income = StartWithOneIncomeEntry();
    // Opening locks the whole file; appending locks the header byte alone.
    db::SetFileFaultHook([](db::FileOperation operation, const std::string&, int64_t offset, int64_t length) -> DWORD {
        // A nonzero result makes the operation fail with that error; 0 lets it through. Only the
        // one-byte lock at offset 16 fails, so the file still opens and the failure strikes in the
        // append itself.
        return operation == db::FileOperation::Lock && offset == 16 && length == 1 ? ERROR_LOCK_VIOLATION : 0;
    });
    Click("按钮2");
    // Taken out before anything else touches the files. The hook is global and would otherwise
    // stay in force for later tests.
    db::SetFileFaultHook({});
    // The file holds a single entry. Had the commit written its values into that record after the
    // append failed, these bytes would differ.
    EXPECT_EQ(FileBytes(IncomePath()), income);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string(kCommitFailedPrefix) + db::ErrorMessageFor(db::kErrLockViolation));
    EXPECT_EQ(Text("编辑框金额"), "55");
}

TEST_F(CommitTest, MissingFileIsReportedByTheCommitAndNotCreated) {
    // With the expense file in place start-up creates nothing, so the income file stays missing
    // until the commit.
    ASSERT_TRUE(runtime::WriteWholeFile(ExpensePath(), EmptyLedgerImage(ImageKind::Expense)));
    Start();
    ShowPage(kIncomePage);
    ASSERT_EQ(Boxes().size(), 1u) << "the start-up refresh of the income list";
    Click("按钮2");
    EXPECT_FALSE(runtime::FileExists(IncomePath()));
    // The boxes add up over the test: the first came from start-up, the second from the commit.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, std::string(kCommitFailedPrefix) + db::ErrorMessageFor(db::kErrFileNotFound));
    EXPECT_EQ(Boxes()[1].caption, kCommitFailedCaption);
    EXPECT_EQ(Text("编辑框备注"), kRemarkPlaceholder);
    EXPECT_EQ(Page(), kIncomePage);
}

// Two entries of the same second that differ only in amount, and one other.
std::vector<StoredEntry> SameSecondEntries() {
    // Records 1 and 2 share time, category and remark, so only the amount tells their rows apart.
    // That makes them a test for deleting by more than the time.
    runtime::OleDate second = At(2024, 6, 1, 12, 30, 45);
    return {Entry(1, second, kWageIncome, 10, kNoRemark), Entry(2, second, kWageIncome, 20, kNoRemark),
            Entry(3, At(2024, 6, 2, 8, 0, 0), "其他", 30, "x")};
}

// ---- list refresh -----------------------------------------------------------

TEST_F(ListTest, TimeColumnFollowsTheDateTimeRule) {
    // Parts that are zero at the end are left out: 8:05:00 shows no seconds, 7:00:00 only the
    // hour, and midnight just the date. A zero before a nonzero part stays, so one second past
    // midnight reads 0时0分1秒.
    struct TimeCase { runtime::OleDate time; const char* text; } cases[] = {
        {At(2024, 3, 5, 8, 5, 0), "2024年3月5日8时5分"},
        {At(2024, 3, 5, 0, 0, 0), "2024年3月5日"},
        {At(2024, 12, 31, 23, 59, 59), "2024年12月31日23时59分59秒"},
        {At(2025, 1, 9, 7, 0, 0), "2025年1月9日7时"},
        {At(2025, 1, 9, 0, 0, 1), "2025年1月9日0时0分1秒"},
    };
    // The amount of each entry is its index in `cases`. It serves below as the key to find the
    // row, so this test doesn't depend on the row order.
    std::vector<StoredEntry> entries;
    for (const TimeCase& c : cases)
        entries.push_back(Entry(static_cast<int32_t>(entries.size()) + 1, c.time, "其他",
                                static_cast<int32_t>(entries.size()), "r"));
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), LedgerImageWith(ImageKind::Income, entries)));
    ASSERT_TRUE(runtime::WriteWholeFile(ExpensePath(), EmptyLedgerImage(ImageKind::Expense)));
    Start();
    ASSERT_EQ(RowCount(kIncomeList), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        int row = FindRow(kIncomeList, 2, std::to_string(i));
        ASSERT_GE(row, 0) << i;
        EXPECT_EQ(Cell(kIncomeList, row, 0), cases[i].text) << i;
    }
}

TEST_F(ListTest, RefreshShowsEveryRecordOnceAndReplacesOldRows) {
    Start();
    std::vector<StoredEntry> entries;
    for (int i = 1; i <= 30; ++i)
        entries.push_back(Entry(i, At(2024, 5, 1, 10, i, 0), "购物消费", i * 3, std::string(199, 'x')));
    // Replaces the file while the window is open, so the list can only learn of the entries
    // through a refresh.
    ASSERT_TRUE(runtime::WriteWholeFile(ExpensePath(), LedgerImageWith(ImageKind::Expense, entries)));
    ledger::RefreshExpenseList();
    // The second refresh checks that old rows are cleared; if they were not, the list would hold
    // 60 rows.
    ledger::RefreshExpenseList();
    ASSERT_EQ(RowCount(kExpenseList), 30);
    for (int i = 1; i <= 30; ++i) {
        // The amounts 3, 6 and so on up to 90 are all different, so finding each one in a list of
        // exactly 30 rows proves that every record appears once.
        int row = FindRow(kExpenseList, 2, std::to_string(i * 3));
        ASSERT_GE(row, 0) << i;
        EXPECT_EQ(Cell(kExpenseList, row, 3), std::string(199, 'x')) << "long remarks shown whole";
    }
    EXPECT_EQ(Text("标签操作提示"), kExpenseRefreshed);
}

TEST_F(ListTest, RowsFollowRecordOrderWhateverTheirTimes) {
    // Record order differs from the order of the time texts either way.
    const runtime::OleDate times[] = {At(2024, 5, 2, 10, 0, 0), At(2023, 1, 1, 9, 0, 0), At(2025, 7, 3, 8, 0, 0),
                                      At(2024, 5, 1, 10, 0, 0)};
    std::vector<StoredEntry> entries;
    for (runtime::OleDate time : times) {
        // The id doubles as the amount, so row 0 must show 1, row 1 must show 2, and so on. Sorted
        // by time the amounts would read 2, 4, 1, 3, and in reverse 3, 1, 4, 2, so neither order
        // can pass.
        int32_t id = static_cast<int32_t>(entries.size()) + 1;
        entries.push_back(Entry(id, time, "其他", id, "r"));
    }
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), LedgerImageWith(ImageKind::Income, entries)));
    ASSERT_TRUE(runtime::WriteWholeFile(ExpensePath(), EmptyLedgerImage(ImageKind::Expense)));
    Start();
    ASSERT_EQ(RowCount(kIncomeList), static_cast<int>(entries.size()));
    for (int row = 0; row < RowCount(kIncomeList); ++row) {
        EXPECT_EQ(Cell(kIncomeList, row, 2), std::to_string(row + 1)) << row;
        EXPECT_EQ(Cell(kIncomeList, row, 0), runtime::DateTimeToText(times[row])) << row;
    }
}

TEST_F(ListTest, FileThatCannotBeOpenedIsReportedAndTheListKeepsItsRows) {
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), LedgerImageWith(ImageKind::Income, SameSecondEntries())));
    Start();
    ASSERT_EQ(RowCount(kIncomeList), 3);
    // Deleted only after start-up has filled the list, so there are rows that a failed refresh
    // could lose.
    ASSERT_TRUE(runtime::DeleteFileAt(IncomePath()));
    ShowPage(kIncomePage);
    // Clears the notice left by start-up. Any text found later would have to come from the refresh
    // under test.
    SetText("标签操作提示", "");
    ClickMenuEntry("_____刷新账单");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kOpenFailedText);
    EXPECT_EQ(Boxes()[0].caption, "数据库打开出错");
    // The old rows are still there, so the list must not be emptied before the file has been
    // opened.
    EXPECT_EQ(RowCount(kIncomeList), 3);
    EXPECT_EQ(Boxes()[0].owner, runtime::NativeHandle(Window())) << "the window waits for the box";
    EXPECT_EQ(Cell(kIncomeList, 0, 2), "10");
    EXPECT_EQ(Text("标签操作提示"), "") << "no refresh notice without a refresh";
}

// ---- deleting ----------------------------------------------------------------

TEST_F(DeleteTest, RemovesExactlyTheSelectedEntryEvenWithinTheSameSecond) {
    // Amount 20 belongs to the second record of the shared second and 10 to the first. A delete
    // that took the first match by time would fail the first round, one that took the last would
    // fail the second.
    for (int32_t amount : {20, 10}) {
        SCOPED_TRACE(amount);
        // Written again for each round, as the round before removed one of the entries.
        ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), LedgerImageWith(ImageKind::Income, SameSecondEntries())));
        Start();
        ShowPage(kIncomePage);
        int row = FindRow(kIncomeList, 2, std::to_string(amount));
        ASSERT_GE(row, 0);
        Select(kIncomeList, row);
        // The answer has to be set before the click, because the question is asked and answered
        // while the click is being handled.
        AnswerBoxesWith(runtime::kAnswerOk);
        ClickMenuEntry("|删除账单");

        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, kConfirmDeleteText);
        EXPECT_EQ(Boxes()[0].caption, "信息：");
        EXPECT_EQ(Boxes()[0].flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(Boxes()[0].owner, runtime::NativeHandle(Window())) << "the window waits for the box";
        std::vector<StoredEntry> stored = StoredEntries(FileBytes(IncomePath()));
        ASSERT_EQ(stored.size(), 2u);
        // Two entries are left and neither has the chosen amount, so exactly the selected one is
        // gone.
        for (const StoredEntry& entry : stored) EXPECT_NE(entry.amount, amount);
        EXPECT_EQ(RowCount(kIncomeList), 2);
        EXPECT_LT(FindRow(kIncomeList, 2, std::to_string(amount)), 0);
        EXPECT_EQ(Text("标签操作提示"), kDeletedNotice);
        // Closes the window so that the next round can write a new file and start on it.
        Stop();
    }
}

TEST_F(DeleteTest, CancelChangesNothing) {
    std::string income = LedgerImageWith(ImageKind::Income, SameSecondEntries());
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), income));
    Start();
    ShowPage(kIncomePage);
    Select(kIncomeList, 0);
    // Start-up already left a notice, so the test compares with that text and doesn't expect an
    // empty label.
    std::string noticeBefore = Text("标签操作提示");
    AnswerBoxesWith(runtime::kAnswerCancel);
    ClickMenuEntry("|删除账单");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(FileBytes(IncomePath()), income);
    EXPECT_EQ(RowCount(kIncomeList), 3);
    EXPECT_EQ(Text("标签操作提示"), noticeBefore);
}

TEST_F(DeleteTest, WithoutSelectionNothingIsAsked) {
    std::string income = LedgerImageWith(ImageKind::Income, SameSecondEntries());
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), income));
    Start();
    ShowPage(kIncomePage);
    // Row -1 clears the selection. The delete must then stop before the question, so no answer is
    // prepared.
    Select(kIncomeList, -1);
    ClickMenuEntry("|删除账单");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(FileBytes(IncomePath()), income);
}

TEST_F(DeleteTest, DeletingTheOnlyRowLeavesAnEmptyFileAndList) {
    Start();
    // Creates the row through a real commit, which also brings up the expense page that the delete
    // acts on.
    SelectKind(1);
    SetText("编辑框金额", "8");
    Click("按钮2");
    ASSERT_EQ(RowCount(kExpenseList), 1);
    Select(kExpenseList, 0);
    AnswerBoxesWith(runtime::kAnswerOk);
    ClickMenuEntry("|删除账单");
    std::string image = FileBytes(ExpensePath());
    // The file shrinks back to the size of an empty ledger, so the deleted record leaves no space
    // behind.
    EXPECT_EQ(image.size(), static_cast<size_t>(kLedgerDataStart));
    EXPECT_TRUE(StoredEntries(image).empty());
    EXPECT_EQ(RowCount(kExpenseList), 0);
}

TEST_F(DeleteTest, RowOfTheOtherListMatchesNothingOnThisPage) {
    std::string income = LedgerImageWith(ImageKind::Income, SameSecondEntries());
    // Both files hold the same entries, so the selected expense row has an exact twin in the
    // income file. If the delete took its row from the wrong list, it would find a match and
    // change a file.
    std::string expense = LedgerImageWith(ImageKind::Expense, SameSecondEntries());
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), income));
    ASSERT_TRUE(runtime::WriteWholeFile(ExpensePath(), expense));
    Start();
    ShowPage(kIncomePage);
    Select(kIncomeList, -1);
    Select(kExpenseList, 0);
    // The answer is OK in case the question comes up, so nothing but the missing match keeps the
    // files unchanged. Whether a box appears isn't checked.
    AnswerBoxesWith(runtime::kAnswerOk);
    ClickMenuEntry("|删除账单");
    EXPECT_EQ(FileBytes(IncomePath()), income);
    EXPECT_EQ(FileBytes(ExpensePath()), expense);
    EXPECT_EQ(RowCount(kIncomeList), 3);
    EXPECT_EQ(RowCount(kExpenseList), 3);
}

// ---- copying -------------------------------------------------------------------

constexpr char kClipboardFileVariable[] = "QUENLARK_CLIPBOARD_FILE";

// The helper's side: writes the clipboard's Unicode text to a file.
TEST(ClipboardReaderProcess, WritesUnicodeText) {
    std::string path = HelperVariable(kClipboardFileVariable);
    if (path.empty()) GTEST_SKIP() << "runs only as a clipboard-reading helper";
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    std::string bytes;
    if (data) {
        const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(data));
        // The length leaves out the terminating zero. The raw UTF-16 bytes go to the file, and the
        // parent turns them back into wide characters.
        if (text) bytes.assign(reinterpret_cast<const char*>(text), wcslen(text) * sizeof(wchar_t));
        GlobalUnlock(data);
    }
    CloseClipboard();
    // Checked only after the clipboard is closed, because a failed ASSERT returns at once and
    // would leave it open.
    ASSERT_TRUE(data);
    ASSERT_TRUE(runtime::WriteWholeFile(path, bytes));
}

std::wstring ClipboardTextOfAnotherProgram(const std::string& directory) {
    std::string path = directory + "\\clipboard.txt";
    // Reading from a separate process proves that the text is available to other programs, which a
    // read in this process can't show. A failed helper gives a marker text, so it isn't mistaken
    // for an empty clipboard.
    if (!RunHelper("ClipboardReaderProcess.WritesUnicodeText", {{kClipboardFileVariable, path}}, kHelperTimeoutMs))
        return L"<helper failed>";
    std::string bytes;
    runtime::ReadWholeFile(path, bytes);
    // Two bytes make one wide character, so the byte count is divided by its size.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::wstring Wide(const std::string& gbk) {
    // One UTF-16 unit per GBK byte is always enough room, as a character takes at least as many
    // bytes as units. The string is then cut to the length really written.
    std::wstring wide(gbk.size(), L'\0');
    int length = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(),
                                     static_cast<int>(wide.size()));
    wide.resize(length);
    return wide;
}

TEST_F(CopyTest, SelectedRowGoesToTheClipboardJoinedByEmDashes) {
    runtime::OleDate time = At(2024, 3, 5, 9, 30, 15);
    ASSERT_TRUE(runtime::WriteWholeFile(IncomePath(), LedgerImageWith(ImageKind::Income,
                                        {Entry(1, time, kWageIncome, 100, kNoRemark)})));
    Start();
    ShowPage(kIncomePage);
    Select(kIncomeList, 0);
    ClickMenuEntry("|复制账单");
    // The cells are joined by a single dash character here, while the printed bills use two. The
    // literal is split before each digit that follows a hex escape.
    std::string expected = std::string("2024\xC4\xEA" "3\xD4\xC2" "5\xC8\xD5" "9\xCA\xB1" "30\xB7\xD6" "15\xC3\xEB") +
                           kEmDash + kWageIncome + kEmDash + "100" + kEmDash + kNoRemark;
    std::string copied;
    ASSERT_TRUE(runtime::GetClipboardText(copied));
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(Text("标签操作提示"), kCopiedNotice);
    // The first read is through the program's own clipboard function, this one through the helper
    // as Unicode; both have to give the same text.
    EXPECT_EQ(ClipboardTextOfAnotherProgram(Directory()), Wide(expected));
}

TEST_F(CopyTest, WithoutSelectionThreeDashesAreCopied) {
    Start();
    ShowPage(kExpensePage);
    ClickMenuEntry("|复制账单");
    std::string copied;
    ASSERT_TRUE(runtime::GetClipboardText(copied));
    // The three dashes are the separators between four empty cells, so copying without a selection
    // still replaces the clipboard's content.
    EXPECT_EQ(copied, std::string(kEmDash) + kEmDash + kEmDash);
}

TEST_F(CopyTest, NewsTextGoesToTheClipboardWithAConfirmingBox) {
    Start();
    SetText("标签公告", "今日消息：记账使人快乐");
    // The event is fired directly, so the test needs no mouse position and no visible label.
    ASSERT_TRUE(runtime::FireEvent(Window(), &Control("标签公告"), runtime::kLeftButtonDown));
    std::string copied;
    ASSERT_TRUE(runtime::GetClipboardText(copied));
    EXPECT_EQ(copied, "今日消息：记账使人快乐");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "已成功复制，请按CTRL+V粘贴");
    EXPECT_EQ(Boxes()[0].caption, "复制成功");
    EXPECT_EQ(Boxes()[0].owner, runtime::NativeHandle(Window())) << "the window waits for the box";
    EXPECT_EQ(Boxes()[0].flags & (MB_TYPEMASK | MB_ICONMASK), static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}

// ---- event bindings -----------------------------------------------------------

using BindingTest = LedgerWindowFixture;

TEST_F(BindingTest, EveryEventOfTheWindowDefinitionReachesItsHandler) {
    Start();
    // A null control stands for the window itself.
    struct Binding { const char* control; int event; } bindings[] = {
        {nullptr, runtime::kOwnEvent},         {nullptr, runtime::kRightButtonDown},
        {"图片框2", runtime::kDoubleClick},     {"标签公告", runtime::kLeftButtonDown},
        {"时钟1", runtime::kOwnEvent},          {"时钟2", runtime::kOwnEvent},
        {"颜色选择器1", runtime::kOwnEvent},    {"颜色选择器1", runtime::kFocusLost},
        {"组合框1", runtime::kOwnEvent},        {"编辑框金额", runtime::kFocusGained},
        {"编辑框金额", runtime::kFocusLost},    {"编辑框备注", runtime::kFocusGained},
        {"编辑框备注", runtime::kFocusLost},    {"按钮2", runtime::kOwnEvent},
        {kIncomeList, runtime::kRightButtonDown}, {kExpenseList, runtime::kRightButtonDown},
        {"按钮1", runtime::kOwnEvent},
        {"菜单刷新账单", runtime::kOwnEvent},   {"菜单复制账单", runtime::kOwnEvent},
        {"菜单删除账单", runtime::kOwnEvent},   {"菜单打印账单", runtime::kOwnEvent},
        {"菜单统计收支", runtime::kOwnEvent},   {"菜单初始化数据", runtime::kOwnEvent},
        {"菜单初始化界面", runtime::kOwnEvent}, {"菜单更换皮肤", runtime::kOwnEvent},
        {"菜单更换头像", runtime::kOwnEvent},   {"菜单提交建议", runtime::kOwnEvent},
        {"菜单关于", runtime::kOwnEvent},
    };
    for (const Binding& b : bindings) {
        const runtime::Control* control = b.control ? &Control(b.control) : nullptr;
        // Only asks whether a handler is attached and doesn't run it, so no dialog or menu opens
        // and no data changes.
        EXPECT_TRUE(runtime::IsEventBound(Window(), control, b.event))
            << (b.control ? b.control : "MainWindow") << " event " << b.event;
    }
}

// ---- pop-up menus ------------------------------------------------------------

constexpr DWORD kMenuWatchTimeoutMs = 5000;

// Watches, from another thread, for the pop-up menu window, notes which menu
// it shows, then closes it with Escape.
struct MenuWatch {
    // Stays null when no menu shows up in time, which then fails the comparison in the test.
    HMENU shown = nullptr;

    // The result is handed over through the LPARAM, which holds the address of an HWND. Returning
    // TRUE goes on to the next window, FALSE ends the search at the first match.
    static BOOL CALLBACK NoteOwnVisibleMenu(HWND hwnd, LPARAM result) {
        char name[16] = {};
        DWORD process = 0;
        GetWindowThreadProcessId(hwnd, &process);
        GetClassNameA(hwnd, name, sizeof name);
        // #32768 is the window class that Windows uses for pop-up menus, so the class, the owning
        // process and the visibility together pick out the menu.
        if (process != GetCurrentProcessId() || std::string(name) != "#32768" || !IsWindowVisible(hwnd))
            return TRUE;
        *reinterpret_cast<HWND*>(result) = hwnd;
        return FALSE;
    }

    // A visible pop-up menu window of this process (other test programs may
    // show theirs on the same display).
    static HWND OwnVisibleMenu() {
        HWND found = nullptr;
        EnumWindows(NoteOwnVisibleMenu, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static DWORD WINAPI Run(void* self) {
        MenuWatch& watch = *static_cast<MenuWatch*>(self);
        DWORD start = GetTickCount();
        // Subtracting unsigned tick counts gives the right elapsed time even if the counter wraps
        // around in between.
        while (GetTickCount() - start < kMenuWatchTimeoutMs) {
            if (HWND menu = OwnVisibleMenu()) {
                // The menu handle is asked for before Escape is posted, because the window is gone
                // once the menu closes.
                watch.shown = reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0));
                // Posted and not sent, because the menu's own loop on the test thread takes its
                // keys from the message queue.
                PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
                return 0;
            }
            Sleep(10);
        }
        return 1;
    }
};

using PopUpTest = LedgerWindowFixture;

TEST_F(PopUpTest, RightButtonPopsUpTheMenuOfWhatWasClicked) {
    Start();
    struct Case { const char* control; const char* menu; } cases[] = {
        {kIncomeList, "右键菜单"}, {kExpenseList, "右键菜单"}, {nullptr, "操作"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        // The window's own menu is tested with the income page showing, since its null control
        // isn't the expense list.
        ShowPage(c.control == kExpenseList ? kExpensePage : kIncomePage);
        MenuWatch watch;
        // The watcher has to run before the event is fired. FireEvent doesn't return while the
        // pop-up menu is open, so this thread could not close it.
        HANDLE thread = CreateThread(nullptr, 0, MenuWatch::Run, &watch, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        runtime::EventArgs args;
        args.window = &Window();
        EXPECT_TRUE(runtime::FireEvent(Window(), c.control ? &Control(c.control) : nullptr,
                                       runtime::kRightButtonDown, args));
        // The thread writes to `watch`, a local of this loop, so it has to end before the result
        // is read and the loop moves on.
        WaitForSingleObject(thread, kMenuWatchTimeoutMs);
        CloseHandle(thread);
        EXPECT_EQ(watch.shown, runtime::NativeMenu(Window(), c.menu));
    }
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace ledger_test
