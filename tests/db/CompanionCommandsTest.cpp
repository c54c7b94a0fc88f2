// Block files, index files and protected files through the database commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "IndexFixture.h"
#include "ScratchDir.h"
#include "db/BlockCipher.h"
#include "db/Database.h"
#include "db/DatabaseRegistry.h"
#include "db/IndexSet.h"
#include "db/PasswordDigest.h"
#include "db/PasswordPromptDialog.h"
#include "db/RecordDatabase.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Copies the bytes because offset need not be aligned for an int. The caller makes sure that
// offset + 4 lies within the vector.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Base of the fixtures below. The registry of open databases and the hooks outlive a single test,
// so they are reset between tests; a database left open by a failed test would otherwise still be
// the current one in the next.
class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override { CloseAll(); }
    void TearDown() override {
        CloseAll();
        db::SetPasswordPromptHook(nullptr);
        db::SetFileFaultHook({});
    }
    // Each test opens one database at a time.
    static void CloseAll() {
        while (db::DatabaseRegistry::Instance().Current() != nullptr) db::CloseDatabase();
        ASSERT_EQ(db::DatabaseRegistry::Instance().Count(), 0u);
    }
    testing_support::ScratchDir dir_;
};

// ---- block file through the record commands ----

class MemoDatabaseTest : public CompanionTest {
protected:
    void SetUp() override {
        CompanionTest::SetUp();
        path_ = dir_.File("memo");
        // Of the field types, 3 is an integer, 12 a memo and 11 a byte set.
        ASSERT_TRUE(db::CreateDatabase(path_, {{"id", 3, 0}, {"note", 12, 0}, {"blob", 11, 0}}));
        ASSERT_TRUE(db::OpenDatabase(path_));
    }
    std::vector<uint8_t> Aux() { return ReadWholeFile(path_ + ".EDT"); }
    std::string path_;
};

// The integers at offsets 16, 20 and 24 of the block file are its block count, free count and
// free-list head. 1000 bytes need two blocks plus the header, so the count is 3; shrinking to 10
// bytes gives one back and leaves 2 * 512 = 1024 bytes.
TEST_F(MemoDatabaseTest, MemoValuesLiveInChainsThatShrinkAndGrow) {
    ASSERT_TRUE(db::AppendBlankRecord());
    EXPECT_EQ(db::ReadField("note").AsBytes(), "");
    const std::string text(1000, 'm');
    ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text(text)));
    EXPECT_EQ(db::ReadField("note").AsBytes(), text);
    EXPECT_EQ(IntAt(Aux(), 16), 3);
    ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text("0123456789")));
    EXPECT_EQ(db::ReadField("note").AsBytes(), "0123456789");
    std::vector<uint8_t> aux = Aux();
    EXPECT_EQ(aux.size(), 1024u);
    EXPECT_EQ(IntAt(aux, 16), 2);
    EXPECT_EQ(IntAt(aux, 20), 0);
    // The length is given because the value contains zero bytes, which would end a plain C string.
    const std::string bytes("\0\1\2\0\3", 5);
    ASSERT_TRUE(db::WriteField("blob", db::FieldValue::ByteSet(bytes)));
    EXPECT_EQ(db::ReadField("blob").AsBytes(), bytes);
    ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text("")));
    EXPECT_EQ(db::ReadField("note").AsBytes(), "");
}

