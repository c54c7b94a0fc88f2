/*
 * Gives the two global field lists their names, types and text widths, then creates each absent
 * record file from a copy of its list. The filling comes first and happens even when both files
 * exist, because the copy reads the finished records.
 */
#include "ledger/LedgerFiles.h"

#include <array>
#include <memory>

#include "ledger/Globals.h"
#include "runtime/Files.h"

namespace ledger {
namespace {

using FieldList = std::array<std::unique_ptr<db::FieldInf>, 4>;

db::FieldInf Field(const char* name, db::FieldType type, int width = 0) {
    db::FieldInf field;
    field.name = name;
    field.type = static_cast<int32_t>(type);
    field.width = width;
    return field;
}

// Gives the records of a global field list the kind's fields; non-text
// fields keep the width they have.
void FillFieldList(FieldList& fields, LedgerKind kind) {
    std::vector<db::FieldInf> defined = LedgerFields(kind);
    for (size_t i = 0; i < fields.size(); ++i) {
        // An empty slot gets a record here, so the filling also works when InitLedgerGlobals has
        // not run, and CopyOf finds no null afterwards.
        if (!fields[i]) fields[i] = std::make_unique<db::FieldInf>();
        fields[i]->name = defined[i].name;
        fields[i]->type = defined[i].type;
        // The remark field goes from 20 to 200 here, while the amount field, defined with width 0,
        // keeps its 20.
        if (defined[i].type == static_cast<int32_t>(db::FieldType::Text)) fields[i]->width = defined[i].width;
    }
}

// Dereferences each slot without a check, so FillFieldList must have run on the list first.
std::vector<db::FieldInf> CopyOf(const FieldList& fields) {
    std::vector<db::FieldInf> copy;
    for (const auto& field : fields) copy.push_back(*field);
    return copy;
}

}  // namespace

// FillFieldList pairs these with the global records by index, so there must be at least as many
// entries here as slots in a list, in the stored order.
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
    FillFieldList(ExpenseFields, LedgerKind::Expense);
    FillFieldList(IncomeFields, LedgerKind::Income);
    const std::pair<LedgerKind, const FieldList*> files[] = {{LedgerKind::Expense, &ExpenseFields},
                                                             {LedgerKind::Income, &IncomeFields}};
    for (const auto& [kind, fields] : files) {
        std::string path = LedgerFilePath(kind);
        if (!runtime::FileExists(path)) db::CreateDatabase(path, CopyOf(*fields));
    }
}

}  // namespace ledger
