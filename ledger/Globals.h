// The ledger module's globals, alive for the whole run, and the routines that
// create and free them together with the skin module's globals.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "skin/controls/IconNavBar.h"
#include "skin/controls/TranslucentPanel.h"
#include "skin/engine/SkinEngine.h"

namespace ledger {

// Cell texts of one row of 超级列表收入 / 超级列表支出 while a line is
// assembled; four texts while the globals exist, none after.
extern std::vector<std::string> IncomeRowBuffer;
extern std::vector<std::string> ExpenseRowBuffer;

// Row-loop counters of printing and statistics.
extern int32_t IncomeRowCounter;
extern int32_t ExpenseRowCounter;

// Loop counter and index of the row just appended, shared by the list refreshes.
extern int32_t ListRecordCounter;
extern int32_t ListInsertedRow;

// The three skin objects.
extern std::unique_ptr<skin::SkinEngine> TheSkinEngine;
extern std::unique_ptr<skin::TranslucentPanel> TheTranslucentPanel;
extern std::unique_ptr<skin::IconNavBar> TheIconNavBar;

// Field lists of the two ledgers; each record starts with no name, type 0
// and width 20 until the ledger files are created.
extern std::array<std::unique_ptr<db::FieldInf>, 4> ExpenseFields;
extern std::array<std::unique_ptr<db::FieldInf>, 4> IncomeFields;

// InitLedgerGlobals, then InitSkinGlobals.
void InitAllGlobals();
// FreeLedgerGlobals, then FreeSkinGlobals; the program's exit routine.
void FreeAllGlobals();

void InitLedgerGlobals();
void FreeLedgerGlobals();

// SkinWindowTable becomes an empty table.
void InitSkinGlobals();
// Frees every skinned-window record, the table and the background picture.
void FreeSkinGlobals();

}  // namespace ledger