// 700 bytes take two blocks, so the records own blocks 1-2, 3-4 and 5-6, and the count is 7.
// Packing away the last record trims blocks 5 and 6. Packing away the first leaves 1 and 2 as a
// free list headed by 1, because 3 and 4 are still in use.
TEST_F(MemoDatabaseTest, PackingADeletedMemoRecordFreesItsChain) {
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(db::AppendBlankRecord());
        ASSERT_TRUE(db::WriteField("id", db::FieldValue::Int(k)));
        ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text(std::string(700, static_cast<char>('a' + k)))));
    }
    EXPECT_EQ(IntAt(Aux(), 16), 7);
    db::GoToFirstRecord();
    ASSERT_TRUE(db::SkipRecords(2));
    // Without a condition this deletes just the current record, here the third.
    ASSERT_TRUE(db::DeleteRecords());
    ASSERT_TRUE(db::PackDatabase());
    std::vector<uint8_t> aux = Aux();
    EXPECT_EQ(IntAt(aux, 16), 5);         // the last record's blocks were at the end
    EXPECT_EQ(aux.size(), 5u * 512);
    db::GoToFirstRecord();
    ASSERT_TRUE(db::DeleteRecords());
    ASSERT_TRUE(db::PackDatabase());
    aux = Aux();
    EXPECT_EQ(IntAt(aux, 20), 2);         // mid-file blocks go on the free list
    EXPECT_EQ(IntAt(aux, 24), 1);
    EXPECT_EQ(db::GetRecordCount(), 1);
    EXPECT_EQ(db::ReadField("note").AsBytes(), std::string(700, 'b'));
}

// The damage is in the links of block 1, not in the header, so opening still succeeds and the
// error comes when the memo is read.
TEST_F(MemoDatabaseTest, ADamagedChainReadsAsEmptyWithTheAccessCode) {
    ASSERT_TRUE(db::AppendBlankRecord());
    ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text(std::string(900, 'x'))));
    db::CloseDatabase();
    std::vector<uint8_t> aux = Aux();
    int32_t used = 777;
    // Block 1 starts at 512 and its used count is 8 bytes in; 777 is more than the 500 a block can
    // hold.
    std::memcpy(aux.data() + 512 + 8, &used, 4);
    WriteWholeFile(path_ + ".EDT", aux);
    ASSERT_TRUE(db::OpenDatabase(path_));
    EXPECT_EQ(db::ReadField("note").AsBytes(), "");
    EXPECT_EQ(db::LastDatabaseError(), -59);
}

// A new block file is just the 512-byte header with count 1. Claiming 3 blocks makes it too short:
// a read-only open fails with -37, while a read/write one corrects the count and succeeds.
TEST_F(MemoDatabaseTest, OpeningChecksTheBlockFile) {
    db::CloseDatabase();
    const std::vector<uint8_t> sound = Aux();
    std::vector<uint8_t> longer = sound;
    int32_t claimed = 3;
    std::memcpy(longer.data() + 16, &claimed, 4);
    std::vector<uint8_t> otherVersion = sound;
    // Byte 6 is the third byte of the little-endian version at offset 4, so 0x10000 becomes
    // 0x20000.
    otherVersion[6] = 2;
    struct Case { const char* what; std::vector<uint8_t> image; bool readOnly; int32_t code; };
    const Case cases[] = {
        {"missing", {}, false, -35},
        {"not a block file", std::vector<uint8_t>(512, 'x'), false, -35},
        {"another version", otherVersion, false, -36},
        {"shorter than its blocks, read-only", longer, true, -37},
        {"shorter than its blocks, read/write", longer, false, 0},
    };
    for (const Case& c : cases) {
        // An empty image stands for a file that is not there.
        if (c.image.empty())
            DeleteFileA((path_ + ".EDT").c_str());
        else
            WriteWholeFile(path_ + ".EDT", c.image);
        db::OpenOptions options;
        options.readOnly = c.readOnly;
        EXPECT_EQ(db::OpenDatabase(path_, options), c.code == 0) << c.what;
        EXPECT_EQ(db::LastDatabaseError(), c.code) << c.what;
        db::CloseDatabase();
    }
    // Holds as long as the read/write case comes last, since it looks at the file that case left
    // behind.
    EXPECT_EQ(IntAt(Aux(), 16), 1);  // the read/write opener lowered the count
}

// ---- index files through the record commands ----

constexpr int32_t kNameWidth = 20;

