/*
 * Stores variable-length values as linked chains of fixed-size blocks and recycles blocks through
 * a free list whose head and count sit in the file header. A ChainWork object lives for one read
 * or write: it holds the locks, caches the header and releases the locks on every way out. Writing
 * first walks the old chain and takes the blocks it needs, then writes from the last block back to
 * the first, and finally frees what is left over. Header changes stay in memory until StoreHeader,
 * so a refusal before that call leaves the stored header as it was.
 */
#include "db/AuxBlockFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "db/DatabaseError.h"
#include "db/Locking.h"
#include "db/RecordFormat.h"

namespace db {

namespace {
// The header's lock sits at the start of block 0. Value blocks are numbered from 1 and locked at
// their own offsets, so the two kinds of lock do not collide.
constexpr int64_t kHeaderLockOffset = 0;
constexpr int32_t kVersionOffset = 4;
// The place of blockCount in AuxHeader: 4 bytes of magic, 4 of version and 8 of creation time come
// before it. CheckAuxBlockFile writes that one field through this offset, so it must move with the
// struct.
constexpr int32_t kBlockCountOffset = 16;

// The header as it lies on disk, at the start of block 0. blockCount includes block 0, so a count
// of 5 means value blocks 1 to 4. Since block 0 can never hold a value, 0 serves as the empty mark
// for freeHead and for the links of a block.
struct AuxHeader {
    char magic[4];
    int32_t version;
    double creationTime;
    int32_t blockCount;
    int32_t freeCount;
    int32_t freeHead;
    int32_t zero;
};
// The struct is read, written and compared as raw bytes, so its size must be exactly that of the
// stored header, with no padding.
static_assert(sizeof(AuxHeader) == kAuxHeaderSize);

// A block as it lies on disk. used is 1 to 500 in a value and 0 in a free block, and it is what
// tells the two apart. The three numbers come first so that the 12 link bytes can be read or
// rewritten without touching the data.
struct Block {
    int32_t previous;
    int32_t next;
    int32_t used;
    uint8_t data[kAuxBlockDataSize];
};
static_assert(sizeof(Block) == kAuxBlockSize);

// The block number is widened before multiplying: block 5000000 starts at byte 2560000000, which
// does not fit in 32 bits.
int64_t BlockOffset(int32_t block) { return static_cast<int64_t>(block) * kAuxBlockSize; }

int32_t CauseCode(FileCause cause) {
    int32_t code = FileExceptionToError(cause);
    return code == kErrUnknown ? kErrAuxAccessFailed : code;
}

// A lock failure that is not the file layer's is this file's access failure.
int32_t LockBytes(EncryptedFile& file, int64_t offset, bool lock) {
    int32_t code = LockFileBytes(file, offset, lock);
    return code == kErrLockFailed || code == kErrUnlockFailed ? kErrAuxAccessFailed : code;
}

// A read that meets the end of the file can succeed with fewer bytes, so the count is checked as
// well as the cause. A short read counts as damage.
int32_t ReadExactly(EncryptedFile& file, int64_t offset, void* buffer, uint32_t length) {
    uint32_t got = 0;
    FileCause cause = file.Read(offset, buffer, length, &got);
    if (cause != FileCause::None) return CauseCode(cause);
    return got == length ? kOk : kErrAuxAccessFailed;
}

int32_t WriteBytes(EncryptedFile& file, int64_t offset, const void* buffer, uint32_t length) {
    FileCause cause = file.Write(offset, buffer, length);
    return cause == FileCause::None ? kOk : CauseCode(cause);
}

// One chain operation: the header loaded at most once under its lock, the
// block locks it holds, and every lock released when it ends.
class ChainWork {
public:
    explicit ChainWork(EncryptedFile& file) : file_(file) {}
    // Runs on every return path, so callers can leave at any failure without unlocking. It does
    // not store the header: changes not passed to StoreHeader are dropped here, which is how a
    // refused write leaves the free list alone.
    ~ChainWork() {
        ReleaseBlocks();
        if (headerLocked_) LockFileBytes(file_, kHeaderLockOffset, false);
    }

