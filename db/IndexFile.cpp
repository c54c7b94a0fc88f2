/*
 * Opens an index file and refuses it unless its header agrees with the database it belongs to.
 * OpenIndexFile settles the path, locks the file and reads the header image, which
 * CheckIndexHeader judges, first on its own numbers and then, through CheckParts, against the
 * field list. What passes becomes an IndexDescriptor, the layout that the key and tree code work
 * from. The order of the checks matters, since later ones divide by or loop over values that
 * earlier ones have bounded.
 */
#include "db/IndexFile.h"

#include <cstdint>
#include <cstring>

#include "db/DatabaseError.h"
#include "db/Gbk.h"
#include "db/HanziSortTables.h"
#include "db/IndexKeys.h"
#include "db/Locking.h"

namespace db {

namespace {
constexpr int32_t kMinIndexPageCount = 2;

std::string PartName(const uint8_t* header, int part) {
    const char* name = reinterpret_cast<const char*>(header + kIxPartNames + part * kIndexPartNameBytes);
    return std::string(name, strnlen(name, kIndexPartNameBytes - 1));
}

// Finds the field of each key part by name, not by position, and fills partField and partType as
// it goes. index.partCount must already be within kMaxIndexParts, because it drives the writes
// into both arrays.
int32_t CheckParts(const uint8_t* header, const std::vector<FieldDescriptor>& fields, IndexDescriptor& index) {
    int32_t keySum = 0;
    for (int k = 0; k < index.partCount; ++k) {
        int32_t type = GetHeaderInt(header, kIxPartTypes + 4 * k);
        if (type == static_cast<int32_t>(FieldType::Text) || type == static_cast<int32_t>(FieldType::ByteSet) ||
            type == static_cast<int32_t>(FieldType::Memo))
            return kErrNotIndexFile;
        std::string name = PartName(header, k);
        if (name.empty()) return kErrNotIndexFile;
        int field = -1;
        for (size_t f = 0; f < fields.size() && field < 0; ++f)
            if (EqualsIgnoreCase(DescriptorName(fields[f]), name)) field = static_cast<int>(f);
        if (field < 0) return kErrIndexFieldMissing;
        const FieldDescriptor& d = fields[field];
        // A text part carries its width as a negative type, so -20 is compared as Text here and
        // gets the size 20 from PartSize.
        int32_t partKind = type < 0 ? static_cast<int32_t>(FieldType::Text) : type;
        if (partKind != d.type) return kErrIndexFieldTypeMismatch;
        int32_t size = PartSize(type);
        if (size <= 0 || size != StoredSize(d.type, d.width)) return kErrIndexFieldSize;
        for (int j = 0; j < k; ++j)
            if (EqualsIgnoreCase(PartName(header, j), name)) return kErrNotIndexFile;
        index.partField[k] = field;
        index.partType[k] = type;
        keySum += size;
    }
    // CompareKeys finds each part by adding up part sizes, so the sum must match exactly: parts of
    // 4 and 20 bytes need a key length of 24.
    return keySum == index.keyLength ? kOk : kErrNotIndexFile;
}

// Keeps the trailing backslash so that a file name can be appended directly. The second byte of a
// GBK character can equal a backslash, so a plain byte search could cut a character in two.
std::string DirectoryOf(const std::string& fullPath) {
    size_t slash = FindLastSingleByte(fullPath, '\\');
    return slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
}

}  // namespace

int32_t GetHeaderInt(const uint8_t* header, int32_t offset) {
    int32_t v;
    std::memcpy(&v, header + offset, sizeof v);
    return v;
}

void SetHeaderInt(uint8_t* header, int32_t offset, int32_t value) { std::memcpy(header + offset, &value, sizeof value); }

int32_t CheckIndexHeader(const uint8_t* header, int64_t fileLength, int32_t mainVersion,
                         const std::vector<FieldDescriptor>& fields, IndexDescriptor& index) {
    index = {};
    if (std::memcmp(header, kIndexMagic, sizeof kIndexMagic) != 0) return kErrNotIndexFile;
    int32_t pageCount = GetHeaderInt(header, kIxPageCount);
    int32_t freeCount = GetHeaderInt(header, kIxFreeCount);
    int32_t freeHead = GetHeaderInt(header, kIxFreeHead);
    int32_t root = GetHeaderInt(header, kIxRoot);
    int32_t pageSize = GetHeaderInt(header, kIxPageSize);
    int32_t keyLength = GetHeaderInt(header, kIxKeyLength);
    int32_t partCount = GetHeaderInt(header, kIxPartCount);
    // pageSize and keyLength are bounded before MaxEntriesPerPage divides by a value built from
    // them. Page 0 is the header, so the root is at least 1. The limits also mean that a page
    // holds at least (512 - 8) / (80 + 4) = 6 entries, which keeps minEntries at 3 or more for
    // splitting and borrowing.
    if (pageCount < kMinIndexPageCount || freeCount < 0 || freeCount >= pageCount || freeHead < 0 ||
        freeHead >= pageCount || root < 1 || root >= pageCount || pageSize < kMinIndexPageSize || keyLength < 1 ||
        keyLength > kMaxIndexKeyLength || partCount < 1 || partCount > kMaxIndexParts ||
        MaxEntriesPerPage(pageSize, keyLength) > INT16_MAX)  // entry counts are stored in 16 bits
        return kErrNotIndexFile;
    // Only whole pages count: 1500 bytes at 512 per page give 2, too few for a page count of 3. A
    // longer file passes.
    if (fileLength / pageSize < pageCount) return kErrIndexFileSize;
    if (GetHeaderInt(header, kIxVersion) != mainVersion) return kErrIndexVersion;

    const int32_t collation = GetHeaderInt(header, kIxCollation);
    index.collation = static_cast<KeyCollation>(collation);
    index.keyFlags = GetHeaderInt(header, kIxKeyFlags);
    // Chinese collations need the sort-code tables; without them keys could
    // not be kept in the order an index made elsewhere has.
    if (index.collation != KeyCollation::Bytes &&
        ((index.collation != KeyCollation::HanziTable && index.collation != KeyCollation::HanziTableRemapped) ||
         CurrentHanziSortTables() == nullptr))
        return kErrNotIndexFile;
    index.pageSize = pageSize;
    index.keyLength = keyLength;
    index.maxEntries = MaxEntriesPerPage(pageSize, keyLength);
    index.minEntries = index.maxEntries / 2;
    index.partCount = partCount;
    return CheckParts(header, fields, index);
}

int32_t OpenIndexFile(const std::string& name, const std::string& mainFullPath, FileAccess access, ShareMode share,
                      int32_t mainVersion, const std::vector<FieldDescriptor>& fields,
                      const std::vector<std::string>& openPaths, OpenIndex& out) {
    std::string path = name;
    AppendDefaultExtension(path, kIndexExtension);
    if (FindLastSingleByte(path, '\\') == std::string::npos) path = DirectoryOf(mainFullPath) + path;

    auto file = std::make_unique<EncryptedFile>(0);
    int32_t code = OpenFileWithRetry(*file, path, access, share);
    if (code != kOk) return kErrIndexOpenFailed;
    code = LockFileBytes(*file, kWholeFileOffset, true);
    if (code != kOk) return code;
    code = [&]() -> int32_t {
        // The path reported by the opened file is compared, since the name given may lack a
        // directory or an extension.
        for (const std::string& open : openPaths)
            if (EqualsIgnoreCase(open, file->FullPath())) return kErrIndexAlreadyOpen;
        uint8_t header[kIndexHeaderSize] = {};
        uint32_t got = 0;
        if (file->Read(0, header, sizeof header, &got) != FileCause::None || got != sizeof header)
            return kErrNotIndexFile;
        int64_t length = 0;
        FileCause cause = file->Size(&length);
        if (cause != FileCause::None) return FileExceptionToError(cause);
        return CheckIndexHeader(header, length, mainVersion, fields, out.descriptor);
    }();
    LockFileBytes(*file, kWholeFileOffset, false);
    if (code != kOk) return code;
    // The file is handed over only after every check has passed. On an error out.file stays as it
    // was, but out.descriptor may already be reset or partly filled.
    out.fullPath = file->FullPath();
    out.title = PathTitle(out.fullPath);
    out.file = std::move(file);
    return kOk;
}

}  // namespace db
