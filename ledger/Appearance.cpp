/*
 * Handles the look of the main window and the two ways of starting over. The background colour is
 * kept as decimal text in the registry and the portrait as a file in the program directory;
 * picking a colour only stores it, and StoredBackgroundColour reads it back for whoever asks. Both
 * resets delete stored state and finish through EndAfterReset, which does not return. WipeAllData
 * asks twice first and deals with the ledger files before anything else, because their deletion
 * decides whether it goes on.
 */
#include "ledger/Appearance.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ledger/ControlNames.h"
#include "ledger/Handlers.h"
#include "ledger/LedgerKind.h"
#include "ledger/MainWindow.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"
#include "runtime/FileDialog.h"
#include "runtime/Files.h"
#include "runtime/MessageBox.h"
#include "runtime/Program.h"
#include "runtime/ProgramDirectory.h"
#include "runtime/Registry.h"
#include "runtime/Settings.h"
#include "runtime/Window.h"

namespace ledger {

namespace {

constexpr const char* kPickerName = "颜色选择器1";

constexpr const char* kProgramKeyItem = "SYSTEM\\Quenlark";
// The leading backslash is the separator, since InProgramDirectory joins directory and name as
// they are.
constexpr const char* kPortraitFile = "\\tx.jpg";
constexpr const char* kPortraitFilter = "Quenlark头像更换.jpg|*.jpg";

constexpr unsigned kPauseBeforeEndMs = 1111;

constexpr const char* kResetDoneText = "界面已初始化，请重新打开本软件！";
constexpr const char* kWipeDoneText = "数据已初始化，请重新打开本软件！";
constexpr const char* kDoneCaption = "初始化成功";
constexpr const char* kWipeWarningText =
    "您确认需要初始化所有账单吗？\r\n初始化操作无法恢复，请谨慎选择！\r\n初始化包括收入、支出、余额的清空！";
constexpr const char* kWipeWarningCaption = "警告";
constexpr const char* kWipeLastText =
    "为了您的账单安全，请最后确认一次\r\n请确认您不是按错而是的确要删除所有数据\r\n请最后一次确认！";
constexpr const char* kWipeLastCaption = "最后确认";
constexpr const char* kAboutCaption = "关于";
constexpr const char* kWipeFailedText = "账单文件正被其他程序使用，未能初始化数据，请关闭该程序后重试！";
constexpr const char* kWipeFailedCaption = "初始化失败";

// The file-open dialog `通用对话框1`; it keeps the last confirmed file name.
runtime::FileDialog& PortraitDialog() {
  // Constructed on the first call and kept until the program ends, so later calls get the same
  // object with its state.
  static runtime::FileDialog dialog;
  return dialog;
}

HWND MainHandle() { return runtime::NativeHandle(TheMainWindow()); }

std::string InProgramDirectory(const char* fileName) { return runtime::ProgramDirectory() + fileName; }

// True when the file is gone afterwards (also when it was not there).
bool RemoveFile(const std::string& path) { return !runtime::FileExists(path) || runtime::DeleteFileAt(path); }

// Truncates toward zero into the 32-bit range; a value beyond it is clamped.
std::int32_t TruncateToInt32(double value) {
  // NaN compares false with both bounds below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // The bounds are tested before the cast because converting an out-of-range double is undefined.
  // 3000000000 gives 2147483647, and -1.9 gives -1.
  if (value <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (value >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(value));
}

// The success box, a pause before it, and the end of the program.
[[noreturn]] void EndAfterReset(const char* text) {
  runtime::SleepMilliseconds(kPauseBeforeEndMs);
  runtime::ShowMessageBox(text, kDoneCaption, MB_OK | MB_ICONINFORMATION, MainHandle());
  runtime::EndProgram(0);
}

// The routines take no arguments, so each lambda drops the event arguments to fit the entry's
// signature.
const runtime::HandlerEntry kHandlers[] = {
    {"OnChangeSkinColourMenu", [](const runtime::EventArgs&) { OnChangeSkinColourMenu(); }},
    {"OnColourPickerBlur", [](const runtime::EventArgs&) { OnColourPickerBlur(); }},
    {"OnBackgroundColourPicked", [](const runtime::EventArgs&) { OnBackgroundColourPicked(); }},
    {"OnPortraitDoubleClick", [](const runtime::EventArgs&) { OnPortraitDoubleClick(); }},
    {"ChangePortrait", [](const runtime::EventArgs&) { ChangePortrait(); }},
    {"ResetInterface", [](const runtime::EventArgs&) { ResetInterface(); }},
    {"WipeAllData", [](const runtime::EventArgs&) { WipeAllData(); }},
    {"ShowAbout", [](const runtime::EventArgs&) { ShowAbout(); }},
};

}  // namespace

std::optional<COLORREF> StoredBackgroundColour() {
  std::string text;
  if (!runtime::ReadRegistryText(kBackgroundColourItem, text)) return std::nullopt;
  // The signed result is reinterpreted as an unsigned COLORREF, so -1 becomes 0xFFFFFFFF while 255
  // stays 255, which is pure red.
  return static_cast<COLORREF>(TruncateToInt32(runtime::TextToNumber(text)));
}

void ShowColourPicker() { runtime::SetVisible(MainControl(kPickerName), true); }

void OnChangeSkinColourMenu() { ShowColourPicker(); }

void OnColourPickerBlur() { runtime::SetVisible(MainControl(kPickerName), false); }

void OnBackgroundColourPicked() {
  const COLORREF colour = runtime::GetColour(MainControl(kPickerName));
  // COLORREF holds red in the lowest byte, so pure blue, 0xFF0000, is stored as 16711680. No other
  // control is changed here.
  runtime::WriteRegistryText(kBackgroundColourItem, runtime::IntegerToText(colour));
}

void OnPortraitDoubleClick() { ChangePortrait(); }

void ChangePortrait() {
  runtime::FileDialog& dialog = PortraitDialog();
  dialog.SetFilter(kPortraitFilter);
  // The answer is not used: a cancelled dialog keeps the earlier choice.
  dialog.ShowOpen(MainHandle());
  // Empty only while no file name has been confirmed yet. After an earlier choice, a cancelled
  // dialog passes this test and that file is copied again.
  if (dialog.FileName().empty()) return;

  // A chosen file that cannot be read leaves the current portrait file alone.
  std::string bytes;
  // The whole source is in memory before the target is opened for writing, so the portrait file
  // itself can be chosen as the source.
  if (!runtime::ReadWholeFile(dialog.FileName(), bytes)) return;
  const std::string portraitPath = InProgramDirectory(kPortraitFile);
  runtime::WriteWholeFile(portraitPath, bytes);
  // The picture is set from the bytes read back, so the box shows what the file now holds; if that
  // read fails, the box keeps its picture.
  if (runtime::ReadWholeFile(portraitPath, bytes)) runtime::SetPicture(MainControl(kPortraitBox), bytes);
}

void ResetInterface() {
  // Neither deletion's result is looked at, so a colour or portrait that was never stored does not
  // stop the reset.
  runtime::DeleteRegistryValue(kBackgroundColourItem);
  runtime::DeleteFileAt(InProgramDirectory(kPortraitFile));
  EndAfterReset(kResetDoneText);
}

void WipeAllData() {
  const HWND owner = MainHandle();
  if (runtime::ShowMessageBox(kWipeWarningText, kWipeWarningCaption, MB_YESNO | MB_ICONEXCLAMATION, owner) !=
      runtime::kAnswerYes) {
    return;
  }
  if (runtime::ShowMessageBox(kWipeLastText, kWipeLastCaption, MB_OKCANCEL | MB_ICONINFORMATION, owner) !=
      runtime::kAnswerOk) {
    return;
  }
  // A ledger file that another program holds open cannot be deleted: the
  // user is told so instead of being told the data were wiped.
  const bool incomeRemoved = RemoveFile(LedgerFilePath(LedgerKind::Income));
  // Both deletions run before either result is tested, so a locked income file does not keep the
  // expense file from being deleted. On a retry, a file already gone counts as removed.
  const bool expenseRemoved = RemoveFile(LedgerFilePath(LedgerKind::Expense));
  if (!incomeRemoved || !expenseRemoved) {
    runtime::ShowMessageBox(kWipeFailedText, kWipeFailedCaption, MB_OK | MB_ICONINFORMATION, owner);
    return;
  }
  // The background colour item lies under this key, which is why it is not deleted separately as
  // in ResetInterface.
  runtime::DeleteRegistryItem(kProgramKeyItem);
  runtime::DeleteFileAt(InProgramDirectory(kPortraitFile));
  EndAfterReset(kWipeDoneText);
}

void ShowAbout() { runtime::ShowMessageBox(runtime::AboutText(), kAboutCaption, MB_OK, MainHandle()); }

std::span<const runtime::HandlerEntry> AppearanceHandlers() { return kHandlers; }

}  // namespace ledger
