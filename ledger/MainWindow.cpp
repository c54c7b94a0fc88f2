#include "ledger/MainWindow.h"

#include "ledger/Entries.h"
#include "ledger/Handlers.h"
#include "ledger/LedgerFiles.h"
#include "ledger/UpdateCheck.h"
#include "runtime/Conversions.h"
#include "runtime/FatalError.h"
#include "runtime/Files.h"
#include "runtime/ProgramDirectory.h"
#include "runtime/Registry.h"

namespace ledger {

namespace {

constexpr int kWindowMissing = 4001;
constexpr const char* kVersionItem = "SYSTEM\\Quenlark\\";
constexpr const char* kFirstVersion = "3.0";
constexpr const char* kCaptionPrefix = "    Quenlark  ";
constexpr const char* kDateSuffix = "| ";
constexpr const char* kPortraitFile = "\\tx.jpg";
constexpr int kHomePage = 0;

// Step 13: today's date, then "| ".
void ShowDate() { runtime::SetText(MainControl("标签1"), runtime::DateTimeToText(runtime::Today()) + kDateSuffix); }

// Step 18: the version is written on first run and shown in the caption.
void ShowVersion() {
  if (!runtime::RegistryValueExists(kVersionItem)) runtime::WriteRegistryText(kVersionItem, kFirstVersion);
  std::string version;
  runtime::ReadRegistryText(kVersionItem, version);
  runtime::SetText(TheMainWindow(), kCaptionPrefix + version);
}

// Step 21: a tx.jpg beside the program replaces the placeholder portrait;
// one that does not decode leaves it.
void ShowPortrait() {
  std::string path = runtime::ProgramDirectory() + kPortraitFile;
  std::string bytes;
  if (runtime::FileExists(path) && runtime::ReadWholeFile(path, bytes)) runtime::SetPicture(MainControl("图片框2"), bytes);
}

}  // namespace

runtime::Window& TheMainWindow() {
  runtime::Window* window = runtime::FindLoadedWindow(kMainWindowName);
  if (!window) runtime::FatalRuntimeError(kWindowMissing, "主窗口尚未载入");
  return *window;
}

runtime::Control& MainControl(const char* name) { return runtime::GetControl(TheMainWindow(), name); }

void OnMainWindowCreated(const runtime::EventArgs&) {
  // Steps 1 to 12: skin background (the stored colour from
  // StoredBackgroundColour, else the built-in picture), control skin options,
  // the skin on the window, the credit line, the menu callback (OnMainMenuButton),
  // the translucent panel and the navigation bar (OnNavItemClicked), the first
  // transparent controls.
  ShowDate();
  // Step 14: the other transparent controls.
  runtime::SetVisible(TheMainWindow(), true);
  // Step 16: the update check, or the no-network text in the version and news labels.
  StartUpdateCheck(TheMainWindow());
  // Step 17: the ledger files when zcgl.edb is missing.
  if (!runtime::FileExists(LedgerFilePath(LedgerKind::Expense))) CreateLedgerDatabases();
  ShowVersion();
  // Step 19: both lists refreshed.
  RefreshIncomeList();
  RefreshExpenseList();
  runtime::SetTabCurrentPage(MainControl("选择夹1"), kHomePage);
  ShowPortrait();
}

std::span<const runtime::HandlerEntry> MainWindowHandlers() {
  static const runtime::HandlerEntry kHandlers[] = {
      {"OnMainWindowCreated", OnMainWindowCreated},
  };
  return kHandlers;
}

}  // namespace ledger
