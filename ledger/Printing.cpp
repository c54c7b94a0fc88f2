/*
 * Makes both reports from the cells of the two list views, not from the record files, so they show
 * what the lists hold at that moment. A ListSource ties a list to its global buffer and counter;
 * RowLine turns one row into a line, which PrintRows sends to the print job and AppendSection
 * collects for the statistics box. Because the buffers and counters are shared globals, two
 * reports on the same list must not run inside each other.
 */
#include "ledger/Printing.h"

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/ControlNames.h"
#include "ledger/Globals.h"
#include "ledger/LocalClock.h"
#include "ledger/Handlers.h"
#include "ledger/MainWindow.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/Printing.h"
#include "runtime/Window.h"

namespace ledger {

namespace {

constexpr const char* kHeaderBoxName = "编辑框页眉";
constexpr const char* kFooterBoxName = "编辑框页尾";
constexpr const char* kPrintIncomeName = "单选框1";
constexpr const char* kPrintExpenseName = "单选框2";
constexpr const char* kPrintAllName = "单选框3";
constexpr const char* kTimeBoxName = "选择框1";
constexpr const char* kStatisticsBoxName = "编辑框统计";

constexpr const char* kPrintSeparator = "——";
constexpr const char* kStatisticsSeparator = "—";
constexpr const char* kIncomeBillTitle = "_______收入账单_______";
constexpr const char* kExpenseBillTitle = "_______支出账单_______";
constexpr const char* kIncomeColumnLine = "收入时间——收入方式——收入金额——收入备注";
constexpr const char* kExpenseColumnLine = "支出时间——支出方式——支出金额——支出备注";
constexpr const char* kTimeLinePrefix = "本文打印于：";
constexpr const char* kExpenseHeadingTitle = "支出账单";
constexpr const char* kIncomeHeadingTitle = "收入账单";
constexpr const char* kNoExpenseText = "无支出账单";
// These line breaks are part of the text, while BuildStatistics adds the ten for the expense text
// itself.
constexpr const char* kNoIncomeText = "无收入账单\r\n\r\n\r\n";
constexpr const char* kLineBreak = "\r\n";
constexpr int kHeadingUnderscores = 35;
constexpr int kNoExpenseLineBreaks = 10;
constexpr int kEmptySectionLineBreaks = 3;

// One list with the row buffer and counter its reports use.
struct ListSource {
  const char* listName;
  // Buffer and counter are references to the globals, so a report leaves its last row's cells and
  // its final count there.
  std::vector<std::string>& buffer;
  std::int32_t& counter;
};

ListSource IncomeSource() { return {kIncomeList, IncomeRowBuffer, IncomeRowCounter}; }
ListSource ExpenseSource() { return {kExpenseList, ExpenseRowBuffer, ExpenseRowCounter}; }

std::string Repeated(const char* text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The title stands between two runs of 35 underscores.
std::string Heading(const char* title) {
  const std::string underscores(kHeadingUnderscores, '_');
  return underscores + title + underscores;
}

// The four cells of a row, taken into the buffer, joined by the separator.
std::string RowLine(const runtime::Control& list, int row, std::vector<std::string>& buffer, const char* separator) {
  // The loop follows the buffer's size but the join below needs exactly cells 0 to 3, so the
  // buffer must have the four cells InitLedgerGlobals gives it. Cells A, B, C and D with the
  // separator "—" give "A—B—C—D"; an empty cell keeps its separators.
  for (int column = 0; column < static_cast<int>(buffer.size()); ++column) {
    buffer[column] = runtime::ListCellText(list, row, column);
  }
  return buffer[0] + separator + buffer[1] + separator + buffer[2] + separator + buffer[3];
}

void PrintRows(runtime::PrintJob& job, const ListSource& source) {
  const runtime::Control& list = MainControl(source.listName);
  // The counter is the global itself, so nothing called in the loop may change it. It ends equal
  // to the row count, and an empty list prints no line and leaves 0.
  for (source.counter = 0; source.counter < runtime::ListRowCount(list); ++source.counter) {
    job.Print(RowLine(list, source.counter, source.buffer, kPrintSeparator));
  }
}

void PrintClosing(runtime::PrintJob& job) {
  job.Print(runtime::GetText(MainControl(kFooterBoxName)));
  // The footer is printed in either case; only the time line depends on the check box. It takes
  // its time from LocalNow, so an installed clock applies here too.
  if (runtime::IsChecked(MainControl(kTimeBoxName))) {
    job.Print(std::string(kTimeLinePrefix) + runtime::DateTimeToText(LocalNow()));
  }
}

void PrintOneKind(runtime::PrintJob& job, const char* title, const char* columnLine, const ListSource& source) {
  job.Print({runtime::GetText(MainControl(kHeaderBoxName)), title, columnLine});
  PrintRows(job, source);
  PrintClosing(job);
}

// Only appends, so the caller has to clear the box first.
void AppendSection(runtime::Control& box, const char* title, const std::string& emptyText,
                   const ListSource& source) {
  const runtime::Control& list = MainControl(source.listName);
  const std::string heading = Heading(title);
  // An empty list gives the heading, three line breaks and the empty text, and the counter keeps
  // its old value. For expenses ten more breaks follow, since they are part of the text passed in.
  if (runtime::ListRowCount(list) == 0) {
    runtime::AppendText(box, heading + Repeated(kLineBreak, kEmptySectionLineBreaks));
    runtime::AppendText(box, emptyText);
    return;
  }
  // The section goes into the box in one piece: appending row by row makes
  // the edit control lay its text out again for every row.
  std::string section = heading + kLineBreak;
  // Each row ends with its own line break, so the next section's heading starts on a new line.
  for (source.counter = 0; source.counter < runtime::ListRowCount(list); ++source.counter) {
    section += RowLine(list, source.counter, source.buffer, kStatisticsSeparator) + kLineBreak;
  }
  runtime::AppendText(box, section);
}

const runtime::HandlerEntry kHandlers[] = {
    {"PrintBills", [](const runtime::EventArgs&) { PrintBills(); }},
};

}  // namespace

void PrintBills() {
  runtime::PrintJob job;
  // A cancelled dialog leaves no job; the job then ignores what follows.
  job.Start(runtime::kPaperTypeA4, runtime::NativeHandle(TheMainWindow()));

  // The three tests are independent of each other; that just one report is printed rests on the
  // radio buttons excluding one another.
  if (runtime::IsChecked(MainControl(kPrintIncomeName))) {
    PrintOneKind(job, kIncomeBillTitle, kIncomeColumnLine, IncomeSource());
  }
  if (runtime::IsChecked(MainControl(kPrintExpenseName))) {
    PrintOneKind(job, kExpenseBillTitle, kExpenseColumnLine, ExpenseSource());
  }
  // Both kinds share one header and one closing, which is why this branch does not call
  // PrintOneKind twice: that would repeat the header, footer and time line.
  if (runtime::IsChecked(MainControl(kPrintAllName))) {
    job.Print({runtime::GetText(MainControl(kHeaderBoxName)), kIncomeBillTitle, kIncomeColumnLine});
    PrintRows(job, IncomeSource());
    job.Print({kExpenseBillTitle, kExpenseColumnLine});
    PrintRows(job, ExpenseSource());
    PrintClosing(job);
  }
  job.End();
}

void BuildStatistics() {
  runtime::Control& box = MainControl(kStatisticsBoxName);
  // AppendSection adds to what is there, so without this each visit to the page would put another
  // copy below the last.
  runtime::SetText(box, std::string());
  AppendSection(box, kExpenseHeadingTitle, kNoExpenseText + Repeated(kLineBreak, kNoExpenseLineBreaks),
                ExpenseSource());
  AppendSection(box, kIncomeHeadingTitle, kNoIncomeText, IncomeSource());
}

std::span<const runtime::HandlerEntry> PrintingHandlers() { return kHandlers; }

}  // namespace ledger
