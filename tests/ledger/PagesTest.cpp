// Page selection, the page menu entries, the clock and the notice line, and
// the statistics listing, on the real main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LedgerWindowFixture.h"
#include "PrivateMachineRegistry.h"
#include "PumpMessages.h"
#include "ledger/Globals.h"
#include "ledger/LedgerFiles.h"
#include "ledger/LocalClock.h"
#include "ledger/Pages.h"
#include "ledger/Printing.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/Window.h"

namespace ledger_test {
namespace {

constexpr char kIncomeList[] = "超级列表收入";
constexpr char kExpenseList[] = "超级列表支出";
constexpr char kEntryGroup[] = "分组框1";
constexpr char kStatisticsBox[] = "编辑框统计";
constexpr char kClockLabel[] = "标签2";
constexpr char kNoticeLabel[] = "标签操作提示";
constexpr DWORD kTimerWaitMs = 3000;  // a tick of a timer set to fire at once

// Texts of the listing, as bytes.
const std::string kExpenseHeading =
    std::string(35, '_') + "\xD6\xA7\xB3\xF6\xD5\xCB\xB5\xA5" + std::string(35, '_');  // 支出账单
const std::string kIncomeHeading =
    std::string(35, '_') + "\xCA\xD5\xC8\xEB\xD5\xCB\xB5\xA5" + std::string(35, '_');  // 收入账单
const std::string kNoExpense = "\xCE\xDE\xD6\xA7\xB3\xF6\xD5\xCB\xB5\xA5";               // 无支出账单
const std::string kNoIncome = "\xCE\xDE\xCA\xD5\xC8\xEB\xD5\xCB\xB5\xA5";                // 无收入账单
const std::string kDash = "\xA1\xAA";                                                    // —
const std::string kDefaultNotice =
    "\xB4\xCB\xB4\xA6\xCE\xAA\xA1\xAA" "Talvo" "\xD0\xA1\xCC\xF9\xCA\xBF\xA1\xAA\xD5\xE2\xC0\xEF\xBD\xAB\xCF\xD4"
    "\xCA\xBE\xC4\xFA\xB5\xC4\xB2\xD9\xD7\xF7\xCC\xE1\xD0\xD1";

// The first break ends the current line, so Breaks(3) leaves two empty lines after it.
std::string Breaks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\r\n";
  return text;
}

using Row = std::vector<std::string>;

// The injected clock of the clock tests: successive readings from a list.
std::vector<runtime::OleDate> clockReadings;
// Counts each reading, also those past the end of the list, so that a test can demand an exact
// number.
size_t clockReadingsTaken = 0;
runtime::OleDate InjectedClock() {
  // Once the list is used up its last reading repeats, so a single reading gives a clock that
  // stands still. The list must not be empty: size() - 1 would wrap around.
  const size_t index = clockReadingsTaken < clockReadings.size() ? clockReadingsTaken : clockReadings.size() - 1;
  ++clockReadingsTaken;
  return clockReadings[index];
}

// The date is fixed and arbitrary; the label shows only the time of day.
runtime::OleDate At(int hour, int minute, int second) {
  return runtime::MakeOleDate({2024, 3, 9, hour, minute, second});
}

// Runs each test on a newly started main window with its own machine registry. The registry is a
// member, so the redirection is in place before SetUp and lasts until after TearDown, covering the
// whole life of the window.
class PagesTest : public LedgerWindowFixture {
 protected:
  void SetUp() override {
    LedgerWindowFixture::SetUp();
    // Stops before the program starts if the redirection failed, since its writes would then go to
    // the real machine key.
    ASSERT_TRUE(registry_.Active());
    ledger::InitAllGlobals();
    Start();
  }
  void TearDown() override {
    // The injected clock reads test data, so it is taken out before the window goes and must not
    // reach the next test.
    ledger::SetLocalClock(nullptr);
    LedgerWindowFixture::TearDown();
    ledger::FreeAllGlobals();
  }

  // Fills the list control directly, without going through the ledger files. A failed assertion
  // leaves only this helper; the calling test goes on with the failure recorded.
  void AddRow(const char* list, const Row& cells) {
    runtime::Control& control = Control(list);
    const int row = runtime::ListAppendRow(control);
    ASSERT_GE(row, 0);
    for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
      runtime::SetListCellText(control, row, column, cells[column]);
    }
  }
  void ClearLists() {
    runtime::ListDeleteAll(Control(kIncomeList));
    runtime::ListDeleteAll(Control(kExpenseList));
  }
  bool GroupVisible() { return runtime::IsVisible(Control(kEntryGroup)); }
  void SetGroupVisible(bool visible) { runtime::SetVisible(Control(kEntryGroup), visible); }

  PrivateMachineRegistry registry_{PrivateMachineRegistry::NewKeyPath(), true};
};

