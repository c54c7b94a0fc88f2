// One operation on an index file: the whole file locked, the header loaded
// once, pages read and written through an 18-page cache, and everything
// changed written back at the end; plus the B-tree operations on it.
#pragma once

#include <cstdint>
#include <vector>

#include "db/EncryptedFile.h"
#include "db/IndexDescriptor.h"
#include "db/IndexFile.h"

namespace db {

using IndexPage = std::vector<uint8_t>;

// Page flags.
constexpr uint16_t kPageInternal = 1;
constexpr uint16_t kPageFree = 2;
constexpr int32_t kPageEntriesOffset = 4;

class IndexAccess {
public:
    IndexAccess(const IndexDescriptor& index, EncryptedFile& file);
    IndexAccess(const IndexAccess&) = delete;
    IndexAccess& operator=(const IndexAccess&) = delete;
    // Ends an operation still begun, ignoring failures.
    ~IndexAccess();

    // Locks the whole index file unless already held (nesting counted); the
    // first call loads the header from headerImage when given, else from
    // the file [-52].
    int32_t Begin(const uint8_t* headerImage = nullptr);

    // Writes the header when it changed; the outermost end also writes every
    // dirty page and unlocks the file.
    int32_t End();

    // The cached copy of page n, or the page read from the file [-52].
    int32_t ReadPage(int32_t n, IndexPage& page);
    // Replaces the cached copy and marks it dirty.
    int32_t WritePage(int32_t n, const IndexPage& page);
    // The free head when the list is not empty, else a new page at the end.
    int32_t AllocatePage(int32_t* n);
    // Puts page n on the free list, or cuts it and free pages before it off
    // the end of the file.
    int32_t FreePage(int32_t n);

    // Builds the path to the first entry whose key is at least key (raw) and
    // gives its record number in *recordNumber when the keys are equal, -1
    // otherwise. Pages that contradict the tree give -31.
    int32_t Search(const uint8_t* key, int32_t* recordNumber);
    // Moves the path to the next entry; -57 at the end of the index.
    int32_t Next();
    // Adds (key, recordNumber); an entry already there changes nothing.
    int32_t Insert(const uint8_t* key, int32_t recordNumber);
    // Removes (key, recordNumber); -58 when there is none.
    int32_t Delete(const uint8_t* key, int32_t recordNumber);
    // Moves recordNumber's entry from oldKey to newKey, in one operation.
    int32_t Update(const uint8_t* oldKey, const uint8_t* newKey, int32_t recordNumber);

    // Header fields as currently held.
    int32_t HeaderInt(int32_t offset) const { return GetHeaderInt(header_, offset); }
    const uint8_t* Header() const { return header_; }

private:
    struct CachedPage {
        int32_t number;
        bool dirty;
        IndexPage bytes;
    };
    struct PathStep {
        int32_t page;
        int32_t position;  // child index in an internal page, entry index in the leaf
    };

    void SetHeader(int32_t offset, int32_t value) { SetHeaderInt(header_, offset, value); }
    int32_t FlushPage(CachedPage& page);
    int32_t AddToCache(int32_t n, const IndexPage& page, bool dirty);
    int32_t LoadTreePage(int32_t n, IndexPage& page, bool* internal);

    // Key bytes as stored: normalised when the index asks for it.
    const uint8_t* Prepared(const uint8_t* raw, std::vector<uint8_t>& buffer) const;
    int32_t SearchPrepared(const uint8_t* key, int32_t* recordNumber);
    int32_t EntryAtPath(IndexPage& leaf, int32_t* recordNumber, const uint8_t** key);
    // Searches key and lands on the first entry with a key >= it, crossing into
    // the next leaf only when that one goes on with the key; *at is nullptr
    // when the position is past the end of its leaf.
    int32_t SeekFirstEntry(const uint8_t* key, IndexPage& leaf, int32_t* recordNumber, const uint8_t** at);
    int32_t InsertPrepared(const uint8_t* key, int32_t recordNumber);
    int32_t DeletePrepared(const uint8_t* key, int32_t recordNumber);
    int32_t InsertAtLeaf(const uint8_t* key, int32_t recordNumber);
    int32_t CarryUp(size_t level, std::vector<uint8_t> separator, int32_t rightPage);
    int32_t RemoveAtLeaf();
    int32_t ReplaceSeparatorAbove(size_t level, const uint8_t* key);
    int32_t RemovePointer(size_t level);
    int32_t GreatestKey(int32_t page, std::vector<uint8_t>& key);

    // Page layout helpers.
    int32_t EntrySize() const { return index_.keyLength + 4; }
    uint8_t* LeafKey(IndexPage& p, int32_t i) const { return p.data() + kPageEntriesOffset + i * EntrySize() + 4; }
    int32_t LeafRecord(const IndexPage& p, int32_t i) const;
    int32_t Child(const IndexPage& p, int32_t i) const;
    void SetChild(IndexPage& p, int32_t i, int32_t child) const;
    uint8_t* NodeKey(IndexPage& p, int32_t i) const { return p.data() + kPageEntriesOffset + 4 + i * EntrySize(); }

    const IndexDescriptor& index_;
    EncryptedFile& file_;
    int depth_ = 0;
    bool headerLoaded_ = false;
    uint8_t header_[kIndexHeaderSize] = {};
    uint8_t loadedHeader_[kIndexHeaderSize] = {};
    std::vector<CachedPage> cache_;  // in the order the pages entered
    std::vector<PathStep> path_;     // root first, the leaf last
};

}  // namespace db
