// Normalised index keys and the comparison of keys per part type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "db/HanziSortTables.h"
#include "db/IndexKeys.h"

namespace {

// Checks how raw key bytes are normalised and how keys are ordered afterwards. A test builds a
// descriptor, with OnePart or field by field, pads its texts to raw keys with Text, runs them
// through Normalised and compares the results as bytes or with CompareKeys. A negative part type
// is text of that many bytes, a positive one a fixed-size value. The Chinese sort tables are
// installed outside the descriptor, so the test that sets its own puts the previous ones back.
db::IndexDescriptor OnePart(int32_t partType, db::KeyCollation collation = db::KeyCollation::Bytes, int32_t flags = 0) {
    db::IndexDescriptor d = {};
    d.collation = collation;
    d.keyFlags = flags;
    d.pageSize = 512;
    d.keyLength = db::PartSize(partType);
    d.maxEntries = db::MaxEntriesPerPage(d.pageSize, d.keyLength);
    d.minEntries = d.maxEntries / 2;
    d.partCount = 1;
    d.partType[0] = partType;
    return d;
}

// Pads with zero bytes up to the width and cuts longer text, so "abX" at width 2 gives 'a', 'b'
// and no NUL. strlen stops at the first NUL, which is why a case with bytes after a NUL spells out
// its vector.
std::vector<uint8_t> Text(const char* bytes, size_t width) {
    std::vector<uint8_t> v(width, 0);
    std::memcpy(v.data(), bytes, std::min(width, std::strlen(bytes)));
    return v;
}

std::vector<uint8_t> Normalised(const db::IndexDescriptor& d, const std::vector<uint8_t>& raw) {
    // Starting from 0xEE makes a byte that NormaliseKey leaves unwritten differ from the expected
    // zero fill.
    std::vector<uint8_t> out(raw.size(), 0xEE);
    db::NormaliseKey(d, raw.data(), out.data());
    return out;
}

TEST(IndexKeys, NormalisationCases) {
    const int32_t width = 8;
    struct Case { int32_t flags; const char* a; const char* b; bool same; };
    // 0xE1 and 0xC1 differ by 0x20, just as 'a' and 'A' do, so folding case without regard to
    // two-byte characters would make that pair equal. Some literals are split because a following
    // a, A or b would be read as one more digit of the hex escape.
    const Case cases[] = {
        {0, "ab", "AB", false},
        {db::FlagBits(db::KeyFlags::IgnoreAsciiCase), "ab", "AB", true},
        {db::FlagBits(db::KeyFlags::IgnoreAsciiCase), "Abc", "ABC", true},
        {db::FlagBits(db::KeyFlags::IgnoreSpaces), "a b", "ab", true},
        {db::FlagBits(db::KeyFlags::IgnoreSpaces), "a\xA1\xA1" "b", "ab", true},            // full-width blank
        {db::FlagBits(db::KeyFlags::IgnoreSpaces), "a b", "AB", false},
        {db::KeyFlags::IgnoreSpaces | db::KeyFlags::IgnoreAsciiCase, " a\xA1\xA1 b", "AB", true},
        {db::FlagBits(db::KeyFlags::IgnoreAsciiCase), "\xB0\xA1" "a", "\xB0\xA1" "A", true},  // a Chinese character kept
        {db::FlagBits(db::KeyFlags::IgnoreAsciiCase), "\xB0\xE1", "\xB0\xC1", false},         // trail bytes untouched
        {db::FlagBits(db::KeyFlags::IgnoreSpaces), "\xA1\xA2", "\xA1\xA2", true},
        {db::FlagBits(db::KeyFlags::IgnoreSpaces), "\xA1\xA2", "", false},                    // not a blank
    };
    for (const Case& c : cases) {
        db::IndexDescriptor d = OnePart(-width, db::KeyCollation::Bytes, c.flags);
        auto a = Normalised(d, Text(c.a, width)), b = Normalised(d, Text(c.b, width));
        EXPECT_EQ(a == b, c.same) << c.a << " / " << c.b;
        EXPECT_EQ(db::CompareKeys(d, a.data(), b.data()) == 0, c.same) << c.a << " / " << c.b;
    }
}

TEST(IndexKeys, NormalisedTextIsZeroFilledAndStopsAtTheWidth) {
    db::IndexDescriptor d = OnePart(-4, db::KeyCollation::Bytes, db::KeyFlags::IgnoreSpaces | db::KeyFlags::IgnoreAsciiCase);
    // Dropping the blank moves 'B' up to the second byte, and the two bytes left over must be
    // zero.
    EXPECT_EQ(Normalised(d, Text("a b", 4)), (std::vector<uint8_t>{'A', 'B', 0, 0}));
    // A lone first byte at the end of the part is copied; nothing reads past the width.
    std::vector<uint8_t> raw = {'x', 'y', 'z', 0xB0};
    EXPECT_EQ(Normalised(d, raw), (std::vector<uint8_t>{'X', 'Y', 'Z', 0xB0}));
    // Without flags or collation the key is the raw bytes, case kept.
    db::IndexDescriptor plain = OnePart(-4);
    EXPECT_FALSE(db::KeysNeedNormalising(plain));
    EXPECT_EQ(Normalised(plain, Text("ab c", 4)), Text("ab c", 4));
    // Flags without a text part change nothing.
    EXPECT_FALSE(db::KeysNeedNormalising(OnePart(3, db::KeyCollation::Bytes, db::FlagBits(db::KeyFlags::IgnoreAsciiCase))));
}

TEST(IndexKeys, NonTextPartsAreCopiedInAMixedKey) {
    db::IndexDescriptor d = {};
    d.keyFlags = db::FlagBits(db::KeyFlags::IgnoreAsciiCase);
    d.partCount = 2;
    d.partType[0] = 3;
    d.partType[1] = -3;
    d.keyLength = 7;
    // The first four bytes are the integer of type 3. They look like lower-case letters, so
    // folding that ignored the part border at offset 4 would change them.
    std::vector<uint8_t> raw = {'a', 'b', 'c', 'd', 'x', 'y', 0};
    EXPECT_EQ(Normalised(d, raw), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'X', 'Y', 0}));
}