    // Locks before reading, so that the counts stay true until the operation ends. A second call
    // returns early and keeps the changes made in memory since the first.
    int32_t LoadHeader() {
        if (headerLoaded_) return kOk;
        if (!headerLocked_) {
            int32_t code = LockBytes(file_, kHeaderLockOffset, true);
            if (code != kOk) return code;
            // Noted before the read, so the destructor unlocks even when the read or the checks
            // below fail.
            headerLocked_ = true;
        }
        int32_t code = ReadExactly(file_, 0, &header_, sizeof header_);
        if (code != kOk) return code;
        if (header_.blockCount < 1 || header_.freeCount < 0 || header_.freeHead < 0 ||
            header_.freeHead >= header_.blockCount)
            return kErrAuxAccessFailed;
        // The copy as read lets StoreHeader see whether anything changed.
        loaded_ = header_;
        headerLoaded_ = true;
        return kOk;
    }

    // Does nothing when the header was not loaded or has not changed, so callers may call it
    // unconditionally.
    int32_t StoreHeader() {
        if (!headerLoaded_ || std::memcmp(&loaded_, &header_, sizeof header_) == 0) return kOk;
        int32_t code = WriteBytes(file_, 0, &header_, sizeof header_);
        if (code == kOk) loaded_ = header_;
        return code;
    }

    // Locks block b and keeps it locked until the operation ends.
    int32_t HoldBlock(int32_t b) {
        // A block can be asked for more than once in an operation, as when TakeBlock holds the
        // free head and then holds the taken block. It is locked and listed once, because
        // ReleaseBlocks unlocks once per entry.
        if (std::find(held_.begin(), held_.end(), b) != held_.end()) return kOk;
        int32_t code = LockBytes(file_, BlockOffset(b), true);
        if (code == kOk) held_.push_back(b);
        return code;
    }

    // Locks block b and releases every other block lock.
    int32_t HoldOnly(int32_t b) {
        // The new lock is taken before the old ones are given up, so a reader moving along a chain
        // has no moment without a lock. If it fails, the earlier locks remain for the destructor.
        int32_t code = HoldBlock(b);
        if (code != kOk) return code;
        for (int32_t other : held_)
            if (other != b) LockFileBytes(file_, BlockOffset(other), false);
        held_.assign(1, b);
        return kOk;
    }

    void ReleaseBlocks() {
        for (int32_t b : held_) LockFileBytes(file_, BlockOffset(b), false);
        held_.clear();
    }

    // A block number that may name a block of the file: 1 to blocks - 1.
    bool InFile(int32_t b) const { return b >= 1 && b < BlockLimit(); }

    // Fills the first 12 bytes and leaves data as the caller set it. The range check keeps a
    // damaged link from reading the header as a block or reading past the end.
    int32_t ReadLinks(int32_t b, Block& block) {
        if (!InFile(b)) return kErrAuxAccessFailed;
        return ReadExactly(file_, BlockOffset(b), &block, kAuxLinkBytes);
    }

    int32_t ReadWhole(int32_t b, Block& block) {
        if (!InFile(b)) return kErrAuxAccessFailed;
        return ReadExactly(file_, BlockOffset(b), &block, sizeof block);
    }

    int32_t WriteBlock(int32_t b, const Block& block) { return WriteBytes(file_, BlockOffset(b), &block, sizeof block); }
    // Rewrites the links and the used count while the data on disk stays, which is enough for
    // relinking a neighbour or marking a block.
    int32_t WriteLinks(int32_t b, const Block& block) { return WriteBytes(file_, BlockOffset(b), &block, kAuxLinkBytes); }

    // Blocks present in the file (the header's count once it is loaded).
    int32_t BlockLimit() const { return headerLoaded_ ? header_.blockCount : fileBlocks_; }

    // Must come before the first link check of an operation that has not loaded the header; until
    // then the limit is 0 and InFile refuses every block. A partial block at the end does not
    // count: 1300 bytes give 2 blocks, so just block 1 is usable.
    int32_t MeasureFile() {
        int64_t size = 0;
        FileCause cause = file_.Size(&size);
        if (cause != FileCause::None) return CauseCode(cause);
        fileBlocks_ = static_cast<int32_t>(std::min<int64_t>(size / kAuxBlockSize, INT32_MAX));
        return kOk;
    }

