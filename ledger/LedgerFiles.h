// The ledger's two record files: their field lists and their creation.
#pragma once

#include <vector>

#include "db/Database.h"
#include "ledger/LedgerKind.h"

namespace ledger {

// Width in bytes of the category and remark text fields.
constexpr int kCategoryWidth = 50;
constexpr int kRemarkWidth = 200;

// The four fields of an entry of the kind, in stored order: time
// (date-time), category (text 50), amount (int), remark (text 200).
std::vector<db::FieldInf> LedgerFields(LedgerKind kind);

// Creates each ledger file that does not exist yet, expense first; an
// existing file is never touched. Failures are passed over.
void CreateLedgerDatabases();

}  // namespace ledger
