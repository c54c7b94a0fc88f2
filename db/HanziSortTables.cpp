/*
 * Holds one process-wide pointer to the sort tables, swapped without copying or locking, and
 * remaps sort codes by fixed rules that depend on a context byte.
 */
#include "db/HanziSortTables.h"

namespace db {

namespace {
// No sort-code data ships with this build.
const HanziSortTables* g_tables = nullptr;
}  // namespace

const HanziSortTables* CurrentHanziSortTables() { return g_tables; }

const HanziSortTables* InstallHanziSortTables(const HanziSortTables* tables) {
    const HanziSortTables* previous = g_tables;
    g_tables = tables;
    return previous;
}

uint8_t RemapSortCode(uint8_t b, uint8_t c) {
    if (b == 0) return 0;
    // These contexts return before the switch: b = 55 gives 54, but b = 1 stays 1, where another
    // context would give 19.
    if (c == 15 || c == 16 || c == 17 || c == 22) {
        if (b == 50) return 39;
        if (b == 55) return 54;
        if (b == 44) return 42;
        if (c == 22 && b == 26) return 42;
        return b;
    }
    switch (b) {
    case 1: return 19;
    case 2: return 20;
    case 3: return 21;
    case 11: return 10;
    case 47: return 48;
    case 49: return 39;
    case 31: return 25;
    default: break;
    }
    if (c == 10 && b == 55) return 54;
    return b;
}

}  // namespace db
