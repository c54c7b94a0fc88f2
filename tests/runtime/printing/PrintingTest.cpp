// Printing through Wine and a private CUPS printer (started around this
// test by with_private_cups.sh): the job's text is read back from the
// printed PostScript. Without that printer these tests fail, never skip.
#include "runtime/Printing.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/HostProcess.h"

namespace {

constexpr const char* kPrinter = "QuenlarkPDF";
constexpr unsigned kConvertTimeoutMs = 40000;
constexpr int kBreakingLines = 90;
constexpr DWORD kDialogTimeoutMs = 10000;  // more than an A4 page holds at 11 points

// Texts in GBK for printing, and the UTF-8 that the text extraction gives.
constexpr const char* kTitleGbk = "_______\xCA\xD5\xC8\xEB\xD5\xCB\xB5\xA5_______";  // _______收入账单_______
constexpr const char* kTitleUtf8 = "_______\xE6\x94\xB6\xE5\x85\xA5\xE8\xB4\xA6\xE5\x8D\x95_______";
constexpr const char* kRowGbk = "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB\xA1\xAA\xA1\xAA" "100";  // 工资收入——100
constexpr const char* kRowUtf8 = "\xE5\xB7\xA5\xE8\xB5\x84\xE6\x94\xB6\xE5\x85\xA5\xE2\x80\x94\xE2\x80\x94" "100";

std::string PrintDir() {
  const char* dir = std::getenv("QUENLARK_PRINT_DIR");
  return dir ? dir : "";
}

BOOL CALLBACK MatchOwnDialog(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[32];
  GetClassNameA(window, name, sizeof name);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::string(name) != "#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Waits for this process's dialog and presses one of its buttons, from
// another thread, as the person at the print dialog would.
std::thread PressDialogButton(int button, std::atomic<bool>& pressed) {
  return std::thread([button, &pressed] {
    ULONGLONG deadline = GetTickCount64() + kDialogTimeoutMs;
    while (GetTickCount64() < deadline) {
      HWND dialog = nullptr;
      EnumWindows(MatchOwnDialog, reinterpret_cast<LPARAM>(&dialog));
      if (dialog) {
        PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
        pressed = true;
        return;
      }
      Sleep(20);
    }
  });
}

struct Printed {
  short paperAsked = -1;
};

class PrintingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(PrintDir().empty()) << "run through tests/runtime/printing/with_private_cups.sh";
    previous_ = runtime::SetPrinterDcProvider([this](short paper, HWND) {
      printed_.paperAsked = paper;
      return runtime::CreatePrinterDc(kPrinter, paper);
    });
  }
  void TearDown() override { runtime::SetPrinterDcProvider(previous_); }

  // The printed job as UTF-8 text with a form feed after each page; its
  // page size as pdfinfo gives it goes to pageSize_.
  std::string PrintedText() {
    std::string result;
    bool finished = testsupport::RunHostProgramFor(
        {"/bin/bash", testsupport::TestScriptDir() + "/printing/ps_to_text.sh", PrintDir() + "/job.ps",
         folder_.HostFile("job.txt")},
        folder_.File("job.txt"), kConvertTimeoutMs, result);
    EXPECT_TRUE(finished) << "the printed text did not come back in time";
    EXPECT_NE(result.rfind("ERROR:", 0), 0u) << result;
    size_t lineEnd = result.find('\n');
    if (result.rfind("PAGE SIZE: ", 0) != 0 || lineEnd == std::string::npos) return result;
    pageSize_ = result.substr(0, lineEnd);
    return result.substr(lineEnd + 1);
  }

  testsupport::TempFolder folder_;
  std::string pageSize_;
  Printed printed_;
  runtime::PrinterDcProvider previous_;
};

TEST_F(PrintingTest, ThePrivatePrinterIsThere) {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
  std::string buffer(needed, '\0');
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 4, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed,
                            &count));
  auto* printers = reinterpret_cast<PRINTER_INFO_4A*>(buffer.data());
  bool found = false;
  for (DWORD i = 0; i < count; ++i) found = found || std::string(printers[i].pPrinterName) == kPrinter;
  EXPECT_TRUE(found) << "Wine does not list " << kPrinter << " from the private cupsd";
}