// A database with an index on name and amount, and a check that compares the index file with the
// records. The key is the 20 name bytes followed by the 4 amount bytes, 24 in all.
class IndexedDatabaseTest : public CompanionTest {
protected:
    void SetUp() override {
        CompanionTest::SetUp();
        path_ = dir_.File("people.EDB");
        ASSERT_TRUE(db::CreateDatabase(path_, {{"name", 10, kNameWidth}, {"amount", 3, 0}, {"memo", 12, 0}}));
        // A negative part type is a text part of that width, so -20 is 20 characters; 3 is the
        // integer type.
        header_ = testing_support::IndexHeaderImage(512, {{"name", -kNameWidth}, {"amount", 3}});
        WriteWholeFile(dir_.File("byname.ENX"), testing_support::FreshIndexImage(header_, 512));
    }
    bool Open() {
        db::OpenOptions options;
        options.indexNames = {"byname"};
        return db::OpenDatabase(path_, options);
    }
    // Describes the index built in SetUp for CompareKeys and the tree checker, and has to change
    // along with it. Members not set here stay 0, so part 0 refers to field 0, name.
    db::IndexDescriptor Descriptor() const {
        db::IndexDescriptor d = {};
        d.pageSize = 512;
        d.keyLength = kNameWidth + 4;
        d.maxEntries = db::MaxEntriesPerPage(512, d.keyLength);
        d.minEntries = d.maxEntries / 2;
        d.partCount = 2;
        d.partType[0] = -kNameWidth;
        d.partType[1] = 3;
        d.partField[1] = 1;
        return d;
    }
    // The index's entries must be exactly one per record, with its current key.
    void ExpectIndexMatchesRecords() {
        // Reads the files from disk instead of going through the record commands, so the result
        // does not depend on the code that wrote them. The record count is at offset 16 and the
        // record size at 24.
        std::vector<uint8_t> main = ReadWholeFile(path_);
        const int32_t count = IntAt(main, 16), recordSize = IntAt(main, 24);
        // The records follow a 116-byte header and one 72-byte descriptor for each of the three
        // fields: 116 + 216 = 332.
        const size_t dataStart = 116 + 72 * 3;
        std::vector<testing_support::IndexEntry> expected;
        for (int32_t r = 0; r < count; ++r) {
            const char* record = reinterpret_cast<const char*>(main.data() + dataStart + static_cast<size_t>(r) * recordSize);
            // name and amount are the first two fields and lie next to each other 4 bytes into the
            // record, so one copy of 24 bytes gives the key. Reordering the fields in SetUp would
            // break this.
            expected.emplace_back(std::string(record + 4, kNameWidth + 4), r);
        }
        db::IndexDescriptor d = Descriptor();
        std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            int order = db::CompareKeys(d, reinterpret_cast<const uint8_t*>(a.first.data()),
                                        reinterpret_cast<const uint8_t*>(b.first.data()));
            // Records with equal keys must stand in the index by record number.
            return order != 0 ? order < 0 : a.second < b.second;
        });
        std::vector<uint8_t> image = ReadWholeFile(dir_.File("byname.ENX"));
        std::vector<testing_support::IndexEntry> entries;
        // The checker returns an empty string for a sound tree and collects its entries, which
        // must then match in content, order and number.
        ASSERT_EQ(testing_support::TreeChecker(d, image).Check(entries), "");
        ASSERT_EQ(entries, expected);
    }
    std::string path_;
    std::vector<uint8_t> header_;
};

