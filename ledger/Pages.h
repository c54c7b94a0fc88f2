// Pages of the Tab control, the navigation callbacks, the menu entries that
// change page, the clock label and the notice line.
#pragma once

#include <cstdint>

namespace ledger {

// Default text of the notice line `标签操作提示`.
inline constexpr const char* kDefaultNoticeText = "此处为—Talvo小贴士—这里将显示您的操作提醒";

// Shows the page of 1-based navigation item n (page n - 1); the entry group
// is visible on the two list pages only; page 4 rebuilds the statistics.
void SelectPage(std::int32_t item);

// Code callback of the navigation bar: the 1-based number of the clicked item.
void __stdcall OnNavItemClicked(std::int32_t item);

// Code callback of the title bar's main-menu button: shows the colour picker.
void __stdcall OnMainMenuButton();

// Menu entries: the print, statistics and feedback pages, as SelectPage for
// items 4, 5 and 6.
void ShowPrintPage();
void ShowStatisticsPage();
void ShowFeedbackPage();

// Refreshes the list of the current page (income or expense); other pages
// are left alone.
void RefreshCurrentList();

// Elapsed event of `时钟1`: the clock label shows the current local time,
// read once, as hour, minute and second without leading zeros joined by ':'
// ("9:5:7").
void UpdateClock();

// Elapsed event of `时钟2`: the notice line returns to its default text.
void ResetNoticeLine();

}  // namespace ledger
