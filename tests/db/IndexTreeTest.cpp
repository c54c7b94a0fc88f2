// The page cache and the B-tree operations of an index file.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "IndexFixture.h"
#include "ScratchDir.h"
#include "db/DbFile.h"
#include "db/IndexAccess.h"

namespace {

using testing_support::IndexEntry;
using testing_support::IndexPart;

// Runs inserts, deletes, updates and searches on a real index file and judges them mainly by what
// ends up on disk. The fixture writes an empty index, opens it and gives each call of its Insert
// or Delete a new IndexAccess, so no cached page carries over. Entries reads the file back by path
// and lets TreeChecker test the structure and list the entries. Other tests count file operations
// through the fault hook, patch page bytes to provoke refusals, or compare long runs with a model
// in memory.
constexpr int32_t kPageSize = 512;
constexpr int32_t kWideKey = 80;  // 6 entries per page, at least 3

db::IndexDescriptor Describe(const std::vector<uint8_t>& header) {
    db::IndexDescriptor d = {};
    d.collation = static_cast<db::KeyCollation>(db::GetHeaderInt(header.data(), db::kIxCollation));
    d.keyFlags = db::GetHeaderInt(header.data(), db::kIxKeyFlags);
    d.pageSize = db::GetHeaderInt(header.data(), db::kIxPageSize);
    d.keyLength = db::GetHeaderInt(header.data(), db::kIxKeyLength);
    d.maxEntries = db::MaxEntriesPerPage(d.pageSize, d.keyLength);
    d.minEntries = d.maxEntries / 2;
    d.partCount = db::GetHeaderInt(header.data(), db::kIxPartCount);
    for (int k = 0; k < d.partCount; ++k) d.partType[k] = db::GetHeaderInt(header.data(), db::kIxPartTypes + 4 * k);
    return d;
}

class IndexTreeTest : public ::testing::Test {
protected:
    // Replaces the file and index_ together, since Key and the checks rely on the descriptor
    // matching what is on disk. The close comes first because SetUp has already opened the same
    // path when a test calls Make again.
    void Make(std::vector<IndexPart> parts, int32_t flags = 0) {
        file_.Close();
        header_ = testing_support::IndexHeaderImage(kPageSize, parts, 0, flags);
        index_ = Describe(header_);
        path_ = dir_.File("t.ENX");
        testing_support::WriteWholeFile(path_, testing_support::FreshIndexImage(header_, kPageSize));
        // DenyNone lets a test read the file by path, or open it a second time, while this handle
        // stays open.
        ASSERT_EQ(file_.Open(path_, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
    }
    void SetUp() override { Make({{"name", -kWideKey}}); }
    // Also runs when an ASSERT leaves a test early. The hooks capture local counters of the test
    // by reference, so one left in place would write to variables that are gone.
    void TearDown() override { db::SetFileFaultHook({}); }

    // Keys have a fixed width: shorter text is padded with NUL bytes and longer text is cut at
    // keyLength, which follows the last Make.
    std::string Key(const std::string& text) const {
        std::string k(index_.keyLength, '\0');
        std::memcpy(k.data(), text.data(), std::min(text.size(), k.size()));
        return k;
    }
    // The pointer is good only while the string lives. A temporary, as in U(Key(text)), lasts
    // until the whole call expression ends.
    static const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

    // Returns 0 on success, and also when the same key and record number are already stored.
    int32_t Insert(const std::string& text, int32_t r) {
        db::IndexAccess access(index_, file_);
        return access.Insert(U(Key(text)), r);
    }
    int32_t Delete(const std::string& text, int32_t r) {
        db::IndexAccess access(index_, file_);
        return access.Delete(U(Key(text)), r);
    }
    // An empty text from Check means the tree is sound. A problem is reported with EXPECT because
    // ASSERT needs a function returning void.
    std::vector<IndexEntry> Entries() {
        std::vector<uint8_t> image = testing_support::ReadWholeFile(path_);
        std::vector<IndexEntry> entries;
        std::string problem = testing_support::TreeChecker(index_, image).Check(entries);
        EXPECT_EQ(problem, "");
        return entries;
    }
    // Page 0 is the header, so tree pages count from 1.
    std::vector<uint8_t> Page(int32_t n) {
        std::vector<uint8_t> image = testing_support::ReadWholeFile(path_);
        return std::vector<uint8_t>(image.begin() + n * kPageSize, image.begin() + (n + 1) * kPageSize);
    }
    int32_t HeaderField(int32_t offset) { return db::GetHeaderInt(testing_support::ReadWholeFile(path_).data(), offset); }
    static int16_t CountOf(const std::vector<uint8_t>& page) { int16_t c; std::memcpy(&c, page.data() + 2, 2); return c; }

    testing_support::ScratchDir dir_;
    std::string path_;
    std::vector<uint8_t> header_;
    db::IndexDescriptor index_ = {};
    db::EncryptedFile file_{0};
};

TEST_F(IndexTreeTest, OneMoreThanAPageSplitsTheRootLeaf) {
    ASSERT_EQ(index_.maxEntries, 6);
    // Six entries fill the leaf, so the seventh splits it three to four into pages 1 and 2 and
    // adds a root as page 3. With the header that makes four pages.
    for (int k = 0; k < 7; ++k) ASSERT_EQ(Insert("key" + std::to_string(k), k), 0);
    EXPECT_EQ(HeaderField(db::kIxPageCount), 4);
    int32_t root = HeaderField(db::kIxRoot);
    EXPECT_EQ(root, 3);
    std::vector<uint8_t> rootPage = Page(root);
    EXPECT_EQ(rootPage[0], 1);
    EXPECT_EQ(CountOf(rootPage), 1);
    // The first key of an internal page starts at byte 8, after the child number at byte 4. The
    // separator is a copy of the last key in the left leaf, so key2 is in page 1 as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rootPage.data() + 8)), "key2");
    EXPECT_EQ(CountOf(Page(1)), 3);
    EXPECT_EQ(CountOf(Page(2)), 4);
    EXPECT_EQ(Entries().size(), 7u);
}

TEST_F(IndexTreeTest, EqualKeysKeepRecordOrderAndAPairIsStoredOnce) {
    for (int32_t r : {7, 3, 5}) ASSERT_EQ(Insert("same", r), 0);
    ASSERT_EQ(Insert("same", 5), 0);
    std::vector<IndexEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].second, 3);
    EXPECT_EQ(entries[1].second, 5);
    EXPECT_EQ(entries[2].second, 7);
    // The same across leaves: many equal keys, inserted in falling order.
    for (int32_t r = 40; r > 8; --r) ASSERT_EQ(Insert("same", r), 0);
    entries = Entries();
    // Records 40 down to 9 are 32 entries, and 3, 5 and 7 make 35, too many for one page. The
    // strict < below also rules out a pair stored twice.
    ASSERT_EQ(entries.size(), 35u);
    for (size_t k = 1; k < entries.size(); ++k) EXPECT_LT(entries[k - 1].second, entries[k].second);
}

TEST_F(IndexTreeTest, SearchAndNextWalkTheIndexInOrder) {
    // 7 and 40 share no factor, so (k * 7) % 40 takes each value from 0 to 39 once and the keys
    // k100 to k139 go in shuffled.
    for (int k = 0; k < 40; ++k) ASSERT_EQ(Insert("k" + std::to_string(100 + (k * 7) % 40), k), 0);
    db::IndexAccess access(index_, file_);
    // Search and Next run between Begin and End on one access object, because Next continues from
    // where the last Search stopped.
    ASSERT_EQ(access.Begin(), 0);
    int32_t found = 0;
    ASSERT_EQ(access.Search(U(Key("k120")), &found), 0);
    EXPECT_GE(found, 0);
    int steps = 0;
    int32_t code = 0;
    while ((code = access.Next()) == 0) ++steps;
    EXPECT_EQ(code, -57);
    EXPECT_EQ(steps, 19);  // k121 to k139
    ASSERT_EQ(access.Search(U(Key("k1200")), &found), 0);
    // A missing key is no error: Search returns 0 and sets found to -1, so a caller has to look at
    // both.
    EXPECT_EQ(found, -1);
    EXPECT_EQ(access.End(), 0);
}

TEST_F(IndexTreeTest, DeletingTheOnlyEntryOfTheLastLeafShrinksTheFile) {
    for (int k = 0; k < 7; ++k) ASSERT_EQ(Insert("key" + std::to_string(k), k), 0);
    // Leaves: page 1 key0..key2, page 2 key3..key6.
    for (int k = 3; k < 6; ++k) ASSERT_EQ(Delete("key" + std::to_string(k), k), 0);
    // Page 2 holds just key6 now, below the minimum of 3, yet the page count has not dropped. The
    // page is given up once it is empty.
    EXPECT_EQ(HeaderField(db::kIxPageCount), 4);
    ASSERT_EQ(Delete("key6", 6), 0);
    // Page 2 freed; the root lost its only key, so page 1 is the root again.
    EXPECT_EQ(HeaderField(db::kIxRoot), 1);
    EXPECT_EQ(HeaderField(db::kIxFreeCount), 0);
    // Pages 2 and 3 lay at the end of the file, so they are cut off instead of joining the free
    // list. The header and page 1 remain.
    EXPECT_EQ(HeaderField(db::kIxPageCount), 2);
    EXPECT_EQ(testing_support::ReadWholeFile(path_).size(), 2u * kPageSize);
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(IndexTreeTest, DeletingALeafsLastEntryTightensTheSeparator) {
    for (int k = 0; k < 7; ++k) ASSERT_EQ(Insert("key" + std::to_string(k), k), 0);
    // key2 is the last key of page 1 and also the separator in the root, so the root has to take
    // over the new last key, key1.
    ASSERT_EQ(Delete("key2", 2), 0);
    std::vector<uint8_t> root = Page(HeaderField(db::kIxRoot));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root.data() + 8)), "key1");
    EXPECT_EQ(Entries().size(), 6u);
}

