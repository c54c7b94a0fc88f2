/*
 * Joins the tables of the seven ledger modules into one list, in the order named. The list is
 * built on the first call and kept in a static, so later calls reuse it.
 */
#include "ledger/Handlers.h"

#include <vector>

namespace ledger {

runtime::HandlerTable AllHandlers() {
  static const std::vector<runtime::HandlerEntry> joined = [] {
    std::vector<runtime::HandlerEntry> all;
    for (auto table : {MainWindowHandlers(), EntryHandlers(), EntryActionHandlers(), PagesHandlers(),
                       PrintingHandlers(), AppearanceHandlers(), FeedbackHandlers()}) {
      all.insert(all.end(), table.begin(), table.end());
    }
    return all;
  }();
  return joined;
}

}  // namespace ledger