// The fixed seed gives the same sequence on every run. Names come from 13 values and amounts from
// 7, so keys are likely to repeat. Each append adds an entry for the blank record, which has to
// follow the two writes after it; memo writes must leave the index alone.
TEST_F(IndexedDatabaseTest, AppendWriteDeleteAndPackKeepTheIndexInStep) {
    ASSERT_TRUE(Open());
    std::mt19937 random(5);
    for (int k = 0; k < 40; ++k) {
        ASSERT_TRUE(db::AppendBlankRecord());
        ASSERT_TRUE(db::WriteField("amount", db::FieldValue::Int(static_cast<int32_t>(random() % 7))));
        ASSERT_TRUE(db::WriteField("name", db::FieldValue::Text("n" + std::to_string(random() % 13))));
        if (k % 5 == 0) ASSERT_TRUE(db::WriteField("memo", db::FieldValue::Text("not indexed")));
    }
    ExpectIndexMatchesRecords();
    // Rewriting a record's key field moves its entry; the same value changes nothing.
    db::GoToFirstRecord();
    ASSERT_TRUE(db::SkipRecords(4));
    ASSERT_TRUE(db::WriteField("name", db::FieldValue::Text("zz")));
    ASSERT_TRUE(db::WriteField("name", db::FieldValue::Text("zz")));
    ExpectIndexMatchesRecords();
    // Deleted records keep their entries until packing rebuilds the index.
    ASSERT_TRUE(db::DeleteRecords([] { return db::ReadField("amount").AsInteger() == 3; }));
    ExpectIndexMatchesRecords();
    // Packing closes the gaps, so the records that stay can get new numbers and the index entries
    // have to carry those.
    ASSERT_TRUE(db::PackDatabase());
    ExpectIndexMatchesRecords();
    EXPECT_LT(db::GetRecordCount(), 40);
    db::CloseDatabase();
    // A second opening sees the same index.
    ASSERT_TRUE(Open());
    ASSERT_TRUE(db::AppendBlankRecord());
    ExpectIndexMatchesRecords();
}

// Thirty keys of 24 bytes are 720 bytes, more than one 512-byte page, so the tree first has to
// grow. With no record left, the index is cut to its header page and one root page of zeros. Both
// lock counters must then be back at 0.
TEST_F(IndexedDatabaseTest, PackingAwayEveryRecordLeavesATwoPageIndexAndNoLock) {
    ASSERT_TRUE(Open());
    for (int k = 0; k < 30; ++k) ASSERT_TRUE(db::AppendBlankRecord());
    EXPECT_GT(ReadWholeFile(dir_.File("byname.ENX")).size(), 2u * 512);
    ASSERT_TRUE(db::DeleteRecords([] { return true; }));
    ASSERT_TRUE(db::PackDatabase());
    std::vector<uint8_t> index = ReadWholeFile(dir_.File("byname.ENX"));
    ASSERT_EQ(index.size(), 2u * 512);
    EXPECT_EQ(IntAt(index, db::kIxPageCount), 2);
    EXPECT_EQ(IntAt(index, db::kIxRoot), 1);
    EXPECT_TRUE(std::all_of(index.begin() + 512, index.end(), [](uint8_t b) { return b == 0; }));
    db::RecordDatabase* current = db::DatabaseRegistry::Instance().Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->ExclusiveDepth(), 0);
    EXPECT_EQ(current->HeldLockCount(), 0u);
}

