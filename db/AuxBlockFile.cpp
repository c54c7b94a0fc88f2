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
constexpr int64_t kHeaderLockOffset = 0;
constexpr int32_t kVersionOffset = 4;
constexpr int32_t kBlockCountOffset = 16;

struct AuxHeader {
    char magic[4];
    int32_t version;
    double creationTime;
    int32_t blockCount;
    int32_t freeCount;
    int32_t freeHead;
    int32_t zero;
};
static_assert(sizeof(AuxHeader) == kAuxHeaderSize);

struct Block {
    int32_t previous;
    int32_t next;
    int32_t used;
    uint8_t data[kAuxBlockDataSize];
};
static_assert(sizeof(Block) == kAuxBlockSize);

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
// lock of the block in hand, and every lock released when it ends.
class ChainWork {
public:
    explicit ChainWork(EncryptedFile& file) : file_(file) {}
    ~ChainWork() {
        ReleaseBlock();
        if (headerLocked_) LockFileBytes(file_, kHeaderLockOffset, false);
    }

    int32_t LoadHeader() {
        if (headerLoaded_) return kOk;
        if (!headerLocked_) {
            int32_t code = LockBytes(file_, kHeaderLockOffset, true);
            if (code != kOk) return code;
            headerLocked_ = true;
        }
        int32_t code = ReadExactly(file_, 0, &header_, sizeof header_);
        if (code != kOk) return code;
        if (header_.blockCount < 1 || header_.freeCount < 0 || header_.freeHead < 0 ||
            header_.freeHead >= header_.blockCount)
            return kErrAuxAccessFailed;
        loaded_ = header_;
        headerLoaded_ = true;
        return kOk;
    }

    int32_t StoreHeader() {
        if (!headerLoaded_ || std::memcmp(&loaded_, &header_, sizeof header_) == 0) return kOk;
        int32_t code = WriteBytes(file_, 0, &header_, sizeof header_);
        if (code == kOk) loaded_ = header_;
        return code;
    }

    // Locks block b, releasing the block lock held before.
    int32_t HoldBlock(int32_t b) {
        if (held_ == b) return kOk;
        int32_t code = LockBytes(file_, BlockOffset(b), true);
        if (code != kOk) return code;
        ReleaseBlock();
        held_ = b;
        return kOk;
    }

    void ReleaseBlock() {
        if (held_ != 0) LockFileBytes(file_, BlockOffset(held_), false);
        held_ = 0;
    }

    // A block number that may name a block of the file: 1 to blocks - 1.
    bool InFile(int32_t b) const { return b >= 1 && b < BlockLimit(); }

    int32_t ReadLinks(int32_t b, Block& block) {
        if (!InFile(b)) return kErrAuxAccessFailed;
        return ReadExactly(file_, BlockOffset(b), &block, kAuxLinkBytes);
    }

    int32_t ReadWhole(int32_t b, Block& block) {
        if (!InFile(b)) return kErrAuxAccessFailed;
        return ReadExactly(file_, BlockOffset(b), &block, sizeof block);
    }

    int32_t WriteBlock(int32_t b, const Block& block) { return WriteBytes(file_, BlockOffset(b), &block, sizeof block); }
    int32_t WriteLinks(int32_t b, const Block& block) { return WriteBytes(file_, BlockOffset(b), &block, kAuxLinkBytes); }

    // Blocks present in the file (the header's count once it is loaded).
    int32_t BlockLimit() const {
        if (headerLoaded_) return header_.blockCount;
        return fileBlocks_;
    }

    int32_t MeasureFile() {
        int64_t size = 0;
        FileCause cause = file_.Size(&size);
        if (cause != FileCause::None) return CauseCode(cause);
        fileBlocks_ = static_cast<int32_t>(std::min<int64_t>(size / kAuxBlockSize, INT32_MAX));
        return kOk;
    }

    EncryptedFile& File() { return file_; }
    AuxHeader& Header() { return header_; }
    bool HeaderLoaded() const { return headerLoaded_; }

private:
    EncryptedFile& file_;
    AuxHeader header_ = {};
    AuxHeader loaded_ = {};
    bool headerLoaded_ = false;
    bool headerLocked_ = false;
    int32_t held_ = 0;
    int32_t fileBlocks_ = 0;
};

// Puts the chain starting at first at the head of the free list. seen holds
// the blocks this call already used: meeting one again means a cycle.
int32_t FreeBlocks(ChainWork& work, int32_t first, std::unordered_set<int32_t>& seen, bool* freedLast) {
    AuxHeader& h = work.Header();
    int32_t freed = 0;
    bool isFirst = true;
    for (int32_t b = first; b != 0;) {
        if (!seen.insert(b).second) return kErrAuxAccessFailed;
        int32_t code = work.HoldBlock(b);
        if (code == kOk) code = [&]() -> int32_t {
            Block block = {};
            int32_t c = work.ReadLinks(b, block);
            if (c != kOk) return c;
            if (block.next != 0 && !work.InFile(block.next)) return kErrAuxAccessFailed;
            int32_t next = block.next;
            block.used = 0;
            if (isFirst) block.previous = 0;
            if (next == 0) {
                block.next = h.freeHead;
                if (h.freeHead != 0) {
                    Block head = {};
                    int32_t headBlock = h.freeHead;
                    c = work.HoldBlock(headBlock);
                    if (c == kOk) c = work.ReadLinks(headBlock, head);
                    if (c != kOk) return c;
                    head.previous = b;
                    c = work.WriteLinks(headBlock, head);
                    if (c != kOk) return c;
                    c = work.HoldBlock(b);
                    if (c != kOk) return c;
                }
            }
            std::memset(block.data, 0, sizeof block.data);
            c = work.WriteBlock(b, block);
            if (c != kOk) return c;
            if (b == h.blockCount - 1) *freedLast = true;
            ++freed;
            isFirst = false;
            b = next;
            return kOk;
        }();
        if (code != kOk) return code;
    }
    work.ReleaseBlock();
    h.freeCount += freed;
    h.freeHead = first;
    return kOk;
}

