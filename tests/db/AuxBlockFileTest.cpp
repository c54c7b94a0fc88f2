// Chains, the free list and trimming of the auxiliary block file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "db/AuxBlockFile.h"
#include "db/DbFile.h"
#include "db/RecordFormat.h"

namespace {

// Mirrors the first 32 bytes of block 0 without padding (4 + 4 + 8 + 4 * 4), so it is copied to
// and from the file as it stands. blockCount includes the header block, so an empty file has 1.
struct Header {
    char magic[4];
    int32_t version;
    double created;
    int32_t blockCount, freeCount, freeHead, zero;
};

// The 12 bytes at the front of every block after the header, which leave 500 of its 512 for the
// value. Block 0 is the header, so 0 can mean no neighbour. A free block has used 0.
struct Links {
    int32_t previous, next, used;
};

class AuxBlockFileTest : public ::testing::Test {
protected:
    // Lays down a header with count 1 and no free blocks, then opens the file. The rewrite test
    // calls this again after deleting the file, so it must work from nothing.
    void SetUp() override {
        path_ = dir_.File("t.EDT");
        std::vector<uint8_t> block0(512, 0);
        Header h = {{'W', 'E', 'D', 'T'}, 0x10000, 0.0, 1, 0, 0, 0};
        std::memcpy(block0.data(), &h, sizeof h);
        WriteRaw(0, block0.data(), block0.size());
        ASSERT_EQ(file_.Open(path_, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
    }
    // The fault hook is cleared even when a test stopped half-way; otherwise it would reach the
    // next test.
    void TearDown() override {
        db::SetFileFaultHook({});
        file_.Close();
    }

    // Writes through a handle of its own, which is how tests plant damage. It shares read and
    // write because file_ may have the file open; OPEN_ALWAYS creates the file the first time and
    // keeps its contents later.
    void WriteRaw(int64_t offset, const void* bytes, size_t n) {
        HANDLE h = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LONG high = static_cast<LONG>(offset >> 32);
        SetFilePointer(h, static_cast<LONG>(offset), &high, FILE_BEGIN);
        DWORD done = 0;
        WriteFile(h, bytes, static_cast<DWORD>(n), &done, nullptr);
        CloseHandle(h);
    }
    Header ReadHeader() {
        Header h = {};
        uint32_t got = 0;
        file_.Read(0, &h, sizeof h, &got);
        return h;
    }
    Links ReadLinks(int32_t block) {
        Links l = {};
        uint32_t got = 0;
        file_.Read(block * 512, &l, sizeof l, &got);
        return l;
    }
    void SetLinks(int32_t block, Links l) { WriteRaw(block * 512, &l, sizeof l); }
    int64_t FileSize() {
        int64_t size = 0;
        file_.Size(&size);
        return size;
    }
    // old is the first block of the chain being replaced, or 0 for none; the result is the first
    // block of the new chain. The -1 shows up a call that sets nothing.
    int32_t Write(const std::string& value, int32_t old) {
        int32_t first = -1;
        EXPECT_EQ(aux_.WriteChain(value.data(), static_cast<int32_t>(value.size()), old, &first), 0);
        return first;
    }
    std::string Read(int32_t first) {
        std::string value;
        EXPECT_EQ(aux_.ReadChain(first, value), 0);
        return value;
    }

    testing_support::ScratchDir dir_;
    std::string path_;
    db::EncryptedFile file_{0};
    db::AuxBlockFile aux_{&file_};
};

// The bytes repeat every 97, which does not divide 500, so neighbouring blocks differ: the second
// starts at step 500 % 97 = 15. A swapped or doubled block therefore fails the comparison.
std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t k = 0; k < n; ++k) s[k] = static_cast<char>(seed + k % 97);
    return s;
}

// 1000 bytes fill blocks 1 and 2, giving count 3 with the header. The 10-byte value stays in block
// 1, and block 2, being last in the file, is cut off instead of going on the free list: 2 * 512 =
// 1024 bytes remain.
TEST_F(AuxBlockFileTest, ALongValueThenAShortOneReusesTheFrontAndTrimsTheTail) {
    int32_t first = Write(Pattern(1000, 'a'), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(ReadHeader().blockCount, 3);
    EXPECT_EQ(ReadLinks(1).used, 500);
    EXPECT_EQ(ReadLinks(1).next, 2);
    EXPECT_EQ(ReadLinks(2).used, 500);
    EXPECT_EQ(ReadLinks(2).previous, 1);
    EXPECT_EQ(Read(first), Pattern(1000, 'a'));

    EXPECT_EQ(Write("0123456789", first), 1);
    Header h = ReadHeader();
    EXPECT_EQ(h.blockCount, 2);
    EXPECT_EQ(h.freeCount, 0);
    EXPECT_EQ(h.freeHead, 0);
    EXPECT_EQ(FileSize(), 1024);
    EXPECT_EQ(ReadLinks(1).used, 10);
    EXPECT_EQ(ReadLinks(1).next, 0);
    EXPECT_EQ(Read(1), "0123456789");
}

// After the first case, each one rewrites the chain left by the one before, so the counts also
// show that growth leaves no spare blocks behind. 501 bytes need a second block with 1 byte used.
TEST_F(AuxBlockFileTest, BlocksHoldFiveHundredBytes) {
    struct Case { size_t length; int32_t blocks; int32_t lastUsed; };
    const Case cases[] = {{1, 1, 1}, {500, 1, 500}, {501, 2, 1}, {1500, 3, 500}, {1501, 4, 1}};
    int32_t first = 0;
    for (const Case& c : cases) {
        first = Write(Pattern(c.length, 'k'), first);
        EXPECT_EQ(ReadHeader().blockCount, 1 + c.blocks) << c.length;
        // The chain runs through blocks 1, 2, 3 in order, so its last block has the number
        // c.blocks.
        EXPECT_EQ(ReadLinks(c.blocks).used, c.lastUsed) << c.length;
        EXPECT_EQ(Read(first), Pattern(c.length, 'k')) << c.length;
    }
}

// 1200 bytes take blocks 1 to 3. Emptying the value frees them all, and as they end the file, only
// the 512-byte header is left. First block 0 stands for the empty value when writing and when
// reading.
TEST_F(AuxBlockFileTest, AnEmptyValueFreesTheChainAndStoresZero) {
    int32_t first = Write(Pattern(1200, 'x'), 0);
    EXPECT_EQ(Write("", first), 0);
    EXPECT_EQ(ReadHeader().blockCount, 1);
    EXPECT_EQ(ReadHeader().freeCount, 0);
    EXPECT_EQ(FileSize(), 512);
    EXPECT_EQ(Read(0), "");
    // Zeros for a value given without bytes.
    int32_t zeros = -1;
    ASSERT_EQ(aux_.WriteChain(nullptr, 3, 0, &zeros), 0);
    EXPECT_EQ(Read(zeros), std::string(3, '\0'));
}

TEST_F(AuxBlockFileTest, AChainFreedMidFileHeadsTheFreeListAndIsTakenNext) {
    int32_t a = Write(Pattern(600, 'a'), 0);    // blocks 1, 2
    int32_t b = Write(Pattern(100, 'b'), 0);    // block 3
    ASSERT_EQ(b, 3);
    // Block 3 is still in use behind them, so blocks 1 and 2 cannot be trimmed and are linked 1 ->
    // 2 instead; the count stays 4.
    ASSERT_EQ(aux_.FreeChain(a), 0);
    Header h = ReadHeader();
    EXPECT_EQ(h.freeHead, 1);
    EXPECT_EQ(h.freeCount, 2);
    EXPECT_EQ(h.blockCount, 4);
    EXPECT_EQ(ReadLinks(1).used, 0);
    EXPECT_EQ(ReadLinks(1).next, 2);
    // A new chain takes the head of the free list before the file grows, which moves the head on
    // to block 2.
    EXPECT_EQ(Write("c", 0), 1);
    h = ReadHeader();
    EXPECT_EQ(h.freeHead, 2);
    EXPECT_EQ(h.freeCount, 1);
    EXPECT_EQ(Read(3), Pattern(100, 'b'));
    // Freeing the last block now trims it and the free block before it.
    ASSERT_EQ(aux_.FreeChain(3), 0);
    h = ReadHeader();
    EXPECT_EQ(h.blockCount, 2);
    EXPECT_EQ(h.freeCount, 0);
    EXPECT_EQ(h.freeHead, 0);
    EXPECT_EQ(FileSize(), 1024);
    EXPECT_EQ(Read(1), "c");
}

// The value is 900 bytes, 500 in block 1 and 400 in block 2. Each case spoils block 1's links; the
// reader must return -59 and clear the caller's string, not hand back the part it gathered.
TEST_F(AuxBlockFileTest, DamagedChainsGiveTheAccessCodeAndNoValue) {
    struct Case { const char* what; Links links1; };
    const Case cases[] = {
        {"used 0", {0, 2, 0}},
        {"used above 500", {0, 2, 501}},
        {"next outside the file", {0, 40, 500}},
        {"next negative", {0, -3, 500}},
        {"a cycle", {0, 1, 500}},
    };
    for (const Case& c : cases) {
        int32_t first = Write(Pattern(900, 'd'), 0);
        ASSERT_EQ(first, 1);
        SetLinks(1, c.links1);
        std::string value = "stale";
        EXPECT_EQ(aux_.ReadChain(first, value), -59) << c.what;
        EXPECT_EQ(value, "") << c.what;
        // With sound links again the whole chain can be freed, so the next case gets block 1 as
        // its first block.
        SetLinks(1, {0, 2, 500});
        ASSERT_EQ(Write("", first), 0);
    }
    std::string value;
    EXPECT_EQ(aux_.ReadChain(7, value), -59);   // beyond the file
    EXPECT_EQ(aux_.ReadChain(-1, value), -59);
    db::AuxBlockFile none(nullptr);
    EXPECT_EQ(none.ReadChain(1, value), -59);
    int32_t first = 0;
    EXPECT_EQ(none.WriteChain("x", 1, 0, &first), -59);
}

TEST_F(AuxBlockFileTest, DamagedFreeListsAndOldChainsGiveTheAccessCode) {
    int32_t a = Write(Pattern(1000, 'a'), 0);   // 1, 2
    Write("keep", 0);                            // 3
    ASSERT_EQ(aux_.FreeChain(a), 0);            // free list 1 -> 2
    // Taking block 1 would make 99 the new head, but the file has only 4 blocks.
    SetLinks(1, {0, 99, 0});                     // the head names a block outside the file
    int32_t first = 0;
    EXPECT_EQ(aux_.WriteChain("v", 1, 0, &first), -59);
    SetLinks(1, {0, 2, 0});

    int32_t c = Write(Pattern(700, 'c'), 0);    // takes 1, 2 again
    ASSERT_EQ(c, 1);
    // The one-byte value fits in block 1, so the loop lies in the part to be released, and the
    // walk through it must end with an error.
    SetLinks(2, {1, 2, 200});                    // the old chain loops on its tail
    EXPECT_EQ(aux_.WriteChain("w", 1, c, &first), -59);
    // The first attempt may have rewritten block 1, so both blocks are set again for the second
    // loop.
    SetLinks(1, {0, 2, 500});
    SetLinks(2, {1, 1, 200});                    // ... or back to its front, which holds the new value
    EXPECT_EQ(aux_.WriteChain("w", 1, c, &first), -59);
}

// 1400 bytes need three blocks. Following 1 -> 2 -> 1 would hand out block 1 a second time and the
// chain would overwrite itself, so the write has to fail. Block 4 keeps the freed ones from being
// trimmed.
TEST_F(AuxBlockFileTest, AFreeListThatLoopsIsNotHandedOutTwice) {
    int32_t a = Write(Pattern(1500, 'a'), 0);   // 1, 2, 3
    Write("keep", 0);                            // 4
    ASSERT_EQ(aux_.FreeChain(a), 0);            // free list 1 -> 2 -> 3
    SetLinks(2, {1, 1, 0});                      // 2 leads back to 1
    int32_t first = 0;
    EXPECT_EQ(aux_.WriteChain(Pattern(1400, 'b').data(), 1400, 0, &first), -59);
}

// Fails the 1st to 9th write in turn while a value goes from 3 blocks to 4, from 4 to 2, or from 1
// to 3. After a failure the old first block must read as the whole old value, the whole new one,
// or -59 with nothing.
TEST_F(AuxBlockFileTest, AFailedRewriteNeverReadsAsAMixOfOldAndNew) {
    struct Case { size_t oldLength, newLength; };
    const Case cases[] = {{1400, 1900}, {1900, 700}, {300, 1200}};
    for (const Case& c : cases) {
        const std::string oldValue = Pattern(c.oldLength, 'o'), newValue = Pattern(c.newLength, 'N');
        for (int failAt = 1; failAt <= 9; ++failAt) {
            int32_t first = Write(oldValue, 0);
            ASSERT_EQ(first, 1);
            int writes = 0;
            // Installed after the old value is stored, so just the rewrite's own writes are
            // counted. One write fails and 0 lets the others through. A rewrite with fewer than
            // failAt writes succeeds and takes the first branch below.
            db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
                return op == db::FileOperation::Write && ++writes == failAt ? ERROR_WRITE_FAULT : 0;
            });
            int32_t newFirst = -1;
            int32_t code = aux_.WriteChain(newValue.data(), static_cast<int32_t>(newValue.size()), first, &newFirst);
            db::SetFileFaultHook({});
            std::string value;
            int32_t read = aux_.ReadChain(first, value);
            const std::string at = std::to_string(c.oldLength) + " -> " + std::to_string(c.newLength) +
                                   ", failing write " + std::to_string(failAt);
            if (code == 0) {
                EXPECT_EQ(newFirst, first) << at;
                EXPECT_EQ(value, newValue) << at;
            } else {
                EXPECT_EQ(newFirst, 0) << at;
                EXPECT_TRUE((read == 0 && (value == oldValue || value == newValue)) || (read == -59 && value.empty()))
                    << at << ": read " << read << ", " << value.size() << " bytes";
            }
            // Blocks the failed write took are never handed out again.
            const std::string other = Pattern(1100, 'z');
            // These 1100 bytes need three blocks. Storing them must not touch a block still
            // reachable from first, so the earlier outcome, good or bad, is read again and
            // compared.
            int32_t otherFirst = Write(other, 0);
            std::string again;
            EXPECT_EQ(aux_.ReadChain(first, again), read) << at;
            EXPECT_EQ(again, value) << at;
            EXPECT_EQ(Read(otherFirst), other) << at;
            // Each round starts on a new file, so that its first chain begins at block 1 as
            // asserted above.
            file_.Close();
            DeleteFileA(path_.c_str());
            SetUp();
        }
    }
}

