// The two reports made from the rows the list views show: printed bills
// and the statistics listing.
#pragma once

namespace ledger {

// Click of `按钮1`: prints the bills chosen by the three radio buttons of the
// print page (income, expense or both) between the header and footer texts,
// with the time line when `选择框1` is checked. A cancelled print dialog or
// a missing printer prints nothing.
void PrintBills();

// Rebuilds the text of `编辑框统计`: the expense section, then the income
// section, one line per row.
void BuildStatistics();

}  // namespace ledger
