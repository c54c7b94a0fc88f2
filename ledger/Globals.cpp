/*
 * Defines the state the ledger modules share and builds and releases it in two halves, the
 * ledger's own and the skin module's. Creation gives each row buffer four empty cells and each
 * pointer a fresh object; release empties the buffers and nulls the pointers. Code that indexes a
 * buffer or dereferences a pointer therefore has to run between the two calls.
 */
#include "ledger/Globals.h"

#include "skin/engine/SkinWindowTable.h"

namespace ledger {

namespace {
// RowLine in Printing.cpp joins cells 0 to 3 unconditionally, so a smaller count would make it
// index past the buffer's end.
constexpr size_t kRowCells = 4;
// The time and amount fields keep this width even after CreateLedgerDatabases, which sets widths
// for text fields only.
constexpr int32_t kDefaultFieldWidth = 20;

void FillFieldList(std::array<std::unique_ptr<db::FieldInf>, 4>& fields) {
  for (auto& field : fields) {
    field = std::make_unique<db::FieldInf>();
    field->width = kDefaultFieldWidth;
  }
}

void FreeFieldList(std::array<std::unique_ptr<db::FieldInf>, 4>& fields) {
  for (auto& field : fields) field.reset();
}
}  // namespace

std::vector<std::string> IncomeRowBuffer;
std::vector<std::string> ExpenseRowBuffer;
int32_t IncomeRowCounter = 0;
int32_t ExpenseRowCounter = 0;
int32_t ListRecordCounter = 0;
int32_t ListInsertedRow = 0;
std::unique_ptr<skin::SkinEngine> TheSkinEngine;
std::unique_ptr<skin::TranslucentPanel> TheTranslucentPanel;
std::unique_ptr<skin::IconNavBar> TheIconNavBar;
std::array<std::unique_ptr<db::FieldInf>, 4> ExpenseFields;
std::array<std::unique_ptr<db::FieldInf>, 4> IncomeFields;

void InitAllGlobals() {
  InitLedgerGlobals();
  InitSkinGlobals();
}

void FreeAllGlobals() {
  FreeLedgerGlobals();
  FreeSkinGlobals();
}

void InitLedgerGlobals() {
  IncomeRowBuffer.assign(kRowCells, std::string());
  ExpenseRowBuffer.assign(kRowCells, std::string());
  TheSkinEngine = std::make_unique<skin::SkinEngine>();
  TheTranslucentPanel = std::make_unique<skin::TranslucentPanel>();
  TheIconNavBar = std::make_unique<skin::IconNavBar>();
  FillFieldList(ExpenseFields);
  FillFieldList(IncomeFields);
}

void FreeLedgerGlobals() {
  IncomeRowBuffer = {};
  ExpenseRowBuffer = {};
  TheSkinEngine.reset();
  TheTranslucentPanel.reset();
  TheIconNavBar.reset();
  FreeFieldList(ExpenseFields);
  FreeFieldList(IncomeFields);
}

void InitSkinGlobals() { skin::SkinWindowTable.clear(); }

void FreeSkinGlobals() {
  for (auto& record : skin::SkinWindowTable) record.reset();
  skin::SkinWindowTable.clear();
  // clear keeps the capacity, so the storage is asked back separately.
  skin::SkinWindowTable.shrink_to_fit();
  skin::BackgroundImage.reset();
}

}  // namespace ledger
