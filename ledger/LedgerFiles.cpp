#include "ledger/LedgerFiles.h"

#include "runtime/Files.h"

namespace ledger {
namespace {

db::FieldInf Field(const char* name, db::FieldType type, int width = 0) {
    db::FieldInf field;
    field.name = name;
    field.type = static_cast<int32_t>(type);
    field.width = width;
    return field;
}

}  // namespace

std::vector<db::FieldInf> LedgerFields(LedgerKind kind) {
    const LedgerKindInfo& info = InfoFor(kind);
    return {
        Field(info.timeField, db::FieldType::DateTime),
        Field(info.categoryField, db::FieldType::Text, kCategoryWidth),
        Field(info.amountField, db::FieldType::Int),
        Field(info.remarkField, db::FieldType::Text, kRemarkWidth),
    };
}

void CreateLedgerDatabases() {
    for (LedgerKind kind : {LedgerKind::Expense, LedgerKind::Income}) {
        std::string path = LedgerFilePath(kind);
        if (!runtime::FileExists(path)) db::CreateDatabase(path, LedgerFields(kind));
    }
}

}  // namespace ledger