TEST(IndexKeys, ChineseCollationUsesTheInstalledTables) {
    static uint16_t table[db::kHanziSortTableSize];
    // Index 1 in table[3] picks the second group of three, whose first code gives 0x0005 + 0xB0B0
    // = 0xB0B5, stored low byte first as B5 B0.
    static const uint16_t alternates[] = {0x001C, 0x2117, 0, 0x0005, 0x0602, 0};
    table[0] = 0x0021;                     // first character of row 0xB0
    table[1] = 0x0021;                     // second character: same code
    table[2] = 0x001B;
    table[3] = db::kHanziAlternateFlag | 1;
    table[4] = 0x0F0F;                     // remaps in a context of 15
    const db::HanziSortTables tables = {table, alternates, 2};
    const db::HanziSortTables* previous = db::InstallHanziSortTables(&tables);

    db::IndexDescriptor d = OnePart(-4, db::KeyCollation::HanziTable);
    auto first = Normalised(d, Text("\xB0\xA1", 4)), second = Normalised(d, Text("\xB0\xA2", 4));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, (std::vector<uint8_t>{0xD1, 0xB0, 0, 0}));                 // 0x0021 + 0xB0B0
    // 0x001B + 0xB0B0 = 0xB0CB is stored as CB B0, which is below D1 B0.
    EXPECT_LT(db::CompareKeys(d, Normalised(d, Text("\xB0\xA3", 4)).data(), first.data()), 0);
    EXPECT_EQ(Normalised(d, Text("\xB0\xA4", 4)), (std::vector<uint8_t>{0xB5, 0xB0, 0, 0}));  // alternate
    EXPECT_EQ(Normalised(d, Text("\xB0\xA6", 4)), Text("\xB0\xA6", 4));          // value 0 keeps it

    db::IndexDescriptor r = OnePart(-4, db::KeyCollation::HanziTableRemapped);
    // 0x0021: low 33 stays, high 0 stays.
    EXPECT_EQ(Normalised(r, Text("\xB0\xA1", 4)), (std::vector<uint8_t>{0xD1, 0xB0, 0, 0}));
    // 0x0F0F: low 15 stays 15; high 15 in context 15 stays 15.
    EXPECT_EQ(Normalised(r, Text("\xB0\xA5", 4)), (std::vector<uint8_t>{0xBF, 0xBF, 0, 0}));
    // tables is a local object, so its address must not stay installed after the test. The checks
    // above are EXPECT, not ASSERT, so a failed one cannot skip this line.
    db::InstallHanziSortTables(previous);
}

TEST(IndexKeys, RemapSortCodeTable) {
    struct Case { uint8_t b, c, expected; };
    // The result depends on both arguments: 1 becomes 19 with 0 but stays 1 with 15, and 50
    // becomes 39 with 15 but stays 50 with 0.
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 19}, {2, 0, 20}, {3, 0, 21}, {11, 0, 10}, {47, 0, 48}, {49, 0, 39}, {31, 0, 25},
        {50, 15, 39}, {55, 16, 54}, {44, 17, 42}, {26, 22, 42}, {26, 0, 26}, {55, 10, 54}, {55, 0, 55},
        {1, 15, 1}, {50, 0, 50}, {7, 7, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(db::RemapSortCode(c.b, c.c), c.expected) << int(c.b) << "," << int(c.c);
}

