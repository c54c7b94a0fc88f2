// Printing the bills through the private CUPS printer that
// tests/runtime/printing/with_private_cups.sh starts around this binary;
// each printout is read back as text. Without that printer these tests fail.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LedgerWindowFixture.h"
#include "ledger/Globals.h"
#include "ledger/LocalClock.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/Files.h"
#include "runtime/Printing.h"
#include "support/HostProcess.h"

namespace ledger_test {
namespace {

// One name serves both the spooler lookup in SetUp and the DC that the provider opens, so a test
// never goes to another installed printer.
constexpr char kPrinter[] = "QuenlarkPDF";
// The limit covers one conversion. PrintsTheChosenBills converts five printouts and so may use it
// five times.
constexpr unsigned kConvertTimeoutMs = 40000;

constexpr char kIncomeList[] = "超级列表收入";
constexpr char kExpenseList[] = "超级列表支出";

// Printed texts, in GBK as the program prints them.
const std::string kHeader =
    std::string(22, '_') + "Quenlark-|-\xB4\xF2\xD3\xA1\xCE\xC4\xBC\xFE" + std::string(22, '_');  // 打印文件
const std::string kFooter =
    std::string(22, '_') + "Quenlark\xD7\xF7\xD5\xDF\xA3\xBA" "Talvo" + std::string(22, '_');  // 作者：
const std::string kIncomeTitle = "_______\xCA\xD5\xC8\xEB\xD5\xCB\xB5\xA5_______";
const std::string kExpenseTitle = "_______\xD6\xA7\xB3\xF6\xD5\xCB\xB5\xA5_______";
const std::string kIncomeColumns =
    "\xCA\xD5\xC8\xEB\xCA\xB1\xBC\xE4\xA1\xAA\xA1\xAA\xCA\xD5\xC8\xEB\xB7\xBD\xCA\xBD\xA1\xAA\xA1\xAA\xCA\xD5\xC8\xEB"
    "\xBD\xF0\xB6\xEE\xA1\xAA\xA1\xAA\xCA\xD5\xC8\xEB\xB1\xB8\xD7\xA2";
const std::string kExpenseColumns =
    "\xD6\xA7\xB3\xF6\xCA\xB1\xBC\xE4\xA1\xAA\xA1\xAA\xD6\xA7\xB3\xF6\xB7\xBD\xCA\xBD\xA1\xAA\xA1\xAA\xD6\xA7\xB3\xF6"
    "\xBD\xF0\xB6\xEE\xA1\xAA\xA1\xAA\xD6\xA7\xB3\xF6\xB1\xB8\xD7\xA2";
// The literals are split wherever a digit follows a hex escape, because an escape takes every hex
// digit after it: "\xBA2024" would be read as one oversized character.
const std::string kTimeLine =  // 本文打印于：2024年3月9日10时5分7秒
    "\xB1\xBE\xCE\xC4\xB4\xF2\xD3\xA1\xD3\xDA\xA3\xBA" "2024\xC4\xEA" "3\xD4\xC2" "9\xC8\xD5" "10\xCA\xB1" "5\xB7\xD6"
    "7\xC3\xEB";
const std::string kDashes = "\xA1\xAA\xA1\xAA";  // ——
const std::string kSalary = "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB";     // 工资收入
const std::string kLiving = "\xC9\xFA\xBB\xEE\xBF\xAA\xD6\xA7";     // 生活开支
const std::string kNoRemark = "\xCE\xB4\xCC\xEE\xD0\xB4\xB1\xB8\xD7\xA2";  // 未填写备注
const std::string kDay = "2024\xC4\xEA" "3\xD4\xC2" "9\xC8\xD5";    // 2024年3月9日

using Row = std::vector<std::string>;
// Every row needs four cells in the order time, category, amount, remark. Fill writes cells 0 to 3
// and RowLine joins the same four, without checking the size.
const std::vector<Row> kIncomeRows = {{kDay + "8\xCA\xB1", kSalary, "100", kNoRemark},
                                      {kDay + "9\xCA\xB1", kSalary, "25", "bonus"}};
const std::vector<Row> kExpenseRows = {{kDay + "7\xCA\xB1", kLiving, "-3", "bread"}};

// Replaces the real clock, so the time line is the same on every run. Hour 10, minute 5 and second
// 7 must print without leading zeros to match kTimeLine.
runtime::OleDate PrintTime() { return runtime::MakeOleDate({2024, 3, 9, 10, 5, 7}); }

// Converts by way of UTF-16. Each step runs twice: the call without a buffer returns the size, the
// second call fills a string of that size. The lengths are passed explicitly, so no terminating
// zero ends up in the result, and an empty input gives an empty string.
std::string Utf8(const std::string& gbk) {
  const int wide = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring text(wide, L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), text.data(), wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

// Builds the expected printed line of a row. The second income row ends in "25", the double dash
// and "bonus".
std::string RowLine(const Row& row) { return row[0] + kDashes + row[1] + kDashes + row[2] + kDashes + row[3]; }

// The Windows path of the host folder the printer writes to.
std::string PrintFolder() {
  const char* folder = std::getenv("QUENLARK_PRINT_DIR");
  if (!folder) return std::string();
  // Wine maps drive Z: to the root of the host file system by default, so /tmp/out becomes
  // Z:\tmp\out. Without the variable the result is empty, and SetUp turns that into a failure with
  // a hint.
  std::string path = std::string("Z:") + folder;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// True when the spooler lists the printer; listing also makes Wine take the
// printers of the CUPS server into its own list, which opening one needs.
bool PrinterListed(const char* name) {
  DWORD needed = 0, count = 0;
  // With no buffer this call only reports in `needed` how many bytes the list takes; its failure
  // is expected and not checked.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::string buffer(needed, '\0');
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed,
                     &count)) {
    return false;
  }
  // The entries and the name strings they point to both lie in `buffer`, which has to outlive the
  // loop.
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (std::string(printers[i].pPrinterName) == name) return true;
  }
  return false;
}

class BillPrintingTest : public LedgerWindowFixture {
 protected:
  void SetUp() override {
    LedgerWindowFixture::SetUp();
    ASSERT_FALSE(PrintFolder().empty()) << "run through tests/runtime/printing/with_private_cups.sh";
    ASSERT_TRUE(PrinterListed(kPrinter)) << "Wine does not list " << kPrinter << " from the private cupsd";
    // Takes the place of the print dialog: it notes the paper asked for and opens the test printer
    // directly. The lambda captures this fixture, so TearDown has to put the previous provider
    // back before the object goes away.
    previousProvider_ = runtime::SetPrinterDcProvider([this](short paper, HWND) -> HDC {
      ++dialogsShown_;
      paperAsked_ = paper;
      // A null DC is how the provider reports that the user cancelled.
      if (cancelDialog_) return nullptr;
      HDC dc = runtime::CreatePrinterDc(kPrinter, paper);
      // EXPECT and not ASSERT, since ASSERT can't be used in a lambda that returns a value.
      EXPECT_NE(dc, nullptr) << "no DC for " << kPrinter;
      return dc;
    });
    ledger::SetLocalClock(PrintTime);
    ledger::InitAllGlobals();
    Start();
    // The job of an earlier test must not be read as this one's.
    runtime::DeleteFileAt(JobFile());
  }
  // Undoes SetUp from the inside out: the window goes first, then the globals it was started on,
  // then the clock and the printer provider.
  void TearDown() override {
    LedgerWindowFixture::TearDown();
    ledger::FreeAllGlobals();
    ledger::SetLocalClock(nullptr);
    runtime::SetPrinterDcProvider(previousProvider_);
  }