TEST_F(IndexTreeTest, MissingEntriesAreReported) {
    EXPECT_EQ(Delete("none", 1), -58);
    ASSERT_EQ(Insert("a", 4), 0);
    // An entry is matched by key and record number together. Records 3 and 5 lie on either side of
    // the stored 4, so a delete that looked at the key alone would remove the wrong entry.
    EXPECT_EQ(Delete("a", 3), -58);
    EXPECT_EQ(Delete("a", 5), -58);
    EXPECT_EQ(Delete("b", 4), -58);
    EXPECT_EQ(Delete("a", 4), 0);
    EXPECT_EQ(Entries().size(), 0u);
}

TEST_F(IndexTreeTest, UpdateMovesAnEntryAndSkipsKeysThatNormaliseAlike) {
    Make({{"name", -8}}, db::FlagBits(db::KeyFlags::IgnoreAsciiCase));
    ASSERT_EQ(Insert("Abc", 1), 0);
    std::vector<uint8_t> before = testing_support::ReadWholeFile(path_);
    int writes = 0, locks = 0;
    db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
        writes += op == db::FileOperation::Write;
        locks += op == db::FileOperation::Lock;
        return 0;
    });
    db::IndexAccess access(index_, file_);
    // Both keys normalise to ABC, so the update ends before it locks or writes anything. The hook
    // returns 0, which lets operations go ahead, as the second update shows.
    EXPECT_EQ(access.Update(U(Key("Abc")), U(Key("ABC")), 1), 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(locks, 0);
    EXPECT_EQ(testing_support::ReadWholeFile(path_), before);
    EXPECT_EQ(access.Update(U(Key("Abc")), U(Key("xyz")), 1), 0);
    db::SetFileFaultHook({});
    std::vector<IndexEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first.substr(0, 3), "XYZ");
}

