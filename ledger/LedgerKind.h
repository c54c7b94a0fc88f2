// The two kinds of ledger entry and everything that differs between them:
// record file, field names, list view, page and notice texts.
#pragma once

#include <optional>
#include <string>

namespace ledger {

enum class LedgerKind { Income = 0, Expense = 1 };

// Columns of both list views, one per field of an entry.
enum ListColumn : int { kTimeColumn = 0, kCategoryColumn, kAmountColumn, kRemarkColumn, kListColumnCount };

struct LedgerKindInfo {
    const char* fileName;       // joined to the program directory with a backslash
    const char* timeField;
    const char* categoryField;
    const char* amountField;
    const char* remarkField;
    const char* listName;       // the list view control showing this kind
    int page;                   // page of the Tab control that holds the list
    const char* refreshNotice;  // notice line after the list was refilled
};

// The fixed description of a kind.
const LedgerKindInfo& InfoFor(LedgerKind kind);

// The kind whose list the Tab page shows; nothing for the other pages.
std::optional<LedgerKind> KindOnPage(int page);

// Kind chosen by the selected index of the kind combo box: 0 is income,
// anything else (the second item, or no selection) is expense.
LedgerKind KindForSelection(int selectedIndex);

// Full path of the kind's record file: the program directory, a backslash
// and the file name.
std::string LedgerFilePath(LedgerKind kind);

}  // namespace ledger