TEST_F(PrintingTest, PrintsGbkLinesOnA4WithAPageBreak) {
  runtime::PrintJob job;
  ASSERT_TRUE(job.Start(runtime::kPaperTypeA4));
  EXPECT_EQ(printed_.paperAsked, DMPAPER_A4);
  job.Print({"header", kTitleGbk, kRowGbk});
  job.Print("two\r\nlines");
  for (int i = 1; i <= kBreakingLines; ++i) job.Print("line " + std::to_string(i));
  job.Print("footer");
  EXPECT_EQ(job.PagesPrinted(), 2);
  job.End();
  EXPECT_FALSE(job.Started());

  std::string text = PrintedText();
  EXPECT_NE(pageSize_.find("(A4)"), std::string::npos) << pageSize_;
  size_t pageEnd = text.find('\f');
  ASSERT_NE(pageEnd, std::string::npos) << text;
  std::string first = text.substr(0, pageEnd);
  std::string second = text.substr(pageEnd + 1);
  EXPECT_NE(first.find("header"), std::string::npos);
  EXPECT_NE(first.find(kTitleUtf8), std::string::npos) << first.substr(0, 200);
  EXPECT_NE(first.find(kRowUtf8), std::string::npos);
  EXPECT_NE(first.find("two\nlines"), std::string::npos);
  EXPECT_NE(first.find("line 1\n"), std::string::npos);
  EXPECT_EQ(first.find("footer"), std::string::npos);
  EXPECT_NE(second.find("line " + std::to_string(kBreakingLines)), std::string::npos);
  EXPECT_NE(second.find("footer"), std::string::npos);
  EXPECT_EQ(second.find('\f'), second.size() - 1) << "exactly two pages";
}

TEST_F(PrintingTest, ThePrinterDcTakesThePaperAskedFor) {
  struct Case {
    short paper;
    int widthMm, heightMm;
  } cases[] = {{DMPAPER_A4, 210, 297}, {DMPAPER_LETTER, 216, 279}};
  for (const Case& c : cases) {
    HDC dc = runtime::CreatePrinterDc(kPrinter, c.paper);
    ASSERT_NE(dc, nullptr);
    int width = MulDiv(GetDeviceCaps(dc, PHYSICALWIDTH), 254, GetDeviceCaps(dc, LOGPIXELSX) * 10);
    int height = MulDiv(GetDeviceCaps(dc, PHYSICALHEIGHT), 254, GetDeviceCaps(dc, LOGPIXELSY) * 10);
    DeleteDC(dc);
    EXPECT_NEAR(width, c.widthMm, 1) << "paper " << c.paper;
    EXPECT_NEAR(height, c.heightMm, 1) << "paper " << c.paper;
  }
}

TEST_F(PrintingTest, ALineWiderThanThePageWraps) {
  std::string wide;
  for (int i = 0; i < 60; ++i) wide += "\xD6\xD0";  // 中, 60 times
  wide += "END";
  runtime::PrintJob job;
  ASSERT_TRUE(job.Start(runtime::kPaperTypeA4));
  job.Print(wide);
  job.End();
  std::string text = PrintedText();
  std::string utf8;
  for (int i = 0; i < 60; ++i) utf8 += "\xE4\xB8\xAD";
  size_t first = text.find("\xE4\xB8\xAD");
  ASSERT_NE(first, std::string::npos) << text;
  size_t end = text.find("END");
  ASSERT_NE(end, std::string::npos);
  std::string printed = text.substr(first, end - first);
  EXPECT_NE(printed.find('\n'), std::string::npos) << "no wrap";
  std::string joined;
  for (char c : printed) {
    if (c != '\n') joined += c;
  }
  EXPECT_EQ(joined, utf8) << "wrapping lost or split characters";
}

TEST_F(PrintingTest, TheRealPrintDialogStartsAnA4JobOrNothingWhenCancelled) {
  runtime::SetPrinterDcProvider(runtime::PrinterDcProvider());
  {
    std::atomic<bool> pressed{false};
    std::thread person = PressDialogButton(IDCANCEL, pressed);
    runtime::PrintJob job;
    bool started = job.Start(runtime::kPaperTypeA4);
    person.join();
    ASSERT_TRUE(pressed) << "no print dialog within " << kDialogTimeoutMs << " ms";
    EXPECT_FALSE(started);
    job.Print("ignored");
    job.End();
    EXPECT_EQ(job.PagesPrinted(), 0);
  }
  std::atomic<bool> pressed{false};
  std::thread person = PressDialogButton(IDOK, pressed);
  runtime::PrintJob job;
  bool started = job.Start(runtime::kPaperTypeA4);
  person.join();
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(started);
  job.Print(kTitleGbk);
  job.End();
  std::string text = PrintedText();
  EXPECT_NE(text.find(kTitleUtf8), std::string::npos) << text;
  EXPECT_NE(pageSize_.find("(A4)"), std::string::npos) << pageSize_;
}

TEST_F(PrintingTest, WithoutAJobOutputAndEndAreIgnored) {
  struct Case {
    const char* what;
    runtime::PrinterDcProvider provider;
  } cases[] = {
      {"cancelled dialog", [](short, HWND) -> HDC { return nullptr; }},
      {"no such printer", [](short paper, HWND) { return runtime::CreatePrinterDc("NoSuchPrinter", paper); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::SetPrinterDcProvider(c.provider);
    runtime::PrintJob job;
    EXPECT_FALSE(job.Start(runtime::kPaperTypeA4));
    job.Print({"ignored", kTitleGbk});
    job.End();
    EXPECT_EQ(job.PagesPrinted(), 0);
    EXPECT_FALSE(job.Started());
  }
}

}  // namespace
