// Print jobs: the standard print dialog, then text lines at the current
// position with automatic page breaks in a CJK font, then the end of the job.
// Without a started job (dialog cancelled, no printer) output and the end
// are ignored.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace runtime {

// The paper type the callers use for A4.
constexpr int kPaperTypeA4 = 2;

// Yields a printer DC set up for the given DMPAPER_* size, or nullptr when
// the user cancelled or there is no printer. Tests replace it to skip the
// dialog. The job deletes the DC.
using PrinterDcProvider = std::function<HDC(short paperSize, HWND owner)>;

// Installs a provider and returns the previous one (empty = PrintDlgA).
PrinterDcProvider SetPrinterDcProvider(PrinterDcProvider provider);

// Creates a DC for a named printer with the given paper size, or nullptr.
HDC CreatePrinterDc(const std::string& printerName, short paperSize);

class PrintJob {
 public:
  PrintJob() = default;
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  ~PrintJob();  // ends a job still open

  // Shows the print dialog and starts a document; true when a job started.
  // paperType kPaperTypeA4 maps to A4; other types keep the printer's paper.
  // A job already open is ended first.
  bool Start(int paperType, HWND owner = nullptr);

  // Prints each text on its own line or lines: "\r\n" or "\n" breaks a
  // line, a line wider than the page wraps, and a full page goes on to a
  // new one. Ignored without a job.
  void Print(std::initializer_list<std::string> texts);
  void Print(const std::string& text);

  // Ends the document (last page included). Ignored without a job.
  void End();

  bool Started() const { return dc_ != nullptr; }
  int PagesPrinted() const { return pages_; }

 private:
  void PrintLine(const std::string& line);
  void NewLine();
  bool BeginPage();
  void Abort();

  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  bool pageOpen_ = false;
  int pages_ = 0;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int lineHeight_ = 0;
  int y_ = 0;
};

}  // namespace runtime