    EncryptedFile& File() { return file_; }
    AuxHeader& Header() { return header_; }

private:
    EncryptedFile& file_;
    AuxHeader header_ = {};
    AuxHeader loaded_ = {};
    bool headerLoaded_ = false;
    bool headerLocked_ = false;
    std::vector<int32_t> held_;
    int32_t fileBlocks_ = 0;
};

// Takes one block for a value: a new one at the end of the file, else the
// free list's head, which must be a free block not met before.
int32_t TakeBlock(ChainWork& work, std::unordered_set<int32_t>& seen, int32_t* taken) {
    // Changes the header in memory only, so blocks taken here are not claimed on disk until the
    // caller stores it.
    AuxHeader& h = work.Header();
    int32_t b = 0;
    if (h.freeCount < 1) {
        if (h.blockCount == INT32_MAX) return kErrAuxAccessFailed;
        // The old count is the new block's number: with a count of 5, block 5 is taken and the
        // count becomes 6. Raising the count also makes InFile accept the block; the file itself
        // grows when the block is written.
        b = h.blockCount++;
    } else {
        b = h.freeHead;
        // A free head already in seen belongs to the old chain or was taken in this operation, so
        // handing it out would put one block in two places. A head of 0 with a positive free count
        // fails the range check.
        if (!work.InFile(b) || seen.count(b) != 0) return kErrAuxAccessFailed;
        Block head = {};
        int32_t code = work.HoldBlock(b);
        if (code == kOk) code = work.ReadLinks(b, head);
        if (code != kOk) return code;
        if (head.used != 0 || (head.next != 0 && !work.InFile(head.next))) return kErrAuxAccessFailed;
        // On disk the new head still names the taken block as its previous one. FreeBlocks
        // rewrites that link before TrimFreeTail can run, and the head is known by the header, not
        // by its links.
        h.freeHead = head.next;
        h.freeCount -= 1;
    }
    seen.insert(b);
    *taken = b;
    return work.HoldBlock(b);
}

// Puts the blocks of tail, in order, at the head of the free list.
int32_t FreeBlocks(ChainWork& work, const std::vector<int32_t>& tail, const std::unordered_set<int32_t>& seen) {
    // tail must not be empty, since its first and last elements are used. With tail 7, 8 and old
    // head 3, the list becomes 7, 8, 3: block 3 gets previous 8, block 8 gets next 3, freeHead
    // becomes 7 and the count rises by 2.
    AuxHeader& h = work.Header();
    const int32_t oldHead = h.freeHead;
    if (oldHead != 0) {
        if (!work.InFile(oldHead) || seen.count(oldHead) != 0) return kErrAuxAccessFailed;
        Block head = {};
        int32_t code = work.HoldBlock(oldHead);
        if (code == kOk) code = work.ReadLinks(oldHead, head);
        if (code != kOk) return code;
        head.previous = tail.back();
        code = work.WriteLinks(oldHead, head);
        if (code != kOk) return code;
    }
    for (size_t k = 0; k < tail.size(); ++k) {
        // The block starts as zeros, so used is 0, which marks it free, and the old value's bytes
        // are overwritten.
        Block block = {};
        block.previous = k == 0 ? 0 : tail[k - 1];
        block.next = k + 1 < tail.size() ? tail[k + 1] : oldHead;
        int32_t code = work.WriteBlock(tail[k], block);
        if (code != kOk) return code;
    }
    h.freeCount += static_cast<int32_t>(tail.size());
    h.freeHead = tail.front();
    return kOk;
}

// Gives free blocks at the end of the file back to the file system.
int32_t TrimFreeTail(ChainWork& work) {
    // Walks down from the last block and unlinks each free one until it meets a block in use. With
    // a count of 10, blocks 8 and 9 free and 7 in use, the count becomes 8 and the file 4096 bytes
    // long. Block 0 is not examined, so the header survives even when all the others are free.
    AuxHeader& h = work.Header();
    int32_t j = h.blockCount - 1;
    for (; j > 0; --j) {
        Block block = {};
        int32_t code = work.HoldBlock(j);
        if (code == kOk) code = work.ReadLinks(j, block);
        if (code != kOk) return code;
        if (block.used > 0) break;
        if ((block.next != 0 && !work.InFile(block.next)) || (block.previous != 0 && !work.InFile(block.previous)))
            return kErrAuxAccessFailed;
        bool isHead = h.freeHead == j;
        if (isHead) {
            h.freeHead = block.next;
        } else {
            if (block.previous == 0) return kErrAuxAccessFailed;  // neither head nor linked: damaged list
            Block previous = {};
            code = work.HoldBlock(block.previous);
            if (code == kOk) code = work.ReadLinks(block.previous, previous);
            if (code != kOk) return code;
            // A block inside the list is bypassed from both sides, here and in the next block's
            // previous link below, so that no link names a block about to be cut off.
            previous.next = block.next;
            code = work.WriteLinks(block.previous, previous);
            if (code != kOk) return code;
        }
        if (block.next != 0) {
            Block next = {};
            code = work.HoldBlock(block.next);
            if (code == kOk) code = work.ReadLinks(block.next, next);
            if (code != kOk) return code;
            // When the head was removed its successor becomes the head, and a head has no previous
            // block.
            next.previous = isHead ? 0 : block.previous;
            code = work.WriteLinks(block.next, next);
            if (code != kOk) return code;
        }
        h.freeCount = std::max(0, h.freeCount - 1);
    }
    // The count is lowered after the loop, because InFile had to accept the blocks being dropped
    // while their links were read.
    if (j + 1 != h.blockCount) {
        h.blockCount = j + 1;
        FileCause cause = work.File().SetLength(BlockOffset(h.blockCount));
        if (cause != FileCause::None) return CauseCode(cause);
    }
    return kOk;
}
}  // namespace

int32_t CheckAuxBlockFile(EncryptedFile& file, int32_t mainVersion, bool readOnly) {
    int32_t code = LockFileBytes(file, kWholeFileOffset, true);
    if (code != kOk) return code;
    // The checks run in a lambda so that each of their returns passes the single unlock below.
    code = [&]() -> int32_t {
        AuxHeader h = {};
        uint32_t got = 0;
        if (file.Read(0, &h, sizeof h, &got) != FileCause::None || got != sizeof h) return kErrAuxReadFailed;
        if (std::memcmp(h.magic, kAuxMagic, sizeof h.magic) != 0 || h.blockCount < 1 || h.freeCount < 0 ||
            h.freeCount >= h.blockCount || h.freeHead < 0 || h.freeHead >= h.blockCount)
            return kErrAuxReadFailed;
        if (h.version != mainVersion) return kErrAuxVersion;
        int64_t size = 0;
        FileCause cause = file.Size(&size);
        if (cause != FileCause::None) return FileExceptionToError(cause);
        // Just whole blocks count. A header that claims 6 blocks in a file of 2600 bytes is
        // lowered to 5, since 2600 / 512 is 5.
        int64_t whole = size / kAuxBlockSize;
        if (whole < h.blockCount) {
            if (readOnly) return kErrNotAuxFile;
            int32_t count = static_cast<int32_t>(whole);
            cause = file.Write(kBlockCountOffset, &count, sizeof count);
            if (cause != FileCause::None) return FileExceptionToError(cause);
        }
        return kOk;
    }();
    LockFileBytes(file, kWholeFileOffset, false);
    return code;
}

int32_t AuxBlockFile::ReadChain(int32_t first, std::string& value) {
    value.clear();
    if (first == 0) return kOk;
    if (file_ == nullptr) return kErrAuxAccessFailed;
    ChainWork work(*file_);
    // Links are checked against the file's size and the header is left unread, so a read does not
    // need the header lock.
    int32_t code = work.MeasureFile();
    std::unordered_set<int32_t> seen;
    for (int32_t b = first; code == kOk && b != 0;) {
        Block block = {};
        if (!seen.insert(b).second) code = kErrAuxAccessFailed;  // a cycle
        if (code == kOk) code = work.HoldOnly(b);
        if (code == kOk) code = work.ReadWhole(b, block);
        // A used count of 0 is refused because it marks a free block, and also a first block whose
        // new value WriteChain has not finished.
        if (code == kOk && (block.used < 1 || block.used > kAuxBlockDataSize)) code = kErrAuxAccessFailed;
        if (code != kOk) break;
        value.append(reinterpret_cast<const char*>(block.data), block.used);
        b = block.next;
    }
    if (code != kOk) value.clear();
    return code;
}

int32_t AuxBlockFile::WriteChain(const void* bytes, int32_t length, int32_t oldFirst, int32_t* newFirst) {
    *newFirst = 0;
    if (file_ == nullptr) return kErrAuxAccessFailed;
    if (length < 0) return kErrAuxAccessFailed;
    ChainWork work(*file_);
    int32_t code = work.MeasureFile();
    if (code != kOk) return code;
    // Rounds up to whole blocks: 0 bytes need none, 500 need one, 501 need two and 1200 need
    // three.
    const size_t need = (static_cast<size_t>(length) + kAuxBlockDataSize - 1) / kAuxBlockDataSize;

    // First everything that can be refused (locks, damage), before any write:
    // the old chain walked and held, the header, the further blocks taken.
    std::unordered_set<int32_t> seen;  // a block met twice is a cycle
    std::vector<int32_t> oldChain;
    Block firstLinks = {};
    for (int32_t b = oldFirst; b != 0;) {
        Block links = {};
        if (!seen.insert(b).second) return kErrAuxAccessFailed;
        code = work.HoldBlock(b);
        // Reads links without judging the used count, so a chain left unreadable by a failed write
        // can still be replaced or freed.
        if (code == kOk) code = work.ReadLinks(b, links);
        if (code != kOk) return code;
        if (oldChain.empty()) firstLinks = links;
        oldChain.push_back(b);
        b = links.next;
    }
    // The old chain is reused from its front. With old blocks 4 and 9, a value needing three
    // blocks keeps both and takes one more, while a value needing one keeps 4 and leaves 9 as the
    // tail.
    const size_t reused = std::min(need, oldChain.size());
    std::vector<int32_t> blocks(oldChain.begin(), oldChain.begin() + reused);
    const std::vector<int32_t> tail(oldChain.begin() + reused, oldChain.end());
    // When the number of blocks stays the same, the header is neither locked nor read, so such
    // writes do not hold up others working on the free list.
    const bool headerNeeded = need > reused || !tail.empty();
    if (headerNeeded) {
        code = work.LoadHeader();
        if (code != kOk) return code;
    }
    while (blocks.size() < need) {
        int32_t b = 0;
        code = TakeBlock(work, seen, &b);
        if (code != kOk) return code;
        blocks.push_back(b);
    }

    // Then the writes. A reused first block reads as damaged until the new
    // value is complete, so a failure never leaves old and new bytes mixed;
    // the header records the blocks taken before the first block commits them.
    if (reused > 0 && need > 1) {
        // A value of one block skips this mark, because its links, length and data go out in a
        // single write.
        firstLinks.used = 0;
        code = work.WriteLinks(blocks[0], firstLinks);
        if (code != kOk) return code;
    }
    code = work.StoreHeader();
    if (code != kOk) return code;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    // Counts down so that block 0 of the list is written last. Until then a reused first block
    // still has used 0, and the blocks behind it are complete once the chain becomes readable.
    for (size_t k = need; k-- > 0;) {
        Block block = {};
        block.previous = k == 0 ? 0 : blocks[k - 1];
        block.next = k + 1 < need ? blocks[k + 1] : 0;
        size_t at = k * kAuxBlockDataSize;
        // The blocks before the last are full. For 1200 bytes, k = 2 starts at 1000 and holds 200;
        // the zeros after them overwrite whatever the block held before.
        block.used = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(length) - at, kAuxBlockDataSize));
        if (source != nullptr) std::memcpy(block.data, source + at, block.used);
        code = work.WriteBlock(blocks[k], block);
        if (code != kOk) return code;
    }

    // Last, what is left of the old chain goes to the free list.
    if (!tail.empty()) {
        // The header is loaded here because a non-empty tail made it necessary. Trimming is tried
        // just when the last block of the file was among those freed; otherwise this write has
        // added nothing to trim at the end.
        const int32_t lastBlock = work.Header().blockCount - 1;
        code = FreeBlocks(work, tail, seen);
        if (code == kOk && std::find(tail.begin(), tail.end(), lastBlock) != tail.end()) code = TrimFreeTail(work);
        // The header is stored even after a failure above, so it keeps the list changes already
        // made in memory. The earlier failure is the one reported.
        int32_t stored = work.StoreHeader();
        if (code == kOk) code = stored;
        if (code != kOk) return code;
    }
    *newFirst = need > 0 ? blocks[0] : 0;
    return kOk;
}

// Writing an empty value needs no blocks, so the whole chain becomes the tail and goes to the free
// list. The null source is not read.
int32_t AuxBlockFile::FreeChain(int32_t first) {
    if (first == 0) return kOk;
    int32_t unused = 0;
    return WriteChain(nullptr, 0, first, &unused);
}

}  // namespace db
