/*
 * Turns raw record keys into the form an index stores and defines the order of such keys.
 * NormaliseKey walks the parts and rewrites only text, folding case, dropping blanks and replacing
 * Chinese characters by sort codes, while every part keeps its offset and size. CompareKeys walks
 * the same offsets and lets the first differing part decide. It does no folding itself, so both
 * keys must have gone through NormaliseKey when KeysNeedNormalising says so.
 */
#include "db/IndexKeys.h"

#include <cmath>
#include <cstring>

#include "db/HanziSortTables.h"
#include "db/RecordFormat.h"

namespace db {

namespace {

constexpr int32_t kPageHeaderBytes = 8;
constexpr int32_t kRecordNumberBytes = 4;
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kFullWidthBlank = 0xA1;
constexpr uint16_t kSortCodeBase = 0xB0B0;

template <typename T>
T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
int Order(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// NaN is the smallest floating value; two NaNs are equal.
int OrderFloating(double a, double b) {
    // Less-than is false whenever a NaN is involved, so Order alone would call NaN equal to every
    // number and the keys would have no consistent order.
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    return Order(a, b);
}

// Negative date-times count days backwards but the time of day forwards.
double ChronologicalDate(double v) { return v < 0 ? 2 * std::ceil(v) - v : v; }

int CompareText(const uint8_t* a, const uint8_t* b, int32_t width) {
    for (int32_t k = 0; k < width; ++k) {
        if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
        // A zero byte in both ends the text, so bytes left over behind it do not affect the order.
        if (a[k] == 0) return 0;
    }
    return 0;
}

int ComparePart(int32_t type, const uint8_t* a, const uint8_t* b) {
    if (type < 0) return CompareText(a, b, -type);
    switch (static_cast<FieldType>(type)) {
    case FieldType::Byte: return Order(a[0], b[0]);
    case FieldType::Short: return Order(Load<int16_t>(a), Load<int16_t>(b));
    case FieldType::Int: return Order(Load<int32_t>(a), Load<int32_t>(b));
    case FieldType::Int64: return Order(Load<int64_t>(a), Load<int64_t>(b));
    case FieldType::Float: return OrderFloating(Load<float>(a), Load<float>(b));
    case FieldType::Double: return OrderFloating(Load<double>(a), Load<double>(b));
    // Any non-zero byte counts as true, so 1 and 255 are equal keys.
    case FieldType::Bool: return Order(a[0] != 0, b[0] != 0);
    case FieldType::DateTime: {
        // ChronologicalDate maps -1.25 to 2 * -1 + 1.25 = -0.75 and -1.75 to -0.25, so the later
        // time of the same negative day sorts later.
        double x = Load<double>(a), y = Load<double>(b);
        return OrderFloating(std::isnan(x) ? x : ChronologicalDate(x), std::isnan(y) ? y : ChronologicalDate(y));
    }
    case FieldType::CodePointer: return Order(Load<uint32_t>(a), Load<uint32_t>(b));
    default: return 0;
    }
}

bool IsHanzi(uint8_t first, uint8_t second) {
    return first >= kHanziFirstLow && first <= kHanziFirstHigh && second >= kHanziSecondLow &&
           second <= kHanziSecondHigh;
}

// The two output bytes of a Chinese character under a Chinese collation,
// or false when the character is kept as it is.
bool HanziSortBytes(KeyCollation collation, const HanziSortTables& tables, uint8_t first, uint8_t second,
                    uint8_t out[2]) {
    // The caller must have passed the character through IsHanzi, or this index would leave the
    // table.
    uint16_t value = tables.sortTable[(first - kHanziFirstLow) * kHanziRowLength + (second - kHanziSecondLow)];
    if (value == 0) return false;
    if (value & kHanziAlternateFlag) {
        int entry = value & ~kHanziAlternateFlag;
        if (entry >= tables.alternateCount) return false;
        value = tables.alternates[entry * kHanziAlternateWords];
    }
    if (collation == KeyCollation::HanziTableRemapped) {
        // The low byte goes first because remapping the high byte takes the already remapped low
        // byte.
        uint8_t low = RemapSortCode(static_cast<uint8_t>(value), 0);
        uint8_t high = RemapSortCode(static_cast<uint8_t>(value >> 8), low);
        value = static_cast<uint16_t>(low | high << 8);
    }
    // Under HanziTable a table value of 0x0102 becomes 0xB1B2 and goes out low byte first, as B2
    // and then B1.
    uint16_t code = static_cast<uint16_t>(value + kSortCodeBase);
    out[0] = static_cast<uint8_t>(code);
    out[1] = static_cast<uint8_t>(code >> 8);
    return true;
}

void NormaliseText(const IndexDescriptor& index, const uint8_t* in, int32_t width, uint8_t* out) {
    // The output is at most as long as the input, so zeroing first ends a shortened text and makes
    // equal normalised texts equal in every byte. IndexAccess::Update compares normalised keys
    // with memcmp and needs that.
    std::memset(out, 0, width);
    const HanziSortTables* tables =
        index.collation == KeyCollation::HanziTable || index.collation == KeyCollation::HanziTableRemapped
            ? CurrentHanziSortTables()
            : nullptr;
    bool skipSpaces = (index.keyFlags & FlagBits(KeyFlags::IgnoreSpaces)) != 0;
    bool upper = (index.keyFlags & FlagBits(KeyFlags::IgnoreAsciiCase)) != 0;
    int32_t w = 0;
    for (int32_t r = 0; r < width && in[r] != 0;) {
        uint8_t c = in[r];
        // A high byte at the end of the part or before a zero is copied as a single byte. A pair
        // is consumed whole, so a second byte that falls between 'a' and 'z' is not changed to
        // upper case.
        bool pair = c >= 0x80 && r + 1 < width && in[r + 1] != 0;
        if (!pair) {
            if (!(skipSpaces && c == kBlank)) out[w++] = (upper && c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
            ++r;
            continue;
        }
        uint8_t d = in[r + 1];
        r += 2;
        if (skipSpaces && c == kFullWidthBlank && d == kFullWidthBlank) continue;
        uint8_t sorted[2];
        if (tables != nullptr && IsHanzi(c, d) && HanziSortBytes(index.collation, *tables, c, d, sorted)) {
            c = sorted[0];
            d = sorted[1];
        }
        out[w++] = c;
        out[w++] = d;
    }
}
}  // namespace

int32_t MaxEntriesPerPage(int32_t pageSize, int32_t keyLength) {
    // Each entry is a key with a 4-byte number: 512-byte pages with 20-byte keys hold (512 - 8) /
    // (20 + 4) = 21 entries.
    return (pageSize - kPageHeaderBytes) / (keyLength + kRecordNumberBytes);
}

int32_t PartSize(int32_t partType) {
    if (partType < 0) return -partType;
    if (partType == static_cast<int32_t>(FieldType::Text) || partType == static_cast<int32_t>(FieldType::ByteSet) ||
        partType == static_cast<int32_t>(FieldType::Memo)) {
        return 0;
    }
    return StoredSize(partType, 0);
}

bool KeysNeedNormalising(const IndexDescriptor& index) {
    if (index.collation == KeyCollation::Bytes && index.keyFlags == 0) return false;
    for (int k = 0; k < index.partCount; ++k)
        if (index.partType[k] < 0) return true;
    return false;
}

void NormaliseKey(const IndexDescriptor& index, const uint8_t* raw, uint8_t* out) {
    if (!KeysNeedNormalising(index)) {
        std::memcpy(out, raw, index.keyLength);
        return;
    }
    int32_t at = 0;
    for (int k = 0; k < index.partCount; ++k) {
        int32_t size = PartSize(index.partType[k]);
        if (index.partType[k] < 0)
            NormaliseText(index, raw + at, size, out + at);
        else
            std::memcpy(out + at, raw + at, size);
        at += size;
    }
}

int CompareKeys(const IndexDescriptor& index, const uint8_t* a, const uint8_t* b) {
    int32_t at = 0;
    for (int k = 0; k < index.partCount; ++k) {
        int order = ComparePart(index.partType[k], a + at, b + at);
        if (order != 0) return order;
        at += PartSize(index.partType[k]);
    }
    return 0;
}

}  // namespace db