// Calls RebuildIndex directly, with a database and an index opened without the command functions,
// to take it through the case of no records.
TEST_F(IndexedDatabaseTest, RebuildOfAnEmptyDatabaseReleasesTheExclusiveLock) {
    db::RecordDatabase database;
    db::OpenRequest request;
    request.path = path_;
    ASSERT_EQ(database.Open(request), 0);
    std::vector<db::FieldDescriptor> fields;
    for (int32_t f = 0; f < database.FieldCount(); ++f) fields.push_back(database.Descriptor(f));
    db::OpenIndex index;
    ASSERT_EQ(db::OpenIndexFile("byname", database.FullPath(), db::FileAccess::ReadWrite, db::ShareMode::DenyNone,
                                0x10000, fields, {}, index), 0);
    std::vector<uint8_t> grown = ReadWholeFile(dir_.File("byname.ENX"));
    // Three zero pages are added and counted in the header, so a rebuild that reset the root but
    // did not cut the file would leave 5 pages instead of 2.
    grown.resize(5 * 512, 0);
    db::SetHeaderInt(grown.data(), db::kIxPageCount, 5);
    // The file is closed while the grown image is written, then opened again through the same
    // object, which RebuildIndex goes on using.
    index.file->Close();
    WriteWholeFile(dir_.File("byname.ENX"), grown);
    ASSERT_EQ(index.file->Open(dir_.File("byname.ENX"), db::FileAccess::ReadWrite, db::ShareMode::DenyNone),
              db::FileCause::None);
    EXPECT_EQ(db::RebuildIndex(database, fields, index), 0);
    EXPECT_EQ(database.ExclusiveDepth(), 0);
    EXPECT_EQ(ReadWholeFile(dir_.File("byname.ENX")).size(), 2u * 512);
    // A failed index lock is reported and leaves no exclusive lock either.
    index.file->Close();
    // The file is closed, so its lock cannot be taken and -28 comes back.
    EXPECT_EQ(db::RebuildIndex(database, fields, index), -28);
    EXPECT_EQ(database.ExclusiveDepth(), 0);
}

// Each case writes bytes at an offset of a sound two-page index and opens the database with it; no
// bytes means no change. With two pages, 2 is the first value out of range for the free count,
// free head and root.
TEST_F(IndexedDatabaseTest, OpeningChecksTheIndexFile) {
    struct Case { const char* what; int32_t offset; std::vector<uint8_t> bytes; int32_t code; };
    auto i32 = [](int32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    // The second part's type is 4 bytes after the first and its name 17 bytes after. NAME there
    // matches the field whatever its case, but an integer part does not fit a text field, hence
    // -54. The parts add up to 20 + 4 = 24, so key length 23 is refused.
    const Case cases[] = {
        {"sound", 0, {}, 0},
        {"magic", 0, {'W', 'E', 'N', 'Y'}, -31},
        {"page count 1", db::kIxPageCount, i32(1), -31},
        {"free count = page count", db::kIxFreeCount, i32(2), -31},
        {"free head = page count", db::kIxFreeHead, i32(2), -31},
        {"root 0", db::kIxRoot, i32(0), -31},
        {"root = page count", db::kIxRoot, i32(2), -31},
        {"page size 256", db::kIxPageSize, i32(256), -31},
        {"more entries per page than a count holds", db::kIxPageSize, i32(32768 * 28 + 8), -31},
        {"key length 0", db::kIxKeyLength, i32(0), -31},
        {"key length 81", db::kIxKeyLength, i32(81), -31},
        {"part count 0", db::kIxPartCount, i32(0), -31},
        {"part count 9", db::kIxPartCount, i32(9), -31},
        {"file shorter than its pages", db::kIxPageCount, i32(3), -49},
        {"version", db::kIxVersion, i32(0x10001), -32},
        {"part type 10", db::kIxPartTypes + 4, i32(10), -31},
        {"part type 12", db::kIxPartTypes + 4, i32(12), -31},
        {"empty part name", db::kIxPartNames + 17, {0}, -31},
        {"no such field", db::kIxPartNames + 17, {'c', 'o', 's', 't', 0}, -43},
        {"a Memo field", db::kIxPartNames + 17, {'m', 'e', 'm', 'o', 0, 0}, -54},
        {"text part on an int field", db::kIxPartTypes + 4, i32(-4), -54},
        {"another type", db::kIxPartTypes + 4, i32(4), -54},
        {"width 10 for width 20", db::kIxPartTypes, i32(-10), -53},
        {"the same field twice", db::kIxPartNames + 17, {'N', 'A', 'M', 'E', 0, 0, 0}, -54},
        {"key length not the sum", db::kIxKeyLength, i32(23), -31},
        {"collation 1 without sort tables", db::kIxCollation, i32(1), -31},
        {"unknown collation", db::kIxCollation, i32(3), -31},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = testing_support::FreshIndexImage(header_, 512);
        std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + c.offset);
        WriteWholeFile(dir_.File("byname.ENX"), image);
        EXPECT_EQ(Open(), c.code == 0) << c.what;
        EXPECT_EQ(db::LastDatabaseError(), c.code) << c.what;
        db::CloseDatabase();
    }
    // The same field in two parts of matching type.
    std::vector<uint8_t> twice = testing_support::IndexHeaderImage(512, {{"amount", 3}, {"AMOUNT", 3}});
    WriteWholeFile(dir_.File("byname.ENX"), testing_support::FreshIndexImage(twice, 512));
    EXPECT_FALSE(Open());
    EXPECT_EQ(db::LastDatabaseError(), -31);

    WriteWholeFile(dir_.File("byname.ENX"), testing_support::FreshIndexImage(header_, 512));
    db::OpenOptions options;
    // Both names lead to one file, since Windows normally ignores case in file names, and listing
    // it twice is refused.
    options.indexNames = {"byname", dir_.File("BYNAME.enx")};
    EXPECT_FALSE(db::OpenDatabase(path_, options));
    EXPECT_EQ(db::LastDatabaseError(), -33);
    options.indexNames = {"missing"};
    EXPECT_FALSE(db::OpenDatabase(path_, options));
    EXPECT_EQ(db::LastDatabaseError(), -30);
    // Eleven names are too many. They are all the same name, yet the code is -34 and not -33, so
    // the number is checked before duplicates.
    options.indexNames.assign(11, "byname");
    EXPECT_FALSE(db::OpenDatabase(path_, options));
    EXPECT_EQ(db::LastDatabaseError(), -34);
}

