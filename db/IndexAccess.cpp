/*
 * Runs one operation on an index file between Begin and End: the file is locked, the header and
 * pages are changed in memory, and the outermost End writes them back and unlocks. Page reads look
 * in the cache first, so changes not yet written are seen, and a full cache writes out dirty pages
 * early. AllocatePage and FreePage go through the same page calls and keep the free list, a doubly
 * linked chain whose head and count stand in the header. The page calls take no lock themselves,
 * so Begin has to come first.
 */
#include "db/IndexAccess.h"

#include <algorithm>
#include <cstring>

#include "db/DatabaseError.h"
#include "db/Locking.h"

namespace db {

namespace {
constexpr size_t kCachePages = 18;
constexpr size_t kCacheEvictPages = 3;
// Byte offsets of the links in a free page, where 0 means no page: the header starts at page 0,
// which is refused as a free page.
constexpr int32_t kFreePrevious = 4;
constexpr int32_t kFreeNext = 8;

int32_t CauseCode(FileCause cause) {
    int32_t code = FileExceptionToError(cause);
    return code == kErrUnknown ? kErrIndexAccessFailed : code;
}

int32_t LoadInt(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StoreInt(uint8_t* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

uint16_t PageFlags(const IndexPage& p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

IndexAccess::IndexAccess(const IndexDescriptor& index, EncryptedFile& file) : index_(index), file_(file) {}

// Setting the depth to 1 makes End the outermost one however deep the nesting was, so changes are
// written and the lock is given back. The file object must therefore still exist here.
IndexAccess::~IndexAccess() {
    if (depth_ > 0) {
        depth_ = 1;
        End();
    }
}

int32_t IndexAccess::Begin(const uint8_t* headerImage) {
    if (depth_ == 0) {
        int32_t code = LockFileBytes(file_, kWholeFileOffset, true);
        if (code != kOk) return code;
    }
    // The depth is raised before the header is read, so after a failed read the lock stays held
    // until End or the destructor runs.
    ++depth_;
    if (headerLoaded_) return kOk;
    if (headerImage != nullptr) {
        std::memcpy(header_, headerImage, kIndexHeaderSize);
    } else {
        uint32_t got = 0;
        FileCause cause = file_.Read(0, header_, kIndexHeaderSize, &got);
        if (cause != FileCause::None) return CauseCode(cause);
        if (got != kIndexHeaderSize) return kErrIndexAccessFailed;
    }
    std::memcpy(loadedHeader_, header_, kIndexHeaderSize);
    headerLoaded_ = true;
    return kOk;
}

int32_t IndexAccess::FlushPage(CachedPage& page) {
    if (!page.dirty) return kOk;
    FileCause cause = file_.Write(static_cast<int64_t>(page.number) * index_.pageSize, page.bytes.data(),
                                  static_cast<uint32_t>(page.bytes.size()));
    if (cause != FileCause::None) return CauseCode(cause);
    page.dirty = false;
    return kOk;
}

int32_t IndexAccess::End() {
    if (depth_ == 0) return kOk;
    // An inner End writes nothing, not even a changed header.
    if (depth_ > 1) {
        --depth_;
        return kOk;
    }
    int32_t code = kOk;
    if (headerLoaded_ && std::memcmp(header_, loadedHeader_, kIndexHeaderSize) != 0) {
        FileCause cause = file_.Write(0, header_, kIndexHeaderSize);
        if (cause == FileCause::None)
            std::memcpy(loadedHeader_, header_, kIndexHeaderSize);
        else
            code = CauseCode(cause);
    }
    // A failed write does not stop the rest; the first error is returned, and the cache is dropped
    // and the file unlocked either way.
    for (CachedPage& page : cache_) {
        int32_t written = FlushPage(page);
        if (code == kOk) code = written;
    }
    cache_.clear();
    depth_ = 0;
    LockFileBytes(file_, kWholeFileOffset, false);
    return code;
}

int32_t IndexAccess::ReadPage(int32_t n, IndexPage& page) {
    for (const CachedPage& cached : cache_)
        if (cached.number == n) {
            page = cached.bytes;
            return kOk;
        }
    if (n < 0) return kErrIndexAccessFailed;
    page.assign(index_.pageSize, 0);
    uint32_t got = 0;
    FileCause cause = file_.Read(static_cast<int64_t>(n) * index_.pageSize, page.data(),
                                 static_cast<uint32_t>(index_.pageSize), &got);
    if (cause != FileCause::None) return CauseCode(cause);
    if (got != static_cast<uint32_t>(index_.pageSize)) return kErrIndexAccessFailed;
    return AddToCache(n, page, false);
}

int32_t IndexAccess::WritePage(int32_t n, const IndexPage& page) {
    for (CachedPage& cached : cache_)
        if (cached.number == n) {
            cached.bytes = page;
            cached.dirty = true;
            return kOk;
        }
    return AddToCache(n, page, true);
}

int32_t IndexAccess::AddToCache(int32_t n, const IndexPage& page, bool dirty) {
    // Pages leave in the order they entered, whatever their use since: at 18 the three oldest are
    // written if dirty and dropped, so 16 remain once the new one is added.
    if (cache_.size() >= kCachePages) {
        int32_t code = kOk;
        for (size_t k = 0; k < kCacheEvictPages; ++k) {
            int32_t written = FlushPage(cache_[k]);
            if (code == kOk) code = written;
        }
        cache_.erase(cache_.begin(), cache_.begin() + kCacheEvictPages);
        if (code != kOk) return code;
    }
    cache_.push_back({n, dirty, page});
    return kOk;
}

int32_t IndexAccess::AllocatePage(int32_t* n) {
    int32_t pageCount = HeaderInt(kIxPageCount);
    if (HeaderInt(kIxFreeCount) > 0) {
        int32_t head = HeaderInt(kIxFreeHead);
        if (head < 1 || head >= pageCount) return kErrNotIndexFile;
        IndexPage page;
        int32_t code = ReadPage(head, page);
        if (code != kOk) return code;
        int32_t next = LoadInt(page.data() + kFreeNext);
        if (!(PageFlags(page) & kPageFree) || next < 0 || next >= pageCount) return kErrNotIndexFile;
        SetHeader(kIxFreeHead, next);
        SetHeader(kIxFreeCount, HeaderInt(kIxFreeCount) - 1);
        *n = head;
        return kOk;
    }
    if (pageCount == INT32_MAX) return kErrIndexAccessFailed;
    // Only the count grows here; the file gets the page when its first write is flushed.
    SetHeader(kIxPageCount, pageCount + 1);
    *n = pageCount;
    return kOk;
}

int32_t IndexAccess::FreePage(int32_t n) {
    int32_t pageCount = HeaderInt(kIxPageCount);
    if (n < 1 || n >= pageCount) return kErrNotIndexFile;
    if (n == pageCount - 1) {
        // With 10 pages, n = 9, pages 8 and 7 free and 6 in use, the loop unlinks 8 and 7 and
        // stops at j = 6, so 7 pages remain. Page 1 is not examined.
        int32_t j = n - 1;
        for (; j > 1; --j) {
            IndexPage page;
            int32_t code = ReadPage(j, page);
            if (code != kOk) return code;
            if (!(PageFlags(page) & kPageFree)) break;
            int32_t previous = LoadInt(page.data() + kFreePrevious), next = LoadInt(page.data() + kFreeNext);
            if (previous < 0 || previous >= pageCount || next < 0 || next >= pageCount) return kErrNotIndexFile;
            bool isHead = HeaderInt(kIxFreeHead) == j;
            if (isHead) {
                SetHeader(kIxFreeHead, next);
            } else {
                if (previous == 0) return kErrNotIndexFile;
                IndexPage before;
                code = ReadPage(previous, before);
                if (code != kOk) return code;
                StoreInt(before.data() + kFreeNext, next);
                WritePage(previous, before);
            }
            if (next != 0) {
                IndexPage after;
                code = ReadPage(next, after);
                if (code != kOk) return code;
                StoreInt(after.data() + kFreePrevious, isHead ? 0 : previous);
                WritePage(next, after);
            }
            SetHeader(kIxFreeCount, std::max(0, HeaderInt(kIxFreeCount) - 1));
        }
        int32_t newCount = j + 1;
        SetHeader(kIxPageCount, newCount);
        // Cached pages past the cut have to go, or a dirty one would be written later and make the
        // file grow again.
        cache_.erase(std::remove_if(cache_.begin(), cache_.end(),
                                    [newCount](const CachedPage& p) { return p.number >= newCount; }),
                     cache_.end());
        FileCause cause = file_.SetLength(static_cast<int64_t>(newCount) * index_.pageSize);
        return cause == FileCause::None ? kOk : CauseCode(cause);
    }
    int32_t head = HeaderInt(kIxFreeHead);
    if (head != 0) {
        IndexPage headPage;
        int32_t code = ReadPage(head, headPage);
        if (code != kOk) return code;
        StoreInt(headPage.data() + kFreePrevious, n);
        code = WritePage(head, headPage);
        if (code != kOk) return code;
    }
    // The zero fill also gives the new head a previous link of 0. The header changes come last, so
    // a failed page write leaves head and count as they were.
    IndexPage page(index_.pageSize, 0);
    page[0] = kPageFree;
    StoreInt(page.data() + kFreeNext, head);
    int32_t code = WritePage(n, page);
    if (code != kOk) return code;
    SetHeader(kIxFreeHead, n);
    SetHeader(kIxFreeCount, HeaderInt(kIxFreeCount) + 1);
    return kOk;
}

}  // namespace db
