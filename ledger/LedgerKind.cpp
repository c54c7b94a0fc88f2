/*
 * Keeps one row of constants per ledger kind and finds a row by kind, by Tab page or by combo box
 * index.
 */
#include "ledger/LedgerKind.h"

#include "ledger/ControlNames.h"
#include "runtime/ProgramDirectory.h"

namespace ledger {
namespace {

constexpr int kIncomeSelection = 0;

// InfoFor indexes this table with the enum value, so the rows must follow LedgerKind: income at 0,
// expense at 1.
const LedgerKindInfo kKinds[] = {
    {"srgl.edb", "收入时间", "收入方式", "收入金额", "收入备注", kIncomeList, 1,
     "Talvo提醒您:收入列表被刷新了！"},
    {"zcgl.edb", "支出时间", "支出方式", "支出金额", "支出备注", kExpenseList, 2,
     "Talvo提醒您:支出列表被刷新了！"},
};

}  // namespace

const LedgerKindInfo& InfoFor(LedgerKind kind) { return kKinds[static_cast<int>(kind)]; }

// Page 1 gives income and page 2 expense; page 0 or 4 matches no row and gives nullopt.
std::optional<LedgerKind> KindOnPage(int page) {
    for (LedgerKind kind : {LedgerKind::Income, LedgerKind::Expense})
        if (InfoFor(kind).page == page) return kind;
    return std::nullopt;
}

LedgerKind KindForSelection(int selectedIndex) {
    return selectedIndex == kIncomeSelection ? LedgerKind::Income : LedgerKind::Expense;
}

std::string LedgerFilePath(LedgerKind kind) {
    return runtime::ProgramDirectory() + "\\" + InfoFor(kind).fileName;
}

}  // namespace ledger