// ---- protected files ----

// Turns a plain database (and its block file) into a protected one.
void Protect(const std::string& path, const std::string& password, bool upperDigest) {
    db::BlockCipher cipher;
    // The 4 leaves the first four bytes of each file plain, so its magic can be read without the
    // password.
    ASSERT_TRUE(cipher.SetPassword(password.data(), password.size(), 4));
    std::vector<uint8_t> main = ReadWholeFile(path);
    std::memcpy(main.data(), "WCDB", 4);
    std::string digest = cipher.Digest();
    if (upperDigest) std::transform(digest.begin(), digest.end(), digest.begin(), ::toupper);
    // The digest goes in before the file is enciphered, so on disk it is enciphered too. Swapping
    // the two steps would leave it readable.
    std::memcpy(main.data() + 28, digest.data(), 32);
    cipher.Apply(0, main.data(), main.size());
    WriteWholeFile(path, main);
    // The path must end in a three-letter extension, which is replaced: safe.EDB gives safe.EDT.
    std::string auxPath = path.substr(0, path.size() - 3) + "EDT";
    std::vector<uint8_t> aux = ReadWholeFile(auxPath);
    if (aux.empty()) return;
    // The keystream goes by the offset within a file, so the block file starts again at 0.
    cipher.Apply(0, aux.data(), aux.size());
    WriteWholeFile(auxPath, aux);
}

// Answers are given in order, and the message line of each prompt is kept, so the number of lines
// is the number of prompts.
struct PromptScript {
    std::vector<const char*> answers;  // nullptr = Cancel
    std::vector<std::string> messageLines;
    size_t next = 0;
};
// ScriptedPrompt is handed nothing but the dialog and finds its script here. It must point to a
// live script while that hook can be called.
PromptScript* g_script = nullptr;

// The message is recorded before anything else, so a cancelled prompt counts as well. Returning
// false is Cancel, also when the answers have run out.
bool ScriptedPrompt(db::PasswordPromptDialog& dialog) {
    g_script->messageLines.push_back(dialog.MessageLine());
    if (g_script->next >= g_script->answers.size()) return false;
    const char* answer = g_script->answers[g_script->next++];
    if (answer == nullptr) return false;
    dialog.SetPassword(answer, std::strlen(answer));
    return true;
}