TEST(IndexKeys, ComparisonPerType) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    struct Case { int32_t type; std::vector<uint8_t> a, b; int sign; };
    // For type 8 the whole part is the day and the fraction, without its sign, the time of day. So
    // -1.25 lies at -1 + 0.25 = -0.75 and comes before -1.5 at -0.5, while -0.5 and 0.5 are both
    // noon of day 0. NaN sorts below the numbers and equal to itself.
    const Case cases[] = {
        {1, {0x80}, {0x7F}, 1},
        {2, dbtest::BytesOf<int16_t>(-1), dbtest::BytesOf<int16_t>(1), -1},
        {3, dbtest::BytesOf<int32_t>(-5), dbtest::BytesOf<int32_t>(3), -1},
        {3, dbtest::BytesOf<int32_t>(256), dbtest::BytesOf<int32_t>(1), 1},       // not byte order
        {4, dbtest::BytesOf<int64_t>(-1), dbtest::BytesOf<int64_t>(0), -1},
        {5, dbtest::BytesOf<float>(nanf), dbtest::BytesOf<float>(-1e30f), -1},
        {5, dbtest::BytesOf<float>(nanf), dbtest::BytesOf<float>(nanf), 0},
        {6, dbtest::BytesOf<double>(-0.5), dbtest::BytesOf<double>(0.25), -1},
        {6, dbtest::BytesOf<double>(1.0), dbtest::BytesOf<double>(nan), 1},
        {7, {2}, {1}, 0},
        {7, {0}, {9}, -1},
        {8, dbtest::BytesOf<double>(-1.25), dbtest::BytesOf<double>(-1.5), -1},   // 06:00 before 12:00 on the same day
        {8, dbtest::BytesOf<double>(-1.0), dbtest::BytesOf<double>(-1.25), -1},
        {8, dbtest::BytesOf<double>(-2.5), dbtest::BytesOf<double>(-1.0), -1},
        {8, dbtest::BytesOf<double>(-0.5), dbtest::BytesOf<double>(0.5), 0},      // the same moment
        {8, dbtest::BytesOf<double>(nan), dbtest::BytesOf<double>(-657434.0), -1},
        {9, dbtest::BytesOf<uint32_t>(0x80000000u), dbtest::BytesOf<uint32_t>(1), 1},
        {-4, Text("ab", 4), Text("abc", 4), -1},
        {-4, Text("ab", 4), Text("AB", 4), 1},
        {-4, Text("\xB0\xA1", 4), Text("z", 4), 1},             // by byte values
        {-2, Text("abX", 2), Text("abY", 2), 0},                // only the width counts
        {-4, {'a', 0, 'x', 0}, {'a', 0, 'y', 0}, 0},            // up to the NUL
    };
    for (const Case& c : cases) {
        db::IndexDescriptor d = OnePart(c.type);
        if (c.type < 0) d.keyLength = static_cast<int32_t>(c.a.size());
        int order = db::CompareKeys(d, c.a.data(), c.b.data());
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << "type " << c.type;
        // The swapped call catches an order that contradicts itself, as plain < would with NaN,
        // where neither side is smaller.
        int back = db::CompareKeys(d, c.b.data(), c.a.data());
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << "type " << c.type;
    }
}

TEST(IndexKeys, FirstUnequalPartDecides) {
    db::IndexDescriptor d = {};
    d.partCount = 2;
    d.partType[0] = 2;
    d.partType[1] = -2;
    d.keyLength = 4;
    // Read low byte first, the leading parts are 1, 2 and 1. So a sorts before b although its text
    // is higher, and the text decides between a and c.
    const uint8_t a[] = {1, 0, 'z', 'z'}, b[] = {2, 0, 'a', 'a'}, c[] = {1, 0, 'a', 'a'};
    EXPECT_LT(db::CompareKeys(d, a, b), 0);
    EXPECT_GT(db::CompareKeys(d, a, c), 0);
}

// The figures fit (page size - 8) / (key length + 4) rounded down: 504 / 84 = 6, 504 / 8 = 63 and
// 4088 / 5 = 817.
TEST(IndexKeys, PageCapacity) {
    EXPECT_EQ(db::MaxEntriesPerPage(512, 80), 6);
    EXPECT_EQ(db::MaxEntriesPerPage(512, 80) / 2, 3);
    EXPECT_EQ(db::MaxEntriesPerPage(512, 4), 63);
    EXPECT_EQ(db::MaxEntriesPerPage(4096, 1), 817);
}

}  // namespace