  // The Windows path of the printout. PrintedLines names the same file by its host path, because
  // the converter runs outside Wine.
  static std::string JobFile() { return PrintFolder() + "\\job.ps"; }

  // Puts the rows straight into the list control, so these tests need no ledger entries. A failed
  // ASSERT here leaves only this helper; the calling test goes on.
  void Fill(const char* list, const std::vector<Row>& rows) {
    runtime::Control& control = Control(list);
    runtime::ListDeleteAll(control);
    for (const Row& cells : rows) {
      const int row = runtime::ListAppendRow(control);
      ASSERT_GE(row, 0);
      for (int column = 0; column < 4; ++column) runtime::SetListCellText(control, row, column, cells[column]);
    }
  }

  // The cases below show the choices: 单选框1 prints income, 单选框2 expense and 单选框3 both, while 选择框1
  // adds the time line.
  void Choose(const char* radio, bool withTime) {
    runtime::SetChecked(Control(radio), true);
    runtime::SetChecked(Control("选择框1"), withTime);
  }

  // The non-empty lines of the printout, as UTF-8, after its A4 page size.
  std::vector<std::string> PrintedLines() {
    std::string text;
    // The script gets host paths for its input and output. The output is then read back through
    // folder_.File, the Windows path of the same job.txt.
    const bool finished = testsupport::RunHostProgramFor(
        {"/bin/bash", testsupport::TestScriptDir() + "/printing/ps_to_text.sh", std::string(std::getenv("QUENLARK_PRINT_DIR")) + "/job.ps",
         folder_.HostFile("job.txt")},
        folder_.File("job.txt"), kConvertTimeoutMs, text);
    EXPECT_TRUE(finished) << "the printout did not come back in time";
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test. The text itself is shown as the reason of the failure.
    EXPECT_NE(text.rfind("ERROR:", 0), 0u) << text;
    // The first line tells the paper of the printed page.
    const size_t firstBreak = text.find('\n');
    // When the text has no line break, substr takes all of it as the page size, and the body below
    // becomes empty instead of repeating it.
    const std::string pageSize = text.substr(0, firstBreak);
    EXPECT_NE(pageSize.find("(A4)"), std::string::npos) << pageSize;
    text = firstBreak == std::string::npos ? std::string() : text.substr(firstBreak + 1);
    std::vector<std::string> lines;
    std::string line;
    // The added line break flushes a last line that has none of its own. "a\r\n\r\nb\f" gives the
    // two lines "a" and "b".
    for (char c : text + "\n") {
      if (c == '\n') {
        // Blank lines are dropped, so the comparison covers the order and wording of the lines but
        // not their vertical spacing.
        if (!line.empty()) lines.push_back(line);
        line.clear();
      } else if (c != '\f' && c != '\r') {
        line += c;
      }
    }
    return lines;
  }

