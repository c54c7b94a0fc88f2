/*
 * Turns text into printed pages through a GDI printer DC. Start obtains the DC from the installed
 * provider or the print dialog, opens a document and works out margins, font and line height in
 * device pixels. Print splits text into lines, PrintLine wraps each to the page width, and
 * BeginPage and NewLine open and close pages around the running position y_. A null dc_ means
 * there is no job: End and Abort both restore that state, and the output methods test it first.
 */
#include "runtime/Printing.h"

#include <commdlg.h>
#include <winspool.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace runtime {

namespace {
constexpr const char* kDocumentName = "Quenlark";
constexpr const char* kFontFace = "宋体";
constexpr int kFontPoints = 11;
constexpr int kMarginTenthsMm = 200;  // 20 mm on each side
constexpr int kTenthsMmPerInch = 254;
constexpr UINT kGbkCodePage = 936;

std::mutex providerLock;
PrinterDcProvider installedProvider;

short PaperSizeFor(int paperType) { return paperType == kPaperTypeA4 ? DMPAPER_A4 : 0; }

// Builds the smallest DEVMODE that asks for one paper size; dmFields marks that as the only member
// to be honoured. The dialog takes a movable global block, not a pointer, and the caller frees it.
HGLOBAL DevModeForPaper(short paperSize) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  if (!block) return nullptr;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(block));
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmSpecVersion = DM_SPECVERSION;
  mode->dmFields = DM_PAPERSIZE;
  mode->dmPaperSize = paperSize;
  GlobalUnlock(block);
  return block;
}

HDC ShowPrintDialog(short paperSize, HWND owner) {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  // With no paper size the handle stays null, and the dialog starts from the default printer's own
  // settings.
  dialog.hDevMode = paperSize ? DevModeForPaper(paperSize) : nullptr;
  dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
  dialog.nCopies = 1;
  BOOL ok = PrintDlgA(&dialog);
  // The dialog may replace or allocate these blocks, so the handles are read back from the
  // structure after the call and freed even when the user cancelled.
  if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
  return ok ? dialog.hDC : nullptr;
}

// The byte length of the GBK character at position i.
size_t CharBytes(const std::string& text, size_t i) {
  // A lead byte at the very end of the text counts as one byte, so the caller never steps past the
  // end.
  return i + 1 < text.size() && IsDBCSLeadByteEx(kGbkCodePage, static_cast<BYTE>(text[i])) ? 2 : 1;
}

// Splits at "\r\n", "\n" or a lone "\r".
std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one empty line means empty text still prints a blank line, and "a\r\n" yields
  // "a" and an empty line.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

int TextWidth(HDC dc, const char* text, size_t bytes) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(bytes), &size);
  return size.cx;
}
}  // namespace

PrinterDcProvider SetPrinterDcProvider(PrinterDcProvider provider) {
  std::lock_guard<std::mutex> hold(providerLock);
  // Hands the old provider back so that a caller can put it back later.
  return std::exchange(installedProvider, std::move(provider));
}

HDC CreatePrinterDc(const std::string& printerName, short paperSize) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(printerName.c_str()), &printer, nullptr)) return nullptr;
  char* name = const_cast<char*>(printerName.c_str());
  // A driver may append private data to its DEVMODE, so the size has to be asked for before the
  // buffer is allocated.
  LONG size = DocumentPropertiesA(nullptr, printer, name, nullptr, nullptr, 0);
  HDC dc = nullptr;
  if (size > 0) {
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    auto* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    if (DocumentPropertiesA(nullptr, printer, name, mode, nullptr, DM_OUT_BUFFER) == IDOK) {
      if (paperSize) {
        mode->dmFields |= DM_PAPERSIZE;
        mode->dmPaperSize = paperSize;
        // Passing the same buffer in and out lets the driver merge the new paper size with its
        // other settings, private part included.
        DocumentPropertiesA(nullptr, printer, name, mode, mode, DM_IN_BUFFER | DM_OUT_BUFFER);
      }
      dc = CreateDCA("WINSPOOL", printerName.c_str(), nullptr, mode);
    }
  }
  ClosePrinter(printer);
  return dc;
}

PrintJob::~PrintJob() { End(); }