// Gives free blocks at the end of the file back to the file system.
int32_t TrimFreeTail(ChainWork& work) {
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
            previous.next = block.next;
            code = work.WriteLinks(block.previous, previous);
            if (code != kOk) return code;
        }
        if (block.next != 0) {
            Block next = {};
            code = work.HoldBlock(block.next);
            if (code == kOk) code = work.ReadLinks(block.next, next);
            if (code != kOk) return code;
            next.previous = isHead ? 0 : block.previous;
            code = work.WriteLinks(block.next, next);
            if (code != kOk) return code;
        }
        h.freeCount = std::max(0, h.freeCount - 1);
    }
    work.ReleaseBlock();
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
    int32_t code = work.MeasureFile();
    int32_t visited = 0;
    for (int32_t b = first; code == kOk && b != 0; ++visited) {
        if (visited >= work.BlockLimit()) {
            code = kErrAuxAccessFailed;  // a cycle
            break;
        }
        Block block = {};
        code = work.HoldBlock(b);
        if (code == kOk) code = work.ReadWhole(b, block);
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
    ChainWork work(*file_);
    int32_t code = work.MeasureFile();
    if (code != kOk) return code;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    int32_t first = 0;
    int32_t old = oldFirst;
    std::unordered_set<int32_t> seen;  // blocks of this call: a block met twice is a cycle

    // The first block is written last: until then a reused first block is
    // marked damaged, so a failure cannot leave old and new bytes mixed.
    Block firstBlock = {};
    Block pending = {};
    int32_t pendingNumber = 0;
    auto writePending = [&]() -> int32_t {
        if (pendingNumber == 0 || pendingNumber == first) return kOk;
        int32_t c = work.HoldBlock(pendingNumber);
        return c == kOk ? work.WriteBlock(pendingNumber, pending) : c;
    };

    for (int32_t done = 0; done < length;) {
        int32_t b = 0;
        bool fromOld = old != 0;
        if (fromOld) {
            b = old;
        } else {
            code = work.LoadHeader();
            if (code != kOk) return code;
            AuxHeader& h = work.Header();
            if (h.freeCount < 1) {
                if (h.blockCount == INT32_MAX) return kErrAuxAccessFailed;
                b = h.blockCount++;
            } else {
                b = h.freeHead;
                Block head = {};
                code = work.HoldBlock(b);
                if (code == kOk) code = work.ReadLinks(b, head);
                if (code != kOk) return code;
                if (head.next != 0 && !work.InFile(head.next)) return kErrAuxAccessFailed;
                h.freeHead = head.next;
                h.freeCount -= 1;
            }
        }
        if (!seen.insert(b).second) return kErrAuxAccessFailed;
        code = work.HoldBlock(b);
        if (code != kOk) return code;
        if (fromOld) {
            Block links = {};
            code = work.ReadLinks(b, links);
            if (code != kOk) return code;
            if (links.next != 0 && !work.InFile(links.next)) return kErrAuxAccessFailed;
            old = links.next;
            if (first == 0 && length > kAuxBlockDataSize) {
                links.used = 0;
                code = work.WriteLinks(b, links);
                if (code != kOk) return code;
            }
        }
        if (first == 0) first = b;
        if (pendingNumber != 0) {
            Block& previous = pendingNumber == first ? firstBlock : pending;
            previous.next = b;
            code = writePending();
            if (code != kOk) return code;
        }
        Block& block = first == b ? firstBlock : pending;
        block = {};
        block.previous = pendingNumber;
        block.used = std::min(length - done, kAuxBlockDataSize);
        if (source != nullptr) std::memcpy(block.data, source + done, block.used);
        done += block.used;
        pendingNumber = b;
    }
    code = writePending();
    // The header records the blocks taken before the first block commits them.
    if (code == kOk) code = work.StoreHeader();
    if (code == kOk && first != 0) {
        code = work.HoldBlock(first);
        if (code == kOk) code = work.WriteBlock(first, firstBlock);
    }
    if (code != kOk) return code;

    if (old != 0) {
        code = work.LoadHeader();
        if (code != kOk) return code;
        bool freedLast = false;
        code = FreeBlocks(work, old, seen, &freedLast);
        if (code == kOk && freedLast) code = TrimFreeTail(work);
    }
    int32_t stored = work.StoreHeader();
    if (code == kOk) code = stored;
    if (code == kOk) *newFirst = first;
    return code;
}

int32_t AuxBlockFile::FreeChain(int32_t first) {
    if (first == 0) return kOk;
    int32_t unused = 0;
    return WriteChain(nullptr, 0, first, &unused);
}

}  // namespace db
