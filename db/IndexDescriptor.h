// What an open index file is built from: its key layout and the database
// fields behind each key part.
#pragma once

#include <cstdint>

namespace db {

constexpr int kMaxIndexParts = 8;

// Header key flags.
constexpr int32_t kKeyIgnoreAsciiCase = 1;
constexpr int32_t kKeyIgnoreSpaces = 2;

// Header collations.
constexpr int32_t kCollationBytes = 0;
constexpr int32_t kCollationHanziTable = 1;
constexpr int32_t kCollationHanziTableRemapped = 2;

struct IndexDescriptor {
    int32_t collation;
    int32_t keyFlags;
    int32_t pageSize;
    int32_t keyLength;
    int32_t maxEntries;
    int32_t minEntries;
    int32_t partCount;
    int32_t partField[kMaxIndexParts];  // 0-based field number in the database
    int32_t partType[kMaxIndexParts];   // field type code, or minus the width of a text part
};

// Entries of keyLength bytes that fit one page of pageSize bytes.
int32_t MaxEntriesPerPage(int32_t pageSize, int32_t keyLength);

// Bytes of one key part of the given part type (0 for a type without size).
int32_t PartSize(int32_t partType);

}  // namespace db
