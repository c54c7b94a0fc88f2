// Index files built byte by byte for the index tests, and a checker that
// reads the whole file and verifies the tree against a model.
#pragma once

#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/IndexDescriptor.h"
#include "db/IndexFile.h"
#include "db/IndexKeys.h"

namespace testing_support {

// The name is only pointed to, so it must outlive the call that builds the header; string literals
// do.
struct IndexPart {
    const char* name;
    int32_t type;  // field type, or minus the width of a text part
};

// A 224-byte header of a fresh index (page count 2, root 1).
inline std::vector<uint8_t> IndexHeaderImage(int32_t pageSize, const std::vector<IndexPart>& parts,
                                             int32_t collation = 0, int32_t flags = 0) {
    // Fields that are not set below stay zero, including the unused name and type slots.
    std::vector<uint8_t> h(db::kIndexHeaderSize, 0);
    std::memcpy(h.data(), "WENX", 4);
    int32_t keyLength = 0;
    for (const IndexPart& p : parts) keyLength += db::PartSize(p.type);
    // Each pair is a header offset and the value stored there. The key length is the sum of the
    // part sizes, so it always agrees with the parts passed in.
    const int32_t ints[][2] = {{db::kIxVersion, 0x10000}, {db::kIxCollation, collation}, {db::kIxKeyFlags, flags},
                               {db::kIxPageCount, 2}, {db::kIxFreeCount, 0}, {db::kIxFreeHead, 0},
                               {db::kIxRoot, 1}, {db::kIxPageSize, pageSize}, {db::kIxKeyLength, keyLength},
                               {db::kIxPartCount, static_cast<int32_t>(parts.size())}};
    for (const auto& f : ints) db::SetHeaderInt(h.data(), f[0], f[1]);
    // Only eight slots are filled, but the part count and key length above cover every part
    // passed. A header claiming nine parts can thus be built without writing past the slots.
    for (size_t k = 0; k < parts.size() && k < 8; ++k) {
        // Name slots are 17 bytes apart and at most 16 are copied, so the last byte stays zero and
        // ends even a full-length name. For k = 2 the name goes to +34 and the type to +8.
        std::strncpy(reinterpret_cast<char*>(h.data()) + db::kIxPartNames + 17 * k, parts[k].name, 16);
        db::SetHeaderInt(h.data(), db::kIxPartTypes + 4 * static_cast<int32_t>(k), parts[k].type);
    }
    return h;
}

// The header page followed by an empty root leaf.
inline std::vector<uint8_t> FreshIndexImage(const std::vector<uint8_t>& header, int32_t pageSize) {
    // An all-zero page already is an empty leaf, with flags 0 and count 0, so page 1 needs no
    // further setup. The header must fit into the first page.
    std::vector<uint8_t> image(2 * static_cast<size_t>(pageSize), 0);
    std::memcpy(image.data(), header.data(), header.size());
    return image;
}

inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // CREATE_ALWAYS discards old content, so a shorter image leaves no tail of a longer one. An
    // empty vector gives an empty file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    // Write sharing lets the file be read while another handle still has it open for writing.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> bytes;
    // A missing file gives the same empty result as a file without content.
    if (h == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(h, nullptr));
    DWORD done = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    return bytes;
}

using IndexEntry = std::pair<std::string, int32_t>;  // stored key bytes, record number

// Walks a whole index file image; returns an empty text when the tree, the
// free list and the page count are sound, else what is wrong. The entries
// found are appended to entries in tree order.
class TreeChecker {
public:
    TreeChecker(const db::IndexDescriptor& index, const std::vector<uint8_t>& image) : index_(index), image_(image) {}

