// The exact bytes of a freshly created, empty ledger file, built by hand
// from the record file layout, a builder of files with records, and a reader of the records of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ledger_test {

constexpr int kLedgerDataStart = 404;
constexpr int kLedgerRecordSize = 266;
constexpr int kCreationTimeOffset = 8;
constexpr int kCreationTimeSize = 8;

enum class ImageKind { Income, Expense };

// The 404 bytes of an empty ledger file of the kind, with a creation time
// of 0.0 (tests compare everything but those 8 bytes).
std::string EmptyLedgerImage(ImageKind kind);

// One record as stored.
struct StoredEntry {
    int32_t recordId;
    double time;
    std::string category;
    int32_t amount;
    std::string remark;
};

// The records of a ledger file image (after its 404 header bytes).
std::vector<StoredEntry> StoredEntries(const std::string& image);

// A ledger file image holding the given records.
std::string LedgerImageWith(ImageKind kind, const std::vector<StoredEntry>& entries);

}  // namespace ledger_test
