// The entry group of MainWindow and the two list views: committing an entry
// to its ledger file, refilling a list from its file, the category items of
// a kind and the placeholder texts of the amount and remark boxes.
// Every routine opens the file it needs and closes it before returning.
#pragma once

#include <string>

#include "ledger/LedgerKind.h"

namespace ledger {

// Entry-group texts.
inline constexpr const char* kAmountPlaceholder = "输入金额";
inline constexpr const char* kRemarkPlaceholder = "此处输入备注，如：购买了XXX、借了XXX5元";
inline constexpr const char* kNoRemark = "未填写备注";

// Click of the commit button: appends the entry group's entry to the file
// of the chosen kind, shows that kind's page with its list refilled and puts
// the placeholders back. When the file cannot be opened or no record can be
// appended, nothing is written, the texts stay and a box tells the user.
void CommitEntry();

// Refill the kind's list view from its file, one row per record in record
// order, and write the refresh notice. A file that cannot be opened is
// reported with a box and the list keeps its rows.
void RefreshIncomeList();
void RefreshExpenseList();
void RefreshList(LedgerKind kind);

// The current record's field for a list column, as the list shows it: the
// time by the date-time rule, the amount as decimal text, texts unchanged.
std::string RecordColumnText(LedgerKind kind, int column);

// Selection change of the kind combo box: the category combo box gets the
// kind's four items, none selected.
void FillCategories();

// Focus gained and lost of the amount and remark boxes: the placeholder
// gives way to an empty box and comes back when the box is left empty.
void OnAmountFocus();
void OnAmountBlur();
void OnRemarkFocus();
void OnRemarkBlur();

}  // namespace ledger