TEST_F(IndexTreeTest, EachDirtyPageIsWrittenOnceAndTheHeaderOnlyWhenChanged) {
    for (int k = 0; k < 6; ++k) ASSERT_EQ(Insert("key" + std::to_string(k), k), 0);
    struct Case { const char* key; int32_t record; bool headerChanges; size_t pagesWritten; };
    // The second case needs the first. The six keys above fill the root leaf, key6 splits it, and
    // key05 sorts between key0 and key1 into the left leaf, which then has three entries.
    const Case cases[] = {
        {"key6", 6, true, 3},    // splits the root leaf: both leaves and the new root, new page count
        {"key05", 9, false, 1},  // lands in a leaf with room
    };
    for (const Case& c : cases) {
        std::map<int64_t, int> writes;
        db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t offset, int64_t) -> DWORD {
            if (op == db::FileOperation::Write) ++writes[offset];
            return 0;
        });
        ASSERT_EQ(Insert(c.key, c.record), 0);
        db::SetFileFaultHook({});
        EXPECT_EQ(writes.count(0) == 1, c.headerChanges) << c.key;
        size_t pages = 0;
        for (const auto& [offset, times] : writes) {
            EXPECT_EQ(times, 1) << c.key << " offset " << offset;
            pages += offset != 0;
        }
        EXPECT_EQ(pages, c.pagesWritten) << c.key;
    }
    Entries();
}