// Item n selects page n - 1, and the entry group shows on pages 1 and 2 alone. Item 2 comes again
// at the end, to show that the group returns after pages without it.
TEST_F(PagesTest, NavigationItemsSelectTheirPageAndTheEntryGroupBelongsToTheListPages) {
  struct Case {
    int item;
    int page;
    bool group;
  };
  const Case cases[] = {{2, 1, true}, {1, 0, false}, {3, 2, true}, {4, 3, false},
                        {5, 4, false}, {6, 5, false}, {2, 1, true}};
  for (const Case& c : cases) {
    // Starts from the opposite state, so the click itself has to change the visibility.
    SetGroupVisible(!c.group);
    ledger::OnNavItemClicked(c.item);
    EXPECT_EQ(Page(), c.page) << "item " << c.item;
    EXPECT_EQ(GroupVisible(), c.group) << "item " << c.item;
  }
}

TEST_F(PagesTest, StatisticsItemShowsAFreshListingWithoutTheEntryGroup) {
  ClearLists();
  ledger::OnNavItemClicked(2);
  // Text that must be gone afterwards: the click has to rebuild the listing, not just show the
  // page.
  SetText(kStatisticsBox, "stale");
  AddRow(kIncomeList, {"2024\xC4\xEA", "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB", "100", "\xCE\xB4\xCC\xEE\xD0\xB4\xB1\xB8\xD7\xA2"});

  ledger::OnNavItemClicked(5);

  EXPECT_EQ(Page(), 4);
  EXPECT_FALSE(GroupVisible());
  // An empty list gives its heading, three breaks and a "none" line. A list with rows has one
  // break after the heading and one after each row, with the cells joined by dashes.
  EXPECT_EQ(Text(kStatisticsBox), kExpenseHeading + Breaks(3) + kNoExpense + Breaks(10) + kIncomeHeading + "\r\n" +
                                      "2024\xC4\xEA" + kDash + "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB" + kDash + "100" +
                                      kDash + "\xCE\xB4\xCC\xEE\xD0\xB4\xB1\xB8\xD7\xA2" + "\r\n");
}

// Compares the whole text of the box, so the order of the sections and the number of breaks count
// too. An empty last cell still keeps the dash before it: {"x", "y", "-3", ""} becomes x—y—-3— and
// a line end. The ten breaks between the sections appear only when there are no expense rows.
TEST_F(PagesTest, StatisticsListing) {
  struct Case {
    const char* what;
    std::vector<Row> income;
    std::vector<Row> expense;
    std::string expected;
  };
  const Case cases[] = {
      {"both lists empty",
       {},
       {},
       kExpenseHeading + Breaks(3) + kNoExpense + Breaks(10) + kIncomeHeading + Breaks(3) + kNoIncome + Breaks(3)},
      {"rows in both lists, expense first, in row order",
       {{"a1", "b1", "1", "r1"}, {"a2", "b2", "2", "r2"}},
       {{"x", "y", "-3", ""}},
       kExpenseHeading + "\r\n" + "x" + kDash + "y" + kDash + "-3" + kDash + "\r\n" + kIncomeHeading + "\r\n" + "a1" +
           kDash + "b1" + kDash + "1" + kDash + "r1\r\n" + "a2" + kDash + "b2" + kDash + "2" + kDash + "r2\r\n"},
      {"only expense rows",
       {},
       {{"t", "c", "5", "m"}},
       kExpenseHeading + "\r\n" + "t" + kDash + "c" + kDash + "5" + kDash + "m\r\n" + kIncomeHeading + Breaks(3) +
           kNoIncome + Breaks(3)},
  };
  for (const Case& c : cases) {
    // All cases share one window, so rows of the case before must go first.
    ClearLists();
    for (const Row& row : c.income) AddRow(kIncomeList, row);
    for (const Row& row : c.expense) AddRow(kExpenseList, row);
    ledger::BuildStatistics();
    EXPECT_EQ(Text(kStatisticsBox), c.expected) << c.what;
  }
}

TEST_F(PagesTest, ListingHoldsEveryRowOfALongList) {
  ClearLists();
  // More than the 32,767 characters an edit control holds by default.
  constexpr int kRows = 200;
  // 200 rows with a remark of 200 characters give 40,000 characters from the remarks alone, which
  // is past the limit.
  const std::string remark(200, 'r');
  for (int i = 0; i < kRows; ++i) {
    // Starting at 100000 gives each row number six digits, so no row's name is the beginning of
    // another's.
    AddRow(kExpenseList, {"row" + std::to_string(100000 + i), "category", std::to_string(i), remark});
  }
  ledger::BuildStatistics();
  const std::string text = Text(kStatisticsBox);
  // Makes sure the text really passed the default limit; the checks below would show little
  // otherwise.
  EXPECT_GT(text.size(), 32767u);
  EXPECT_NE(text.find("row100000" + kDash), std::string::npos);
  EXPECT_NE(text.find("row100199" + kDash), std::string::npos);
  // The 6 is the length of Breaks(3), three pairs of CR and LF. The closing line for the empty
  // income list proves that the end of the text was not cut off.
  EXPECT_EQ(text.substr(text.size() - kNoIncome.size() - 6), kNoIncome + Breaks(3));
}

