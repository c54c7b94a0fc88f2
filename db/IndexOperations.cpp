// The B-tree operations of IndexAccess: search, step, insert with splits,
// delete with merging and borrowing, update.
#include <algorithm>
#include <cstring>

#include "db/DatabaseError.h"
#include "db/IndexAccess.h"
#include "db/IndexKeys.h"

namespace db {

namespace {
// Both page kinds start with 16-bit flags, followed by this 16-bit count. In a leaf it counts
// entries; in an internal page it counts keys, and there is one child more than keys.
constexpr int32_t kCountOffset = 2;

int32_t LoadInt(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void StoreInt(uint8_t* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

int32_t Count(const IndexPage& p) {
    int16_t v;
    std::memcpy(&v, p.data() + kCountOffset, sizeof v);
    return v;
}

void SetCount(IndexPage& p, int32_t count) {
    int16_t v = static_cast<int16_t>(count);
    std::memcpy(p.data() + kCountOffset, &v, sizeof v);
}

void SetFlags(IndexPage& p, uint16_t flags) {
    p[0] = static_cast<uint8_t>(flags);
    p[1] = static_cast<uint8_t>(flags >> 8);
}

// Runs one operation inside Begin and End; the first failure is the result.
template <typename Operation>
int32_t Within(IndexAccess& access, Operation operation) {
    int32_t code = access.Begin();
    if (code != kOk) {
        access.End();
        return code;
    }
    code = operation();
    int32_t ended = access.End();
    return code != kOk ? code : ended;
}
}  // namespace

int32_t IndexAccess::LeafRecord(const IndexPage& p, int32_t i) const {
    return LoadInt(p.data() + kPageEntriesOffset + i * EntrySize());
}

// Both page kinds use the same slots, a 4-byte number and then a key. Here i may equal the count,
// because the last child stands behind the last key without a key of its own.
int32_t IndexAccess::Child(const IndexPage& p, int32_t i) const {
    return LoadInt(p.data() + kPageEntriesOffset + i * EntrySize());
}

void IndexAccess::SetChild(IndexPage& p, int32_t i, int32_t child) const {
    StoreInt(p.data() + kPageEntriesOffset + i * EntrySize(), child);
}

// The result points either at raw or into buffer, so both must outlive its use. Update compares
// the pointer with its argument to see whether normalising took place.
const uint8_t* IndexAccess::Prepared(const uint8_t* raw, std::vector<uint8_t>& buffer) const {
    if (!KeysNeedNormalising(index_)) return raw;
    buffer.resize(index_.keyLength);
    NormaliseKey(index_, raw, buffer.data());
    return buffer.data();
}

// The tree operations read their pages through here, so they can compute offsets from a count
// known to lie between 0 and maxEntries. An internal page needs at least one key, while an empty
// leaf is accepted, because deleting the last entry of the index leaves one as the root.
int32_t IndexAccess::LoadTreePage(int32_t n, IndexPage& page, bool* internal) {
    if (n < 1 || n >= HeaderInt(kIxPageCount)) return kErrNotIndexFile;
    int32_t code = ReadPage(n, page);
    if (code != kOk) return code;
    uint16_t flags = static_cast<uint16_t>(page[0] | page[1] << 8);
    int32_t count = Count(page);
    if ((flags & kPageFree) || count < 0 || count > index_.maxEntries) return kErrNotIndexFile;
    *internal = (flags & kPageInternal) != 0;
    if (*internal && count < 1) return kErrNotIndexFile;
    return kOk;
}

// Walks from the root to the leaf where key belongs and records each step in path_: the child
// taken in an internal page, the first entry not below key in the leaf. A separator is the upper
// bound of the child to its left. With separators 10, 20 and 30, key 20 takes child 1, 25 takes
// child 2 and 35 takes child 3. recordNumber stays -1 unless this leaf holds an equal key.
int32_t IndexAccess::SearchPrepared(const uint8_t* key, int32_t* recordNumber) {
    *recordNumber = -1;
    path_.clear();
    int32_t n = HeaderInt(kIxRoot);
    for (;;) {
        // A path cannot be longer than the file has pages, so child pointers that form a loop end
        // in an error, not an endless walk.
        if (static_cast<int64_t>(path_.size()) >= HeaderInt(kIxPageCount)) return kErrNotIndexFile;
        IndexPage page;
        bool internal = false;
        int32_t code = LoadTreePage(n, page, &internal);
        if (code != kOk) return code;
        int32_t count = Count(page);
        if (internal) {
            int32_t i = 0;
            // Testing the last key first also bounds the scan below, which then stops at count - 1
            // at the latest.
            if (CompareKeys(index_, key, NodeKey(page, count - 1)) > 0)
                i = count;
            else
                while (CompareKeys(index_, NodeKey(page, i), key) < 0) ++i;
            path_.push_back({n, i});
            n = Child(page, i);
            continue;
        }
        int32_t position = 0;
        while (position < count && CompareKeys(index_, LeafKey(page, position), key) < 0) ++position;
        path_.push_back({n, position});
        if (position < count && CompareKeys(index_, LeafKey(page, position), key) == 0)
            *recordNumber = LeafRecord(page, position);
        return kOk;
    }
}

int32_t IndexAccess::Search(const uint8_t* key, int32_t* recordNumber) {
    std::vector<uint8_t> buffer;
    const uint8_t* k = Prepared(key, buffer);
    return Within(*this, [&] { return SearchPrepared(k, recordNumber); });
}

// Moves path_, left by a search, one entry forward without using links between leaves. It climbs
// to the nearest ancestor with a child further right, steps into that child and follows first
// children down to a leaf. It calls neither Begin nor End itself; inserting and deleting call it
// between theirs.
int32_t IndexAccess::Next() {
    if (path_.empty()) return kErrNotIndexFile;
    IndexPage leaf;
    bool internal = false;
    int32_t code = LoadTreePage(path_.back().page, leaf, &internal);
    if (code != kOk) return code;
    if (internal) return kErrNotIndexFile;
    int32_t leafCount = Count(leaf);
    if (path_.back().position < leafCount - 1) {
        ++path_.back().position;
        return kOk;
    }
    int level = static_cast<int>(path_.size()) - 2;
    IndexPage page;
    for (; level >= 0; --level) {
        code = LoadTreePage(path_[level].page, page, &internal);
        if (code != kOk) return code;
        if (path_[level].position < Count(page)) break;
    }
    if (level < 0) {
        // One past the last entry, so that an insertion after kErrIndexEnd appends to the last
        // leaf.
        path_.back().position = leafCount;
        return kErrIndexEnd;
    }
    ++path_[level].position;
    path_.resize(level + 1);
    int32_t n = Child(page, path_[level].position);
    for (;;) {
        if (static_cast<int64_t>(path_.size()) >= HeaderInt(kIxPageCount)) return kErrNotIndexFile;
        code = LoadTreePage(n, page, &internal);
        if (code != kOk) return code;
        path_.push_back({n, 0});
        if (!internal) return Count(page) > 0 ? kOk : kErrNotIndexFile;
        n = Child(page, 0);
    }
}

// The key returned points into leaf and holds only while that page image is unchanged. A position
// just past the last entry is valid and gives a null key, with recordNumber left as it was.
int32_t IndexAccess::EntryAtPath(IndexPage& leaf, int32_t* recordNumber, const uint8_t** key) {
    bool internal = false;
    int32_t code = LoadTreePage(path_.back().page, leaf, &internal);
    if (code != kOk) return code;
    int32_t position = path_.back().position;
    if (internal || position < 0 || position > Count(leaf)) return kErrNotIndexFile;
    if (position == Count(leaf)) {
        *key = nullptr;
        return kOk;
    }
    *recordNumber = LeafRecord(leaf, position);
    *key = LeafKey(leaf, position);
    return kOk;
}

int32_t IndexAccess::SeekFirstEntry(const uint8_t* key, IndexPage& leaf, int32_t* recordNumber, const uint8_t** at) {
    int32_t found = -1;
    int32_t code = SearchPrepared(key, &found);
    if (code != kOk) return code;
    code = EntryAtPath(leaf, recordNumber, at);
    if (code != kOk || *at != nullptr) return code;
    // Past the leaf's last entry: equal keys may go on in the next leaf.
    std::vector<PathStep> saved = path_;
    code = Next();
    if (code == kOk) code = EntryAtPath(leaf, recordNumber, at);
    if (code == kErrIndexEnd || (code == kOk && CompareKeys(index_, *at, key) != 0)) {
        // No equal key follows. Going back makes an insertion append to the leaf the search chose,
        // on the side of the separator where a later search will look for it.
        path_ = saved;
        *at = nullptr;
        return kOk;
    }
    return code;
}

// Equal keys are kept in rising order of record number, so the walk stops at the first greater
// one. With 3 and 7 already under a key, 5 passes 3 and goes in before 7. If the same key and
// record number are already there, nothing is added and the result is kOk.
int32_t IndexAccess::InsertPrepared(const uint8_t* key, int32_t recordNumber) {
    IndexPage leaf;
    const uint8_t* at = nullptr;
    int32_t number = 0;
    int32_t code = SeekFirstEntry(key, leaf, &number, &at);
    if (code != kOk) return code;
    while (at != nullptr && CompareKeys(index_, at, key) == 0 && number <= recordNumber) {
        if (number == recordNumber) return kOk;
        code = Next();
        if (code == kErrIndexEnd) break;
        if (code != kOk) return code;
        code = EntryAtPath(leaf, &number, &at);
        if (code != kOk) return code;
    }
    return InsertAtLeaf(key, recordNumber);
}

int32_t IndexAccess::InsertAtLeaf(const uint8_t* key, int32_t recordNumber) {
    const int32_t e = EntrySize(), max = index_.maxEntries, min = index_.minEntries;
    const PathStep step = path_.back();
    IndexPage leaf;
    bool internal = false;
    int32_t code = LoadTreePage(step.page, leaf, &internal);
    if (code != kOk) return code;
    int32_t count = Count(leaf), position = step.position;

    std::vector<uint8_t> entries(static_cast<size_t>(count + 1) * e);
    uint8_t* base = leaf.data() + kPageEntriesOffset;
    std::memcpy(entries.data(), base, static_cast<size_t>(position) * e);
    StoreInt(entries.data() + position * e, recordNumber);
    std::memcpy(entries.data() + position * e + 4, key, index_.keyLength);
    std::memcpy(entries.data() + (position + 1) * e, base + position * e, static_cast<size_t>(count - position) * e);

    if (count < max) {
        std::memcpy(base, entries.data(), entries.size());
        SetCount(leaf, count + 1);
        SetFlags(leaf, 0);
        return WritePage(step.page, leaf);
    }
    int32_t right = 0;
    code = AllocatePage(&right);
    if (code != kOk) return code;
    // With a maximum of 6 and a minimum of 3, the 7 entries split into 3 and 4. The left half
    // keeps the old page number, so the parent's pointer to it stays valid and only the right page
    // must be entered above. The separator is a copy of the left half's greatest key, whose entry
    // stays in the leaf.
    IndexPage left(index_.pageSize, 0), split(index_.pageSize, 0);
    std::memcpy(left.data() + kPageEntriesOffset, entries.data(), static_cast<size_t>(min) * e);
    SetCount(left, min);
    std::memcpy(split.data() + kPageEntriesOffset, entries.data() + min * e, static_cast<size_t>(count + 1 - min) * e);
    SetCount(split, count + 1 - min);
    std::vector<uint8_t> separator(entries.data() + (min - 1) * e + 4, entries.data() + (min - 1) * e + 4 + index_.keyLength);
    code = WritePage(step.page, left);
    if (code == kOk) code = WritePage(right, split);
    if (code != kOk) return code;
    return CarryUp(path_.size() - 1, std::move(separator), right);
}

// Enters rightPage beside the page that was split at level and goes on upwards while parents are
// full. For level 0 the loop does not run and a new root is made at once, with the old root as its
// left child. path_ is not adjusted, so a new search is needed before it is used again.
int32_t IndexAccess::CarryUp(size_t level, std::vector<uint8_t> separator, int32_t rightPage) {
    const int32_t max = index_.maxEntries, min = index_.minEntries, k = index_.keyLength;
    for (size_t l = level; l-- > 0;) {
        const PathStep step = path_[l];
        IndexPage page;
        bool internal = false;
        int32_t code = LoadTreePage(step.page, page, &internal);
        if (code != kOk) return code;
        if (!internal) return kErrNotIndexFile;
        int32_t count = Count(page), p = step.position;
        // Keys and children as arrays, the new pair put in place.
        std::vector<std::vector<uint8_t>> keys;
        std::vector<int32_t> children;
        for (int32_t i = 0; i <= count; ++i) {
            children.push_back(Child(page, i));
            if (i < count) keys.emplace_back(NodeKey(page, i), NodeKey(page, i) + k);
        }
        // The separator goes before the old key p, the new page after child p. With keys 10, 20
        // and children A, B, C, splitting B into B and D at 15 gives keys 10, 15, 20 and children
        // A, B, D, C.
        keys.insert(keys.begin() + p, separator);
        children.insert(children.begin() + p + 1, rightPage);

        auto fill = [&](IndexPage& target, int32_t firstKey, int32_t keyCount) {
            std::fill(target.begin(), target.end(), 0);
            SetFlags(target, kPageInternal);
            SetCount(target, keyCount);
            for (int32_t i = 0; i <= keyCount; ++i) {
                SetChild(target, i, children[firstKey + i]);
                if (i < keyCount) std::memcpy(NodeKey(target, i), keys[firstKey + i].data(), k);
            }
        };
        if (count < max) {
            fill(page, 0, count + 1);
            return WritePage(step.page, page);
        }
        int32_t newPage = 0;
        code = AllocatePage(&newPage);
        if (code != kOk) return code;
        IndexPage split(index_.pageSize, 0);
        // Of 7 keys with a minimum of 3, keys 0 to 2 stay, keys 4 to 6 move to the new page and
        // key 3 goes up. Unlike a leaf's separator, it is kept in neither half.
        fill(page, 0, min);
        fill(split, min + 1, count - min);
        code = WritePage(step.page, page);
        if (code == kOk) code = WritePage(newPage, split);
        if (code != kOk) return code;
        separator = keys[min];
        rightPage = newPage;
    }
    int32_t root = 0;
    int32_t code = AllocatePage(&root);
    if (code != kOk) return code;
    IndexPage page(index_.pageSize, 0);
    SetFlags(page, kPageInternal);
    SetCount(page, 1);
    SetChild(page, 0, path_[0].page);
    std::memcpy(NodeKey(page, 0), separator.data(), k);
    SetChild(page, 1, rightPage);
    code = WritePage(root, page);
    if (code != kOk) return code;
    // The header is pointed at the new root only after that page has been written.
    SetHeader(kIxRoot, root);
    return kOk;
}

int32_t IndexAccess::Insert(const uint8_t* key, int32_t recordNumber) {
    std::vector<uint8_t> buffer;
    const uint8_t* k = Prepared(key, buffer);
    return Within(*this, [&] { return InsertPrepared(k, recordNumber); });
}

// Key and record number must both match. Because equal keys stand in rising order of record
// number, a greater number proves that the entry is missing.
int32_t IndexAccess::DeletePrepared(const uint8_t* key, int32_t recordNumber) {
    IndexPage leaf;
    const uint8_t* at = nullptr;
    int32_t number = 0;
    int32_t code = SeekFirstEntry(key, leaf, &number, &at);
    if (code != kOk) return code;
    for (;;) {
        if (at == nullptr || CompareKeys(index_, at, key) != 0 || number > recordNumber) return kErrIndexEntryNotFound;
        if (number == recordNumber) return RemoveAtLeaf();
        code = Next();
        if (code == kErrIndexEnd) return kErrIndexEntryNotFound;
        if (code != kOk) return code;
        code = EntryAtPath(leaf, &number, &at);
        if (code != kOk) return code;
    }
}

// Leaves are not merged when they run low; a leaf is freed only when its last entry goes. A root
// leaf stays as an empty page instead, since the header must still name a tree page.
int32_t IndexAccess::RemoveAtLeaf() {
    const int32_t e = EntrySize();
    const PathStep step = path_.back();
    IndexPage leaf;
    bool internal = false;
    int32_t code = LoadTreePage(step.page, leaf, &internal);
    if (code != kOk) return code;
    int32_t count = Count(leaf), position = step.position;
    if (count == 1) {
        if (path_.size() == 1) {
            std::fill(leaf.begin(), leaf.end(), 0);
            return WritePage(step.page, leaf);
        }
        code = FreePage(step.page);
        if (code != kOk) return code;
        return RemovePointer(path_.size() - 2);
    }
    // The leaf's greatest entry is going, so the separator above takes the key before it. That
    // entry exists because count is at least 2 here.
    if (position == count - 1) {
        std::vector<uint8_t> last(LeafKey(leaf, position - 1), LeafKey(leaf, position - 1) + index_.keyLength);
        code = ReplaceSeparatorAbove(path_.size() - 1, last.data());
        if (code != kOk) return code;
    }
    uint8_t* base = leaf.data() + kPageEntriesOffset;
    std::memmove(base + position * e, base + (position + 1) * e, static_cast<size_t>(count - 1 - position) * e);
    std::memset(base + (count - 1) * e, 0, e);
    SetCount(leaf, count - 1);
    return WritePage(step.page, leaf);
}

// The separator for this subtree is in the nearest ancestor where the path does not take the last
// child. Separators further up bound larger subtrees that end elsewhere, so they stay. If the path
// takes the last child everywhere, there is no separator to change.
int32_t IndexAccess::ReplaceSeparatorAbove(size_t level, const uint8_t* key) {
    for (size_t l = level; l-- > 0;) {
        IndexPage page;
        bool internal = false;
        int32_t code = LoadTreePage(path_[l].page, page, &internal);
        if (code != kOk) return code;
        int32_t position = path_[l].position;
        if (position < Count(page)) {
            if (std::memcmp(NodeKey(page, position), key, index_.keyLength) == 0) return kOk;
            std::memcpy(NodeKey(page, position), key, index_.keyLength);
            return WritePage(path_[l].page, page);
        }
    }
    return kOk;
}

// Has to go down to a leaf because a page stores no key for its last child.
int32_t IndexAccess::GreatestKey(int32_t n, std::vector<uint8_t>& key) {
    for (int32_t depth = 0; depth < HeaderInt(kIxPageCount); ++depth) {
        IndexPage page;
        bool internal = false;
        int32_t code = LoadTreePage(n, page, &internal);
        if (code != kOk) return code;
        int32_t count = Count(page);
        if (internal) {
            n = Child(page, count);
            continue;
        }
        if (count == 0) return kErrNotIndexFile;
        key.assign(LeafKey(page, count - 1), LeafKey(page, count - 1) + index_.keyLength);
        return kOk;
    }
    return kErrNotIndexFile;
}

// Removes the pointer to a child page that is already freed, while keeping at least one key in
// each internal page. If the page has only one key, its remaining child is handed to a sibling
// with room, or children are borrowed from a full sibling. Handing the child over frees this page
// too, so the same work repeats one level up.
int32_t IndexAccess::RemovePointer(size_t level) {
    const int32_t e = EntrySize(), k = index_.keyLength, max = index_.maxEntries, min = index_.minEntries;
    const PathStep step = path_[level];
    IndexPage page;
    bool internal = false;
    int32_t code = LoadTreePage(step.page, page, &internal);
    if (code != kOk) return code;
    if (!internal) return kErrNotIndexFile;
    int32_t count = Count(page), p = step.position;

    if (count >= 2) {
        // Child p with the key to its right, or for the last child the key to its left.
        uint8_t* from = p < count ? page.data() + kPageEntriesOffset + p * e : NodeKey(page, p - 1);
        // A child and a key together are one entry size, so one move serves both cases. Removing B
        // from children A, B, C, D with keys 1, 2, 3 leaves A, C, D with keys 1, 3; removing D
        // leaves A, B, C with keys 1, 2.
        uint8_t* end = page.data() + kPageEntriesOffset + 4 + count * e;
        std::memmove(from, from + e, end - (from + e));
        std::memset(end - e, 0, e);
        SetCount(page, count - 1);
        path_[level].position = std::min(p, count - 1);
        code = WritePage(step.page, page);
        if (code != kOk) return code;
        if (path_[level].position == count - 1) {
            std::vector<uint8_t> greatest;
            code = GreatestKey(step.page, greatest);
            if (code != kOk) return code;
            return ReplaceSeparatorAbove(level, greatest.data());
        }
        return kOk;
    }

    // One key means two children, so 1 - p is the one that stays. It cannot stay alone here, since
    // LoadTreePage refuses an internal page without keys. If this page is the root, the child
    // becomes the root and the tree loses a level.
    const int32_t c = Child(page, 1 - p);
    if (level == 0) {
        SetHeader(kIxRoot, c);
        return FreePage(step.page);
    }
    const PathStep up = path_[level - 1];
    IndexPage parent;
    code = LoadTreePage(up.page, parent, &internal);
    if (code != kOk) return code;
    const int32_t gp = up.position, parentCount = Count(parent);

    // Keys and children of a page as arrays, and back.
    struct Node {
        std::vector<std::vector<uint8_t>> keys;
        std::vector<int32_t> children;
    };
    auto take = [&](const IndexPage& source) {
        Node node;
        IndexPage copy = source;
        int32_t n = Count(copy);
        for (int32_t i = 0; i <= n; ++i) {
            node.children.push_back(Child(copy, i));
            if (i < n) node.keys.emplace_back(NodeKey(copy, i), NodeKey(copy, i) + k);
        }
        return node;
    };
    auto store = [&](int32_t number, const Node& node) {
        IndexPage target(index_.pageSize, 0);
        SetFlags(target, kPageInternal);
        SetCount(target, static_cast<int32_t>(node.keys.size()));
        for (size_t i = 0; i < node.children.size(); ++i) {
            SetChild(target, static_cast<int32_t>(i), node.children[i]);
            if (i < node.keys.size()) std::memcpy(NodeKey(target, static_cast<int32_t>(i)), node.keys[i].data(), k);
        }
        return WritePage(number, target);
    };
    auto setParentKey = [&](int32_t position, const std::vector<uint8_t>& key) {
        IndexPage fresh;
        bool unused = false;
        int32_t c2 = LoadTreePage(up.page, fresh, &unused);
        if (c2 != kOk) return c2;
        if (std::memcmp(NodeKey(fresh, position), key.data(), k) == 0) return static_cast<int32_t>(kOk);
        std::memcpy(NodeKey(fresh, position), key.data(), k);
        return WritePage(up.page, fresh);
    };
    auto loadSibling = [&](int32_t number, IndexPage& sibling) {
        bool siblingInternal = false;
        int32_t c2 = LoadTreePage(number, sibling, &siblingInternal);
        return c2 == kOk && !siblingInternal ? static_cast<int32_t>(kErrNotIndexFile) : c2;
    };

    IndexPage left, right;
    // 0 can stand for no sibling because page 0 is the header.
    const int32_t leftNumber = gp > 0 ? Child(parent, gp - 1) : 0;
    const int32_t rightNumber = gp < parentCount ? Child(parent, gp + 1) : 0;
    if (leftNumber != 0) {
        code = loadSibling(leftNumber, left);
        if (code != kOk) return code;
    }
    if (rightNumber != 0) {
        code = loadSibling(rightNumber, right);
        if (code != kOk) return code;
    }

    std::vector<uint8_t> greatestC;
    if (leftNumber != 0 && Count(left) < max) {
        // The left page's greatest key is read before c is added, as it becomes the separator
        // between the old children and c. The parent key after the left page then becomes c's
        // greatest key, and this must happen before RemovePointer rearranges the parent.
        std::vector<uint8_t> greatestL;
        code = GreatestKey(leftNumber, greatestL);
        if (code == kOk) code = GreatestKey(c, greatestC);
        if (code != kOk) return code;
        Node node = take(left);
        node.keys.push_back(greatestL);
        node.children.push_back(c);
        code = store(leftNumber, node);
        if (code == kOk) code = FreePage(step.page);
        if (code == kOk) code = setParentKey(gp - 1, greatestC);
        if (code != kOk) return code;
        return RemovePointer(level - 1);
    }
    if (rightNumber != 0 && Count(right) < max) {
        // c goes in front with its own greatest key as separator. The right page's greatest key
        // stays the same, so no parent key needs a new value.
        code = GreatestKey(c, greatestC);
        if (code != kOk) return code;
        Node node = take(right);
        node.keys.insert(node.keys.begin(), greatestC);
        node.children.insert(node.children.begin(), c);
        code = store(rightNumber, node);
        if (code == kOk) code = FreePage(step.page);
        if (code != kOk) return code;
        return RemovePointer(level - 1);
    }
    if (leftNumber == 0) {
        if (rightNumber == 0) return kErrNotIndexFile;
        code = GreatestKey(c, greatestC);
        if (code != kOk) return code;
        // The right sibling is full. With 6 keys and a minimum of 3, this page takes 3 of its 7
        // children, and both pages end with 4 children and 3 keys. The sibling's key at the cut is
        // dropped, and the greatest key now below this page replaces the separator above.
        Node from = take(right), mine;
        mine.children.push_back(c);
        mine.keys.push_back(greatestC);
        mine.keys.insert(mine.keys.end(), from.keys.begin(), from.keys.begin() + (min - 1));
        mine.children.insert(mine.children.end(), from.children.begin(), from.children.begin() + min);
        from.keys.erase(from.keys.begin(), from.keys.begin() + min);
        from.children.erase(from.children.begin(), from.children.begin() + min);
        code = store(step.page, mine);
        if (code == kOk) code = store(rightNumber, from);
        std::vector<uint8_t> greatest;
        if (code == kOk) code = GreatestKey(step.page, greatest);
        if (code != kOk) return code;
        return ReplaceSeparatorAbove(level, greatest.data());
    }
    std::vector<uint8_t> oldGreatestL;
    code = GreatestKey(leftNumber, oldGreatestL);
    if (code != kOk) return code;
    // The left sibling is full, so its last min children move in front of c, separated from it by
    // the sibling's former greatest key. With 6 keys and a minimum of 3, both pages again end with
    // 4 children and 3 keys. The parent key between them then becomes the left page's new greatest
    // key.
    Node from = take(left), mine;
    const int32_t leftCount = static_cast<int32_t>(from.keys.size());
    mine.children.assign(from.children.end() - min, from.children.end());
    mine.children.push_back(c);
    mine.keys.assign(from.keys.end() - (min - 1), from.keys.end());
    mine.keys.push_back(oldGreatestL);
    from.keys.resize(leftCount - min);
    from.children.resize(leftCount - min + 1);
    code = store(step.page, mine);
    if (code == kOk) code = store(leftNumber, from);
    std::vector<uint8_t> greatestL;
    if (code == kOk) code = GreatestKey(leftNumber, greatestL);
    if (code != kOk) return code;
    return setParentKey(gp - 1, greatestL);
}

int32_t IndexAccess::Delete(const uint8_t* key, int32_t recordNumber) {
    std::vector<uint8_t> buffer;
    const uint8_t* k = Prepared(key, buffer);
    return Within(*this, [&] { return DeletePrepared(k, recordNumber); });
}

int32_t IndexAccess::Update(const uint8_t* oldKey, const uint8_t* newKey, int32_t recordNumber) {
    if (std::memcmp(oldKey, newKey, index_.keyLength) == 0) return kOk;
    std::vector<uint8_t> oldBuffer, newBuffer;
    const uint8_t* o = Prepared(oldKey, oldBuffer);
    const uint8_t* n = Prepared(newKey, newBuffer);
    // Keys that differ raw can be equal once normalised, as Smith and SMITH are under
    // IgnoreAsciiCase, and the entry then stays in place. Without normalising, the raw comparison
    // above has already shown that they differ.
    if (o != oldKey && std::memcmp(o, n, index_.keyLength) == 0) return kOk;
    return Within(*this, [&] {
        DeletePrepared(o, recordNumber);
        // InsertPrepared searches afresh, since deleting may have freed or rearranged pages that
        // path_ names.
        return InsertPrepared(n, recordNumber);
    });
}

}  // namespace db