TEST_F(IndexTreeTest, TheCacheWritesBackWhatItDropsAndEverythingElseAtTheEnd) {
    db::SetHeaderInt(header_.data(), db::kIxPageCount, 31);
    std::vector<uint8_t> image = testing_support::FreshIndexImage(header_, kPageSize);
    image.resize(31 * kPageSize);
    testing_support::WriteWholeFile(path_, image);
    std::map<int64_t, int> writes;
    db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t offset, int64_t) -> DWORD {
        if (op == db::FileOperation::Write) ++writes[offset];
        return 0;
    });
    {
        db::IndexAccess access(index_, file_);
        ASSERT_EQ(access.Begin(), 0);
        // Each page is filled with its own number, so a page lost from the cache or written to the
        // wrong place shows up when the file is read back.
        for (int32_t n = 1; n <= 30; ++n) {
            db::IndexPage page(kPageSize, static_cast<uint8_t>(n));
            ASSERT_EQ(access.WritePage(n, page), 0);
        }
        db::IndexPage back;
        ASSERT_EQ(access.ReadPage(2, back), 0);  // dropped from the cache, read from the file
        EXPECT_EQ(back[100], 2);
        EXPECT_EQ(access.End(), 0);
    }
    db::SetFileFaultHook({});
    // Thirty offsets, each written once: End does not repeat a page already written when it was
    // dropped, and reading page 2 back does not mark it as changed.
    EXPECT_EQ(writes.size(), 30u);
    for (const auto& [offset, times] : writes) EXPECT_EQ(times, 1) << offset;
    std::vector<uint8_t> after = testing_support::ReadWholeFile(path_);
    for (int32_t n = 1; n <= 30; ++n) EXPECT_EQ(after[n * kPageSize + 7], n);
}

