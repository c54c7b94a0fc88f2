/*
 * Turns navigation clicks and menu entries into page changes of the Tab control. They meet in
 * SelectPage, which switches the page, reads back the one shown and derives from it whether the
 * entry group is visible and the statistics are rebuilt. The remaining handlers refresh the
 * current list or rewrite the clock and notice labels; the static table offers them by name.
 */
#include "ledger/Pages.h"

#include <climits>
#include <optional>
#include <string>

#include "ledger/Appearance.h"
#include "ledger/ControlNames.h"
#include "ledger/Entries.h"
#include "ledger/Handlers.h"
#include "ledger/LedgerKind.h"
#include "ledger/LocalClock.h"
#include "ledger/MainWindow.h"
#include "ledger/Printing.h"
#include "runtime/Controls.h"
#include "runtime/Conversions.h"

namespace ledger {

namespace {

constexpr const char* kEntryGroupName = "分组框1";
constexpr const char* kClockLabelName = "标签2";

// A 0-based page, reached by the 1-based item 5 below: 5 - 1 = 4.
constexpr int kStatisticsPage = 4;

constexpr std::int32_t kPrintItem = 4;
constexpr std::int32_t kStatisticsItem = 5;
constexpr std::int32_t kFeedbackItem = 6;

// Hour, minute and second of a time without leading zeros, joined by ':'.
std::string ClockText(runtime::OleDate time) {
  runtime::DateTimeParts parts{};
  // A time that cannot be split gives an empty text, which blanks the clock label.
  if (!runtime::SplitOleDate(time, parts)) return std::string();
  return std::to_string(parts.hour) + ":" + std::to_string(parts.minute) + ":" + std::to_string(parts.second);
}

// The lambdas drop the event arguments, so the routines can also be called directly without any.
const runtime::HandlerEntry kHandlers[] = {
    {"ShowPrintPage", [](const runtime::EventArgs&) { ShowPrintPage(); }},
    {"ShowStatisticsPage", [](const runtime::EventArgs&) { ShowStatisticsPage(); }},
    {"ShowFeedbackPage", [](const runtime::EventArgs&) { ShowFeedbackPage(); }},
    {"RefreshCurrentList", [](const runtime::EventArgs&) { RefreshCurrentList(); }},
    {"UpdateClock", [](const runtime::EventArgs&) { UpdateClock(); }},
    {"ResetNoticeLine", [](const runtime::EventArgs&) { ResetNoticeLine(); }},
};

}  // namespace

void SelectPage(std::int32_t item) {
  runtime::Control& tab = MainControl(kTabControl);
  // Item numbers are 1-based, pages 0-based; widened so that no item overflows.
  const long long page = static_cast<long long>(item) - 1;
  // Only the smallest 32-bit item falls below INT_MIN after the subtraction; the page is then left
  // as it is and the steps below still run.
  if (page >= INT_MIN) runtime::SetTabCurrentPage(tab, static_cast<int>(page));

  // What follows depends on the page the control reports, not on the one requested, so the entry
  // group matches the screen even when no switch took place.
  const int shown = runtime::TabCurrentPage(tab);
  runtime::SetVisible(MainControl(kEntryGroupName), KindOnPage(shown).has_value());
  // Rebuilt at each selection of the page, so the listing follows the rows the lists hold at that
  // moment.
  if (shown == kStatisticsPage) BuildStatistics();
}

void __stdcall OnNavItemClicked(std::int32_t item) { SelectPage(item); }

void __stdcall OnMainMenuButton() { ShowColourPicker(); }

void ShowPrintPage() { SelectPage(kPrintItem); }

void ShowStatisticsPage() { SelectPage(kStatisticsItem); }

void ShowFeedbackPage() { SelectPage(kFeedbackItem); }

void RefreshCurrentList() {
  const std::optional<LedgerKind> kind = KindOnPage(runtime::TabCurrentPage(MainControl(kTabControl)));
  if (kind) RefreshList(*kind);
}

void UpdateClock() {
  // One reading for all three parts, so that a tick at a minute or hour
  // boundary never mixes two times.
  runtime::SetText(MainControl(kClockLabelName), ClockText(LocalNow()));
}

void ResetNoticeLine() {
  runtime::Control& notice = MainControl(kNoticeLine);
  // Comparing first spares the label a rewrite when the default text is already there.
  if (runtime::GetText(notice) != kDefaultNoticeText) runtime::SetText(notice, kDefaultNoticeText);
}

std::span<const runtime::HandlerEntry> PagesHandlers() { return kHandlers; }

}  // namespace ledger