bool PrintJob::Start(int paperType, HWND owner) {
  End();
  PrinterDcProvider provider;
  {
    // The provider is copied so that the lock is not held while a provider or the dialog runs.
    std::lock_guard<std::mutex> hold(providerLock);
    provider = installedProvider;
  }
  short paperSize = PaperSizeFor(paperType);
  HDC dc = provider ? provider(paperSize, owner) : ShowPrintDialog(paperSize, owner);
  if (!dc) return false;

  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = kDocumentName;
  // Until StartDocA succeeds dc_ stays null, so this path deletes the DC itself instead of leaving
  // it to End.
  if (StartDocA(dc, &document) <= 0) {
    DeleteDC(dc);
    return false;
  }
  dc_ = dc;
  pages_ = 0;
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  // Device coordinates begin at the printable area, not at the paper's edge, so the unprintable
  // offset is taken off. At 600 dpi 20 mm is 200 * 600 / 254 = 472 pixels; with an offset of 100
  // the left margin becomes 372. An offset wider than the margin is clamped to 0 below.
  int marginX = MulDiv(kMarginTenthsMm, dpiX, kTenthsMmPerInch) - GetDeviceCaps(dc, PHYSICALOFFSETX);
  int marginY = MulDiv(kMarginTenthsMm, dpiY, kTenthsMmPerInch) - GetDeviceCaps(dc, PHYSICALOFFSETY);
  left_ = std::max(0, marginX);
  top_ = std::max(0, marginY);
  right_ = GetDeviceCaps(dc, HORZRES) - left_;
  bottom_ = GetDeviceCaps(dc, VERTRES) - top_;
  // A negative height asks for the character height without internal leading: 11 points at 600 dpi
  // is 11 * 600 / 72, rounded to 92, so -92 is passed.
  font_ = CreateFontA(-MulDiv(kFontPoints, dpiY, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, kFontFace);
  oldFont_ = SelectObject(dc, font_);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // At least 1, so that NewLine moves down even if the metrics could not be read.
  lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  y_ = top_;
  return true;
}

// Opens a page only when a line is about to be printed, so text that exactly fills a page leaves
// no blank one after it. On failure the job is already aborted and dc_ is null.
bool PrintJob::BeginPage() {
  if (pageOpen_) return true;
  if (StartPage(dc_) <= 0) {
    Abort();
    return false;
  }
  SelectObject(dc_, font_);  // some drivers reset the DC at each page
  SetBkMode(dc_, TRANSPARENT);
  pageOpen_ = true;
  ++pages_;
  y_ = top_;
  return true;
}

void PrintJob::NewLine() {
  y_ += lineHeight_;
  // Closes the page once another whole line would not fit. With top 100, line height 50 and bottom
  // 220, the lines go at 100 and 150; y_ then reaches 200, 250 exceeds 220, and the page ends.
  if (y_ + lineHeight_ > bottom_ && pageOpen_) {
    if (EndPage(dc_) <= 0) {
      Abort();
      return;
    }
    pageOpen_ = false;
  }
}

void PrintJob::PrintLine(const std::string& line) {
  size_t start = 0;
  // The test comes last so that an empty line still takes up one line of the page.
  do {
    // Checked on every pass, because NewLine may have aborted the job after the previous piece.
    if (!dc_ || !BeginPage()) return;
    // Takes characters while they fit, at least one so that output advances.
    size_t end = start;
    int width = right_ - left_;
    while (end < line.size()) {
      // Steps by whole GBK characters, so a wrap never separates a lead byte from its trail byte.
      size_t next = end + CharBytes(line, end);
      if (end > start && TextWidth(dc_, line.data() + start, next - start) > width) break;
      end = next;
    }
    TextOutA(dc_, left_, y_, line.data() + start, static_cast<int>(end - start));
    NewLine();
    start = end;
  } while (start < line.size());
}

void PrintJob::Print(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) Print(text);
}

void PrintJob::Print(const std::string& text) {
  if (!dc_) return;
  for (const std::string& line : SplitLines(text)) PrintLine(line);
}

void PrintJob::End() {
  // Makes a second call harmless, which Start and the destructor rely on. The page count is left
  // alone and can still be read after the job.
  if (!dc_) return;
  if (pageOpen_) EndPage(dc_);
  EndDoc(dc_);
  // GDI does not delete a font while it is selected into a DC, so the old one goes back first.
  SelectObject(dc_, oldFont_);
  DeleteObject(font_);
  DeleteDC(dc_);
  dc_ = nullptr;
  font_ = nullptr;
  pageOpen_ = false;
}

// Drops the document after a failed StartPage or EndPage and releases the same objects as End.
// Callers must have an open dc_.
void PrintJob::Abort() {
  AbortDoc(dc_);
  SelectObject(dc_, oldFont_);
  DeleteObject(font_);
  DeleteDC(dc_);
  dc_ = nullptr;
  font_ = nullptr;
  pageOpen_ = false;
}

}  // namespace runtime