  // The expected lines are kept in GBK and the printout comes back as UTF-8, so they are converted
  // before the two are compared.
  static std::vector<std::string> Utf8Lines(const std::vector<std::string>& gbkLines) {
    std::vector<std::string> lines;
    for (const std::string& line : gbkLines) lines.push_back(Utf8(line));
    return lines;
  }

  testsupport::TempFolder folder_;
  runtime::PrinterDcProvider previousProvider_;
  // Counts over the whole test, not per click, and is raised even when the dialog is cancelled.
  int dialogsShown_ = 0;
  // Holds the paper of the latest request. The starting 0 differs from DMPAPER_A4, so a first
  // click that never asks for a printer fails the check.
  short paperAsked_ = 0;
  bool cancelDialog_ = false;
};

// Runs all cases on one window, so each case has to replace the lists and the choices left by the
// one before.
TEST_F(BillPrintingTest, PrintsTheChosenBills) {
  struct Case {
    const char* what;
    const char* radio;
    bool withTime;
    std::vector<Row> income;
    std::vector<Row> expense;
    std::vector<std::string> printed;
  };
  // Both lists are filled in the first three cases, so in the first two a row of the list that was
  // not chosen would appear as an extra line. The cases with empty lists show that the title and
  // column heading print even without rows.
  const Case cases[] = {
      {"income with the time line",
       "单选框1",
       true,
       kIncomeRows,
       kExpenseRows,
       {kHeader, kIncomeTitle, kIncomeColumns, RowLine(kIncomeRows[0]), RowLine(kIncomeRows[1]), kFooter, kTimeLine}},
      {"expense without the time line",
       "单选框2",
       false,
       kIncomeRows,
       kExpenseRows,
       {kHeader, kExpenseTitle, kExpenseColumns, RowLine(kExpenseRows[0]), kFooter}},
      {"both, footer and time line once after the expense rows",
       "单选框3",
       true,
       kIncomeRows,
       kExpenseRows,
       {kHeader, kIncomeTitle, kIncomeColumns, RowLine(kIncomeRows[0]), RowLine(kIncomeRows[1]), kExpenseTitle,
        kExpenseColumns, RowLine(kExpenseRows[0]), kFooter, kTimeLine}},
      {"both of empty lists",
       "单选框3",
       false,
       {},
       {},
       {kHeader, kIncomeTitle, kIncomeColumns, kExpenseTitle, kExpenseColumns, kFooter}},
      {"income of an empty list",
       "单选框1",
       false,
       {},
       kExpenseRows,
       {kHeader, kIncomeTitle, kIncomeColumns, kFooter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case that prints nothing would be judged by the printout of the case before
    // it.
    runtime::DeleteFileAt(JobFile());
    Fill(kIncomeList, c.income);
    Fill(kExpenseList, c.expense);
    Choose(c.radio, c.withTime);

    Click("按钮1");

    EXPECT_EQ(paperAsked_, DMPAPER_A4);
    EXPECT_EQ(PrintedLines(), Utf8Lines(c.printed));
  }
  // Checked once after the loop, as it covers all five clicks.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(BillPrintingTest, CancelledDialogPrintsNothing) {
  Fill(kIncomeList, kIncomeRows);
  Choose("单选框3", true);
  // Set only after the window is up; the provider reads the flag at the moment of the click.
  cancelDialog_ = true;

  Click("按钮1");

  // The count proves that the click got as far as the dialog. Otherwise a dead button would also
  // leave no printout and pass.
  EXPECT_EQ(dialogsShown_, 1);
  EXPECT_FALSE(runtime::FileExists(JobFile()));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace ledger_test