// Makes a plain database of three records with amounts 100 to 102 and notes of 600 to 602 letters
// p, q and r. It is closed again so that Protect can rewrite the files.
class ProtectedDatabaseTest : public CompanionTest {
protected:
    void SetUp() override {
        CompanionTest::SetUp();
        path_ = dir_.File("safe.EDB");
        ASSERT_TRUE(db::CreateDatabase(path_, {{"amount", 3, 0}, {"note", 12, 0}}));
        ASSERT_TRUE(db::OpenDatabase(path_));
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(db::AppendBlankRecord());
            ASSERT_TRUE(db::WriteField("amount", db::FieldValue::Int(100 + k)));
            ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text(std::string(600 + k, static_cast<char>('p' + k)))));
        }
        db::CloseDatabase();
    }
    bool OpenWith(const std::string& password) {
        db::OpenOptions options;
        options.password = password;
        return db::OpenDatabase(path_, options);
    }
    std::string path_;
};

TEST_F(ProtectedDatabaseTest, OpensOnlyWithTheRightPassword) {
    struct Case { const char* what; bool upper; const char* password; bool opens; };
    const Case cases[] = {
        {"right", false, "s3cret", true},
        {"right, upper-case digest", true, "s3cret", true},
        {"wrong", false, "secret", false},
        {"empty", false, "", false},
    };
    const std::vector<uint8_t> plain = ReadWholeFile(path_), plainAux = ReadWholeFile(dir_.File("safe.EDT"));
    for (const Case& c : cases) {
        // The plain files are put back first: enciphering is XOR, so running Protect with the same
        // password on protected files would make their contents plain again.
        WriteWholeFile(path_, plain);
        WriteWholeFile(dir_.File("safe.EDT"), plainAux);
        Protect(path_, "s3cret", c.upper);
        // Fails the test if called: only the password "?" may lead to a prompt.
        db::SetPasswordPromptHook([](db::PasswordPromptDialog&) -> bool {
            ADD_FAILURE() << "no prompt without \"?\"";
            return false;
        });
        EXPECT_EQ(OpenWith(c.password), c.opens) << c.what;
        EXPECT_EQ(db::LastDatabaseError(), c.opens ? 0 : -78) << c.what;
        if (!c.opens) continue;
        EXPECT_EQ(db::GetRecordCount(), 3) << c.what;
        db::GoToFirstRecord();
        ASSERT_TRUE(db::SkipRecords(1));
        EXPECT_EQ(db::ReadField("amount").AsInteger(), 101) << c.what;
        EXPECT_EQ(db::ReadField("note").AsBytes(), std::string(601, 'q')) << c.what;
        db::CloseDatabase();
    }
    // A plain file refuses a password.
    WriteWholeFile(path_, plain);
    WriteWholeFile(dir_.File("safe.EDT"), plainAux);
    EXPECT_FALSE(OpenWith("s3cret"));
    EXPECT_EQ(db::LastDatabaseError(), -78);
}