TEST_F(PagesTest, MenuEntriesChangePage) {
  struct Case {
    const char* entry;
    int page;
  };
  const Case cases[] = {
      {"打印账单|", 3},
      {"统计收支|", 4},
      {"提交建议", 5},
  };
  for (const Case& c : cases) {
    // Each round starts on the income page with the group visible, so the entry has to hide it.
    ledger::OnNavItemClicked(2);
    ASSERT_TRUE(GroupVisible());
    SetText(kStatisticsBox, "stale");
    ClickMenuEntry(c.entry);
    EXPECT_EQ(Page(), c.page) << c.entry;
    EXPECT_FALSE(GroupVisible()) << c.entry << ": the entry group must not cover the page";
    // Both sides are booleans: the text must have changed on page 4 and must still be "stale" on
    // pages 3 and 5.
    EXPECT_EQ(Text(kStatisticsBox) != "stale", c.page == 4) << c.entry << ": the listing is rebuilt on its page only";
  }
}

TEST_F(PagesTest, RefreshEntryRefillsTheListOfTheCurrentPageOnly) {
  ledger::CreateLedgerDatabases();
  Click("按钮2");  // commits an income entry and shows the income page
  ASSERT_EQ(Page(), 1);
  // One stored entry is what tells the cases apart: a refill brings back one row, while a list
  // left alone stays at 0.
  ASSERT_EQ(RowCount(kIncomeList), 1);

  struct Case {
    int page;
    const char* list;
    int rowsAfter;
  };
  // Page 2 is a list page as well, yet a refresh there must leave the income list empty.
  const Case cases[] = {{1, kIncomeList, 1}, {0, kIncomeList, 0}, {3, kIncomeList, 0}, {2, kIncomeList, 0}};
  for (const Case& c : cases) {
    // Emptied before the page is shown, so that rows found afterwards were put there after this
    // point.
    runtime::ListDeleteAll(Control(c.list));
    ShowPage(c.page);
    ClickMenuEntry("_____刷新账单");
    EXPECT_EQ(RowCount(c.list), c.rowsAfter) << "page " << c.page;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PagesTest, ClockShowsHourMinuteSecondWithoutLeadingZeros) {
  struct Case {
    runtime::OleDate time;
    const char* text;
  };
  const Case cases[] = {
      {At(10, 0, 0), "10:0:0"},
      {At(9, 5, 7), "9:5:7"},
      {At(0, 0, 0), "0:0:0"},
      {At(23, 59, 59), "23:59:59"},
  };
  ledger::SetLocalClock(InjectedClock);
  for (const Case& c : cases) {
    clockReadings = {c.time};
    clockReadingsTaken = 0;
    // Raises the timer's event directly, so the test does not depend on a real tick.
    ASSERT_TRUE(runtime::FireEvent(Window(), &Control("时钟1"), runtime::kOwnEvent));
    EXPECT_EQ(Text(kClockLabel), c.text);
  }
}

// With a separate reading for hour, minute and second, in that order, these times would give
// 9:0:1, which the clock never showed. One reading gives 9:59:59.
TEST_F(PagesTest, ClockReadsTheTimeOnceForAllThreeParts) {
  // A clock that moves on with every reading, across an hour boundary.
  clockReadings = {At(9, 59, 59), At(10, 0, 0), At(10, 0, 1)};
  clockReadingsTaken = 0;
  ledger::SetLocalClock(InjectedClock);
  ledger::UpdateClock();
  EXPECT_EQ(Text(kClockLabel), "9:59:59");
  EXPECT_EQ(clockReadingsTaken, 1u);
}

TEST_F(PagesTest, ClockTimerKeepsTheLabelCurrent) {
  clockReadings = {At(9, 5, 7)};
  clockReadingsTaken = 0;
  ledger::SetLocalClock(InjectedClock);
  // Cleared so that the expected text can only come from an update after this line.
  SetText(kClockLabel, "");
  runtime::SetTimerInterval(Control("时钟1"), 10);
  EXPECT_TRUE(PumpUntil([&] { return Text(kClockLabel) == "9:5:7"; }, kTimerWaitMs));
}

TEST_F(PagesTest, NoticeDisappearsAtTheNextTickOfTheNoticeTimer) {
  // Checks the interval the window was loaded with before it is shortened to 10 ms for the test.
  ASSERT_EQ(runtime::TimerInterval(Control("时钟2")), 10000u);
  const std::string notice = "Talvo\xCC\xE1\xD0\xD1\xC4\xFA:";  // Talvo提醒您:
  SetText(kNoticeLabel, notice);
  runtime::SetTimerInterval(Control("时钟2"), 10);
  EXPECT_TRUE(PumpUntil([&] { return Text(kNoticeLabel) == kDefaultNotice; }, kTimerWaitMs));

  // Resetting a line that already shows the default text must leave it as it is.
  ledger::ResetNoticeLine();
  EXPECT_EQ(Text(kNoticeLabel), kDefaultNotice);
}

}  // namespace
}  // namespace ledger_test
