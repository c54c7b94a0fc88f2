// Deleting and copying the selected entry of a list view, copying the news
// text, and the right-button pop-up menus of the lists and the window.
#pragma once


namespace ledger {

// Separator of the copied row's columns: one em dash.
inline constexpr const char* kColumnSeparator = "—";

// Menu entry "|删除账单": after the user confirms, removes the record that
// the selected row of the current page's list shows from its file and the
// row from the list. Nothing happens without a selected row.
void DeleteSelectedEntry();

// Conditions for FindRecord: true when the candidate record shows exactly
// what the selected row of the income or expense list shows, column by
// column (time as text, category, amount as decimal text, remark). False
// when the list has no selected row.
bool IsSelectedIncomeRecord();
bool IsSelectedExpenseRecord();

// Menu entry "|复制账单": the selected row of the current page's list, its
// four columns joined by kColumnSeparator, goes to the clipboard.
void CopySelectedEntry();

// Left button on the news label: its text goes to the clipboard.
void CopyNewsText();

// Right button on a list view pops up the list menu; on the window, the
// window menu.
void OnIncomeListRightClick();
void OnExpenseListRightClick();
void OnMainWindowRightClick();

}  // namespace ledger
