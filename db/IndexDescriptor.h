// What an open index file is built from: its key layout and the database
// fields behind each key part.
#pragma once

#include <cstdint>

namespace db {

constexpr int kMaxIndexParts = 8;

// How text parts of keys are ordered (the header's collation).
enum class KeyCollation : int32_t {
    Bytes = 0,               // keys compared as built
    HanziTable = 1,          // Chinese characters replaced by sort codes
    HanziTableRemapped = 2,  // the same with the sort codes' bytes remapped
};

// Bits of the header's key flags.
enum class KeyFlags : int32_t {
    IgnoreAsciiCase = 1,
    IgnoreSpaces = 2,
};

constexpr int32_t FlagBits(KeyFlags flag) { return static_cast<int32_t>(flag); }
constexpr int32_t operator|(KeyFlags a, KeyFlags b) { return FlagBits(a) | FlagBits(b); }

struct IndexDescriptor {
    KeyCollation collation;
    int32_t keyFlags;  // KeyFlags bits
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