TEST_F(IndexTreeTest, PagesThatContradictTheTreeAreRefused) {
    for (int k = 0; k < 7; ++k) ASSERT_EQ(Insert("key" + std::to_string(k), k), 0);
    const std::vector<uint8_t> good = testing_support::ReadWholeFile(path_);
    struct Case { const char* what; int32_t page; int32_t offset; std::vector<uint8_t> bytes; };
    // In a page, byte 0 is the kind, byte 2 the count and byte 4 the first child of an internal
    // page. The seven inserts left key0 to key2 in page 1, key3 to key6 in page 2 and the root in
    // page 3, so child 9 is outside the four pages.
    const Case cases[] = {
        {"leaf count above the maximum", 1, 2, {7, 0}},
        {"negative count", 1, 2, {0xFF, 0xFF}},
        {"child outside the file", 3, 4, {9, 0, 0, 0}},
        {"child 0", 3, 4, {0, 0, 0, 0}},
        {"a loop back to the root", 3, 4, {3, 0, 0, 0}},
        {"a free page in the tree", 2, 0, {2, 0}},
        {"internal page without keys", 3, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.page * kPageSize + c.offset, c.bytes.data(), c.bytes.size());
        file_.Close();
        testing_support::WriteWholeFile(path_, bad);
        ASSERT_EQ(file_.Open(path_, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
        // The insert goes down the left side and the delete down the right, so at least one of
        // them meets the damaged page.
        int32_t insert = Insert("key0", 20), erase = Delete("key5", 5);
        EXPECT_EQ(insert == -31 || erase == -31, true) << c.what << ": " << insert << ", " << erase;
        file_.Close();
        testing_support::WriteWholeFile(path_, good);
        ASSERT_EQ(file_.Open(path_, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
    }
}

TEST_F(IndexTreeTest, RandomInsertsAndDeletesMatchAModel) {
    std::mt19937 random(20261221);
    // The pairs sort by key, then record number, which is the order the index keeps, so both lists
    // can be compared directly. A pair drawn again leaves the model unchanged, as it must the
    // index.
    std::multiset<IndexEntry> model;
    auto keyFor = [&](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "r%04d", n);
        return Key(text);
    };
    const int kSteps = 3000;
    for (int step = 0; step < kSteps; ++step) {
        // Grow for the first half, then shrink towards empty.
        bool grow = step < kSteps / 2 ? random() % 100 < 70 : random() % 100 < 25;
        if (grow || model.empty()) {
            std::string key = keyFor(static_cast<int>(random() % 300));
            int32_t r = static_cast<int32_t>(random() % 20);
            db::IndexAccess access(index_, file_);
            ASSERT_EQ(access.Insert(U(key), r), 0) << "step " << step;
            if (model.count({key, r}) == 0) model.insert({key, r});
        } else if (random() % 10 == 0) {
            // Inserted keys stay below r0300, so r1000 to r1009 are never present.
            std::string key = keyFor(1000 + static_cast<int>(random() % 10));
            db::IndexAccess access(index_, file_);
            ASSERT_EQ(access.Delete(U(key), 1), -58) << "step " << step;
        } else {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            db::IndexAccess access(index_, file_);
            ASSERT_EQ(access.Delete(U(it->first), it->second), 0) << "step " << step;
            model.erase(it);
        }
        std::vector<uint8_t> image = testing_support::ReadWholeFile(path_);
        std::vector<IndexEntry> entries;
        std::string problem = testing_support::TreeChecker(index_, image).Check(entries);
        ASSERT_EQ(problem, "") << "step " << step;
        ASSERT_EQ(entries, std::vector<IndexEntry>(model.begin(), model.end())) << "step " << step;
    }
}

TEST_F(IndexTreeTest, OrderedDeletionsMergeAndBorrowAtEveryLevel) {
    // Deleting from one end empties pages next to full siblings, which then
    // lend keys; deleting from the other end does the same the other way.
    for (bool ascending : {true, false}) {
        Make({{"name", -kWideKey}});
        std::mt19937 random(ascending ? 7 : 11);
        std::vector<IndexEntry> model;
        for (int k = 0; k < 900; ++k) {
            char text[16];
            // The random numbers can repeat, but the record number k keeps the pairs distinct.
            std::snprintf(text, sizeof text, "s%05d", static_cast<int>(random() % 100000));
            std::string key = Key(text);
            db::IndexAccess access(index_, file_);
            ASSERT_EQ(access.Insert(U(key), k), 0);
            model.emplace_back(key, k);
        }
        std::sort(model.begin(), model.end());
        if (!ascending) std::reverse(model.begin(), model.end());
        for (size_t k = 0; k < model.size(); ++k) {
            db::IndexAccess access(index_, file_);
            ASSERT_EQ(access.Delete(U(model[k].first), model[k].second), 0) << k;
            // The tree is checked after deletions 0, 7, 14 and so on, and after the last one, when
            // no entries may be left.
            if (k % 7 != 0 && k + 1 != model.size()) continue;
            std::vector<uint8_t> image = testing_support::ReadWholeFile(path_);
            std::vector<IndexEntry> entries;
            ASSERT_EQ(testing_support::TreeChecker(index_, image).Check(entries), "") << k;
            ASSERT_EQ(entries.size(), model.size() - k - 1) << k;
        }
        // Only the root, an empty leaf, is left in use.
        EXPECT_EQ(HeaderField(db::kIxFreeCount), HeaderField(db::kIxPageCount) - 2);
    }
}

TEST_F(IndexTreeTest, AnOperationNeedsTheWholeFileLock) {
    ASSERT_EQ(Insert("a", 1), 0);
    db::EncryptedFile other(0);
    ASSERT_EQ(other.Open(path_, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
    // Byte 600 lies in page 1. Windows ties a byte-range lock to the handle, so this second handle
    // conflicts with file_ even within one process, and one locked byte is enough to refuse the
    // whole-file lock.
    ASSERT_EQ(other.Lock(600, 1), db::FileCause::None);
    EXPECT_EQ(Insert("b", 2), -13);
    EXPECT_EQ(Delete("a", 1), -13);
    ASSERT_EQ(other.Unlock(600, 1), db::FileCause::None);
    EXPECT_EQ(Insert("b", 2), 0);
    EXPECT_EQ(Entries().size(), 2u);
}

}  // namespace
