// Sort codes of the GB2312 Chinese characters used by the Chinese collations
// of index keys. The tables are data; this is the one place they enter.
#pragma once

#include <cstdint>

namespace db {

constexpr int kHanziFirstLow = 0xB0;
constexpr int kHanziFirstHigh = 0xF7;
constexpr int kHanziSecondLow = 0xA1;
constexpr int kHanziSecondHigh = 0xFE;
constexpr int kHanziRowLength = kHanziSecondHigh - kHanziSecondLow + 1;           // 94
constexpr int kHanziRowCount = kHanziFirstHigh - kHanziFirstLow + 1;              // 72
constexpr int kHanziSortTableSize = kHanziRowLength * kHanziRowCount;             // 6768
constexpr int kHanziAlternateWords = 3;                                           // words per entry
constexpr uint16_t kHanziAlternateFlag = 0x8000;

struct HanziSortTables {
    // kHanziSortTableSize values at (first - 0xB0) x 94 + (second - 0xA1):
    // 0 keeps the character, bit 15 names an alternates entry, else a sort code.
    const uint16_t* sortTable;
    // alternateCount entries of kHanziAlternateWords words; the first word is used.
    const uint16_t* alternates;
    int alternateCount;
};

// The tables in use, or nullptr when this build has none (indexes with a
// Chinese collation are then refused at opening).
const HanziSortTables* CurrentHanziSortTables();

// Installs tables (nullptr = none) and returns the previous ones. The tables
// must outlive their use.
const HanziSortTables* InstallHanziSortTables(const HanziSortTables* tables);

// The byte remapping of the remapped Chinese collation for byte b in context c.
uint8_t RemapSortCode(uint8_t b, uint8_t c);

}  // namespace db
