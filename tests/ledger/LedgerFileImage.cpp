/*
 * Builds and reads ledger file images as byte strings, so tests can write expected files and check
 * real ones without the database code. EmptyLedgerImage lays out the header and field descriptors,
 * and LedgerImageWith starts from that, appends fixed-size records and then patches the header
 * counters. StoredEntries goes the other way and cuts the records back into entries. Builder and
 * reader share the same offset constants, so a layout change must be made there once.
 */
#include "LedgerFileImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ledger_test {
namespace {

constexpr int kHeaderSize = 112;
constexpr int kDescriptorSize = 72;
// The sizes must add up to kLedgerDataStart: 112 header bytes, 4 for the field count and 4 * 72
// for the descriptors make 404.
constexpr int kFieldCount = 4;
constexpr int kTimeOffset = 4;
constexpr int kCategoryOffset = 12;
constexpr int kAmountOffset = 62;
constexpr int kRemarkOffset = 66;
constexpr int kCategoryWidth = 50;
// The remark is the last field, so its end is the record size: 66 + 200 = 266.
constexpr int kRemarkWidth = 200;

// Field names as GBK bytes: time, category, amount, remark.
const char* const kIncomeNames[kFieldCount] = {
    "\xCA\xD5\xC8\xEB\xCA\xB1\xBC\xE4", "\xCA\xD5\xC8\xEB\xB7\xBD\xCA\xBD",
    "\xCA\xD5\xC8\xEB\xBD\xF0\xB6\xEE", "\xCA\xD5\xC8\xEB\xB1\xB8\xD7\xA2"};
const char* const kExpenseNames[kFieldCount] = {
    "\xD6\xA7\xB3\xF6\xCA\xB1\xBC\xE4", "\xD6\xA7\xB3\xF6\xB7\xBD\xCA\xBD",
    "\xD6\xA7\xB3\xF6\xBD\xF0\xB6\xEE", "\xD6\xA7\xB3\xF6\xB1\xB8\xD7\xA2"};

// Copies bytes instead of casting a pointer because fields are packed: the amount sits at record
// offset 62, which is not a multiple of 4.
void Put32(std::string& image, size_t offset, int32_t value) {
    std::memcpy(&image[offset], &value, sizeof value);
}

int32_t Get32(const std::string& image, size_t offset) {
    int32_t value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

// Text that fills its whole field has no terminating zero, so the width is the limit then.
std::string TextAt(const std::string& image, size_t offset, size_t width) {
    std::string text = image.substr(offset, width);
    size_t end = text.find('\0');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

std::string EmptyLedgerImage(ImageKind kind) {
    std::string image(kLedgerDataStart, '\0');
    std::memcpy(&image[0], "WEDB", 4);
    Put32(image, 4, 0x10000);
    Put32(image, 16, 0);                  // record count
    Put32(image, 20, 1);                  // next record id
    Put32(image, 24, kLedgerRecordSize);  // record size
    Put32(image, kHeaderSize, kFieldCount);
    const char* const* names = kind == ImageKind::Income ? kIncomeNames : kExpenseNames;
    // These three arrays and the name tables are parallel: index i is the same field in each, in
    // the order time, category, amount, remark. Only the two text fields carry a width.
    const int32_t types[kFieldCount] = {8, 10, 3, 10};
    const int32_t offsets[kFieldCount] = {kTimeOffset, kCategoryOffset, kAmountOffset, kRemarkOffset};
    const int32_t widths[kFieldCount] = {0, kCategoryWidth, 0, kRemarkWidth};
    for (int i = 0; i < kFieldCount; ++i) {
        // The 4 skips the field count. Descriptor 1, the category, starts at 112 + 4 + 72 = 188,
        // and the last one ends at 404.
        size_t at = kHeaderSize + 4 + i * kDescriptorSize;
        std::memcpy(&image[at], names[i], std::strlen(names[i]));
        Put32(image, at + 20, types[i]);
        Put32(image, at + 24, offsets[i]);
        Put32(image, at + 28, widths[i]);
    }
    return image;
}

std::vector<StoredEntry> StoredEntries(const std::string& image) {
    std::vector<StoredEntry> entries;
    // The record count comes from the image's length, not from the header. A 936-byte image gives
    // records at 404 and 670; a partial record at the end is ignored, and an image shorter than
    // 404 bytes gives none.
    for (size_t at = kLedgerDataStart; at + kLedgerRecordSize <= image.size(); at += kLedgerRecordSize) {
        StoredEntry entry;
        entry.recordId = Get32(image, at);
        std::memcpy(&entry.time, image.data() + at + kTimeOffset, sizeof entry.time);
        entry.category = TextAt(image, at + kCategoryOffset, kCategoryWidth);
        entry.amount = Get32(image, at + kAmountOffset);
        entry.remark = TextAt(image, at + kRemarkOffset, kRemarkWidth);
        entries.push_back(entry);
    }
    return entries;
}

std::string LedgerImageWith(ImageKind kind, const std::vector<StoredEntry>& entries) {
    std::string image = EmptyLedgerImage(kind);
    for (const StoredEntry& entry : entries) {
        std::string record(kLedgerRecordSize, '\0');
        Put32(record, 0, entry.recordId);
        std::memcpy(&record[kTimeOffset], &entry.time, sizeof entry.time);
        std::memcpy(&record[kCategoryOffset], entry.category.data(), entry.category.size());
        Put32(record, kAmountOffset, entry.amount);
        std::memcpy(&record[kRemarkOffset], entry.remark.data(), entry.remark.size());
        image += record;
    }
    int32_t nextId = 1;
    // Negative ids count by magnitude, so ids 3 and -5 give a next id of 6. Without entries it
    // stays 1, as in an empty image.
    for (const StoredEntry& entry : entries) nextId = std::max(nextId, std::abs(entry.recordId) + 1);
    Put32(image, 16, static_cast<int32_t>(entries.size()));
    Put32(image, 20, nextId);
    return image;
}

}  // namespace ledger_test