// A second opening of the file holds one byte locked while aux_ works. Block n is locked at byte
// 512 * n and the header at 0. Reading needs no header lock; growing from 2 blocks to 3 does. A
// refused lock gives -13.
TEST_F(AuxBlockFileTest, ChainsLockTheHeaderAndEachBlock) {
    int32_t first = Write(Pattern(700, 'l'), 0);
    db::EncryptedFile other(0);
    ASSERT_EQ(other.Open(path_, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
    struct Case { int64_t lockedByte; bool readFails; bool growFails; };
    const Case cases[] = {
        {0, false, true},       // the header: allocation waits for it
        {512, true, true},      // the first block
        {1024, true, true},     // the second block
        {1, false, false},      // a byte no chain operation locks
    };
    for (const Case& c : cases) {
        ASSERT_EQ(other.Lock(c.lockedByte, 1), db::FileCause::None);
        std::string value;
        EXPECT_EQ(aux_.ReadChain(first, value), c.readFails ? -13 : 0) << c.lockedByte;
        int32_t grown = 0;
        std::string longer = Pattern(1200, 'g');
        EXPECT_EQ(aux_.WriteChain(longer.data(), 1200, first, &grown), c.growFails ? -13 : 0) << c.lockedByte;
        ASSERT_EQ(other.Unlock(c.lockedByte, 1), db::FileCause::None);
        EXPECT_EQ(Read(first), c.growFails ? Pattern(700, 'l') : longer) << c.lockedByte;
        if (!c.growFails) first = Write(Pattern(700, 'l'), first);
    }
}

TEST(AuxBlockFileOpening, HeaderChecks) {
    // length is the size of the file on disk, independent of the header's count. With count 3 and
    // 1100 bytes, two whole blocks exist: a read/write check lowers the count to 2 and passes,
    // while a read-only one leaves it and gives -37.
    struct Case { const char* what; Header header; int64_t length; bool readOnly; int32_t code; int32_t blockCountAfter; };
    const Case cases[] = {
        {"sound", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 2, 1, 1, 0}, 1024, false, 0, 2},
        {"magic", {{'W', 'E', 'D', 'B'}, 0x10000, 0, 1, 0, 0, 0}, 512, false, -35, 1},
        {"block count 0", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 0, 0, 0, 0}, 512, false, -35, 0},
        {"free count = block count", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 2, 2, 1, 0}, 1024, false, -35, 2},
        {"free count negative", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 2, -1, 0, 0}, 1024, false, -35, 2},
        {"free head = block count", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 2, 1, 2, 0}, 1024, false, -35, 2},
        {"free head negative", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 2, 0, -1, 0}, 1024, false, -35, 2},
        {"version", {{'W', 'E', 'D', 'T'}, 0x10001, 0, 1, 0, 0, 0}, 512, false, -36, 1},
        {"short, read-only", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 3, 0, 0, 0}, 1100, true, -37, 3},
        {"short, read/write", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 3, 0, 0, 0}, 1100, false, 0, 2},
        {"header cut short", {{'W', 'E', 'D', 'T'}, 0x10000, 0, 1, 0, 0, 0}, 20, false, -35, 0},
    };
    for (const Case& c : cases) {
        testing_support::ScratchDir dir;
        std::string path = dir.File("o.EDT");
        {
            std::vector<uint8_t> image(static_cast<size_t>(c.length), 0);
            // The 20-byte case is shorter than the header, so only what fits is copied.
            std::memcpy(image.data(), &c.header, std::min(sizeof c.header, image.size()));
            db::EncryptedFile create(0);
            ASSERT_EQ(create.Open(path, db::FileAccess::Create, db::ShareMode::DenyNone), db::FileCause::None);
            ASSERT_EQ(create.Write(0, image.data(), static_cast<uint32_t>(image.size())), db::FileCause::None);
        }
        db::EncryptedFile file(0);
        ASSERT_EQ(file.Open(path, c.readOnly ? db::FileAccess::ReadOnly : db::FileAccess::ReadWrite, db::ShareMode::DenyNone),
                  db::FileCause::None);
        EXPECT_EQ(db::CheckAuxBlockFile(file, 0x10000, c.readOnly), c.code) << c.what;
        if (c.length >= 32) {
            Header after = {};
            uint32_t got = 0;
            file.Read(0, &after, sizeof after, &got);
            EXPECT_EQ(after.blockCount, c.blockCountAfter) << c.what;
        }
    }
}

}  // namespace