    // The image must hold at least the header. The steps build on each other: the length check
    // bounds all page reads, the walk marks the tree's pages, and the free list marks the rest.
    // The entry list should be empty on entry, since the order check covers all of it.
    std::string Check(std::vector<IndexEntry>& entries) {
        const uint8_t* h = image_.data();
        pageCount_ = db::GetHeaderInt(h, db::kIxPageCount);
        if (static_cast<int64_t>(image_.size()) != static_cast<int64_t>(pageCount_) * index_.pageSize)
            return "file length " + std::to_string(image_.size()) + " for page count " + std::to_string(pageCount_);
        // The walk and the free list share these marks, so a page that is in both is found as well
        // as a repeated one.
        used_.assign(pageCount_, false);
        leafDepth_ = -1;
        std::string problem = Walk(db::GetHeaderInt(h, db::kIxRoot), 0, true, entries);
        if (!problem.empty()) return problem;
        for (size_t k = 1; k < entries.size(); ++k) {
            int order = db::CompareKeys(index_, U(entries[k - 1].first), U(entries[k].first));
            // Equal keys are allowed only with rising record numbers: (K, 3), (K, 7) passes, while
            // (K, 7), (K, 7) is reported.
            if (order > 0 || (order == 0 && entries[k - 1].second >= entries[k].second))
                return "entries out of order at " + std::to_string(k);
        }
        int32_t freeCount = db::GetHeaderInt(h, db::kIxFreeCount);
        int32_t seen = 0;
        for (int32_t p = db::GetHeaderInt(h, db::kIxFreeHead), previous = 0; p != 0; ++seen) {
            // A cycle meets a page already marked, so the loop ends even on a damaged list.
            if (p < 1 || p >= pageCount_ || used_[p] || seen > pageCount_) return "free list broken at " + std::to_string(p);
            used_[p] = true;
            const uint8_t* page = Page(p);
            if (Int(page) != 2) return "free page " + std::to_string(p) + " not marked free";
            // Free pages hold the mark 2, the previous page and the next page as three integers.
            // The back link is compared from the second page on.
            if (seen > 0 && Int(page + 4) != previous) return "free page " + std::to_string(p) + " previous link";
            previous = p;
            p = Int(page + 8);
        }
        if (seen != freeCount) return "free count " + std::to_string(freeCount) + ", listed " + std::to_string(seen);
        // Page 0 is the header and is skipped. With four pages, a tree on 1 and 3 and an empty
        // free list, page 2 is reported as lost.
        for (int32_t p = 1; p < pageCount_; ++p)
            if (!used_[p]) return "page " + std::to_string(p) + " neither in the tree nor free";
        return "";
    }

private:
    static const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
    // Copied because entries need not be aligned: with a key length of 5 they start at 4, 13 and
    // 22.
    static int32_t Int(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
    const uint8_t* Page(int32_t n) const { return image_.data() + static_cast<size_t>(n) * index_.pageSize; }

    // Goes depth first from left to right, so entries arrive in key order if the tree is sound.
    // The range is tested before the page number is used as an index.
    std::string Walk(int32_t n, int depth, bool isRoot, std::vector<IndexEntry>& entries) {
        if (n < 1 || n >= pageCount_ || used_[n]) return "bad or repeated page " + std::to_string(n);
        used_[n] = true;
        const uint8_t* page = Page(n);
        uint16_t flags = static_cast<uint16_t>(page[0] | page[1] << 8);
        int16_t count;
        std::memcpy(&count, page + 2, 2);
        // An entry is a 4-byte number followed by the key, in leaves and internal pages alike.
        const int32_t e = index_.keyLength + 4;
        if (count < 0 || count > index_.maxEntries) return "count out of range on page " + std::to_string(n);
        if (flags == 0) {
            if (count == 0 && !isRoot) return "empty leaf " + std::to_string(n);
            // The first leaf reached sets the depth that all others must match.
            if (leafDepth_ >= 0 && leafDepth_ != depth) return "leaves at different depths";
            leafDepth_ = depth;
            for (int i = 0; i < count; ++i) {
                const uint8_t* entry = page + 4 + i * e;
                entries.emplace_back(std::string(reinterpret_cast<const char*>(entry + 4), index_.keyLength), Int(entry));
            }
            return "";
        }
        if (flags != 1 || count < 1) return "bad internal page " + std::to_string(n);
        // An internal page with count keys has count + 1 children. With e = 14 and count 2, the
        // children are at 4, 18 and 32 and the keys at 8 and 22.
        for (int i = 0; i <= count; ++i) {
            // Remembers where this child's entries begin, so that only they are compared with the
            // separators around it. As this happens at each level, an entry is held against the
            // separators of all its ancestors.
            size_t before = entries.size();
            std::string problem = Walk(Int(page + 4 + i * e), depth + 1, false, entries);
            if (!problem.empty()) return problem;
            for (size_t k = before; k < entries.size(); ++k) {
                const uint8_t* key = U(entries[k].first);
                // A key equal to its separator is accepted on both sides, so duplicates may span
                // two neighbouring children.
                if (i < count && db::CompareKeys(index_, key, page + 8 + i * e) > 0)
                    return "key above its separator under page " + std::to_string(n);
                if (i > 0 && db::CompareKeys(index_, key, page + 8 + (i - 1) * e) < 0)
                    return "key below its separator under page " + std::to_string(n);
            }
        }
        return "";
    }

    // Both are references, so the descriptor and the image must outlive the checker.
    const db::IndexDescriptor& index_;
    const std::vector<uint8_t>& image_;
    int32_t pageCount_ = 0;
    int leafDepth_ = -1;
    std::vector<bool> used_;
};

}  // namespace testing_support