TEST_F(ProtectedDatabaseTest, WritesAreEncipheredAndReadBack) {
    Protect(path_, "pw", false);
    ASSERT_TRUE(OpenWith("pw"));
    ASSERT_TRUE(db::AppendBlankRecord());
    // This number is stored as the bytes AAAA in either byte order, so it can be searched for in
    // the file just like the text.
    ASSERT_TRUE(db::WriteField("amount", db::FieldValue::Int(0x41414141)));
    ASSERT_TRUE(db::WriteField("note", db::FieldValue::Text("BBBBBBBBBBBBBBBB")));
    db::CloseDatabase();
    std::vector<uint8_t> main = ReadWholeFile(path_), aux = ReadWholeFile(dir_.File("safe.EDT"));
    EXPECT_EQ(std::string(main.begin(), main.begin() + 4), "WCDB");
    EXPECT_EQ(std::string(aux.begin(), aux.begin() + 4), "WEDT");
    // The - 1 leaves out the literal's closing zero, which need not follow the value in the file.
    EXPECT_EQ(std::search(main.begin(), main.end(), std::begin("AAAA"), std::end("AAAA") - 1), main.end());
    EXPECT_EQ(std::search(aux.begin(), aux.end(), std::begin("BBBBBBBB"), std::end("BBBBBBBB") - 1), aux.end());
    ASSERT_TRUE(OpenWith("pw"));
    // Opening starts at the first record, so 3 steps reach the fourth, added above.
    ASSERT_TRUE(db::SkipRecords(3));
    EXPECT_EQ(db::ReadField("amount").AsInteger(), 0x41414141);
    EXPECT_EQ(db::ReadField("note").AsBytes(), "BBBBBBBBBBBBBBBB");
}

TEST_F(ProtectedDatabaseTest, ThePromptAllowsThreeTries) {
    Protect(path_, "right", false);
    const std::string twoLeft =
        "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA3\xAC\xC4\xFA\xBB\xB9\xD3\xD0\x20\x32\x20\xB4\xCE\xD6\xD8\xD0\xC2\xCA\xE4"
        "\xC8\xEB\xB5\xC4\xBB\xFA\xBB\xE1\xA1\xA3";
    std::string oneLeft = twoLeft;
    // The two messages differ only in byte 17, the digit for the tries that remain.
    oneLeft[17] = '1';
    // prompts is how often the dialog must appear. After three wrong answers the open fails, so
    // the fourth answer, though right, is never used. The first prompt has an empty message line,
    // the second says 2 tries are left and the third 1.
    struct Case { const char* what; std::vector<const char*> answers; bool opens; size_t prompts; };
    const Case cases[] = {
        {"wrong, wrong, right", {"no", "nope", "right"}, true, 3},
        {"right at once", {"right"}, true, 1},
        {"cancel", {nullptr}, false, 1},
        {"wrong then cancel", {"x", nullptr}, false, 2},
        {"three wrong", {"a", "b", "c", "right"}, false, 3},
        {"empty answers count as tries", {"", "", "right"}, true, 3},
    };
    db::SetPasswordPromptHook(ScriptedPrompt);
    for (const Case& c : cases) {
        PromptScript script{c.answers};
        g_script = &script;
        EXPECT_EQ(OpenWith("?"), c.opens) << c.what;
        EXPECT_EQ(db::LastDatabaseError(), c.opens ? 0 : -78) << c.what;
        ASSERT_EQ(script.messageLines.size(), c.prompts) << c.what;
        EXPECT_EQ(script.messageLines[0], "") << c.what;
        if (c.prompts > 1) EXPECT_EQ(script.messageLines[1], twoLeft) << c.what;
        if (c.prompts > 2) EXPECT_EQ(script.messageLines[2], oneLeft) << c.what;
        if (c.opens) {
            // The prompted password keys the block file too.
            EXPECT_EQ(db::ReadField("note").AsBytes(), std::string(600, 'p')) << c.what;
            db::CloseDatabase();
        }
        // script ends with this pass of the loop, so the pointer to it must not stay behind.
        g_script = nullptr;
    }
    // "?" on a plain file opens it without asking.
    db::CloseDatabase();
    PromptScript none;
    g_script = &none;
    std::string plainPath = dir_.File("plain");
    ASSERT_TRUE(db::CreateDatabase(plainPath, {{"a", 3, 0}}));
    db::OpenOptions options;
    options.password = "?";
    EXPECT_TRUE(db::OpenDatabase(plainPath, options));
    EXPECT_TRUE(none.messageLines.empty());
    g_script = nullptr;
}

}  // namespace
