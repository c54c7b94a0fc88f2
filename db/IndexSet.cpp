/*
 * Keeps a database's index files in step with its records and can refill them from the main file.
 * OpenIndexSet opens the named files one by one and hands them to an OpenIndexes object, whose
 * destructor closes them. A field change goes through BuildRawKey, which turns the old and the new
 * record into key bytes, and then to IndexAccess. A rebuild resets the file to an empty tree, then
 * reads the main file in chunks and inserts one key per record, all under the database's exclusive
 * lock.
 */
#include "db/IndexSet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "db/DatabaseError.h"
#include "db/IndexAccess.h"
#include "db/Locking.h"
#include "db/RecordDatabase.h"

namespace db {

namespace {
constexpr int64_t kRebuildChunkBytes = 163840;

// The loops go on after an index fails and report the first failure, so one bad index does not
// keep the others from being updated. BuildRawKey subscripts fields_ by partField, so the
// descriptors must stay in field-number order.
class OpenIndexes : public IndexSet {
public:
    OpenIndexes(std::vector<OpenIndex> indexes, std::vector<FieldDescriptor> fields, int32_t recordSize)
        : indexes_(std::move(indexes)), fields_(std::move(fields)), recordSize_(recordSize) {}
    ~OpenIndexes() override {
        for (OpenIndex& index : indexes_) index.file->Close();
    }

    bool UsesField(int32_t field) const override {
        for (const OpenIndex& index : indexes_)
            if (Contains(index.descriptor, field)) return true;
        return false;
    }

    // A key can have several parts, so both keys are built from the complete old and new records,
    // not from the changed field alone.
    int32_t UpdateField(int32_t field, const uint8_t* oldRecord, const uint8_t* newRecord, int32_t recordNumber) override {
        int32_t result = kOk;
        for (OpenIndex& index : indexes_) {
            if (!Contains(index.descriptor, field)) continue;
            std::vector<uint8_t> oldKey(index.descriptor.keyLength), newKey(index.descriptor.keyLength);
            int32_t code = kOk;
            if (!BuildRawKey(index.descriptor, fields_, oldRecord, recordSize_, oldKey.data()) ||
                !BuildRawKey(index.descriptor, fields_, newRecord, recordSize_, newKey.data())) {
                code = kErrIndexUpdateFailed;
            } else {
                IndexAccess access(index.descriptor, *index.file);
                code = access.Update(oldKey.data(), newKey.data(), recordNumber);
            }
            if (result == kOk) result = code;
        }
        return result;
    }

    int32_t InsertBlankRecord(int32_t recordNumber) override {
        int32_t result = kOk;
        for (OpenIndex& index : indexes_) {
            std::vector<uint8_t> key(index.descriptor.keyLength, 0);
            IndexAccess access(index.descriptor, *index.file);
            int32_t code = access.Insert(key.data(), recordNumber);
            if (result == kOk) result = code;
        }
        return result;
    }

    int32_t Rebuild(RecordDatabase& database) override {
        int32_t result = kOk;
        for (OpenIndex& index : indexes_) {
            int32_t code = RebuildIndex(database, fields_, index);
            if (result == kOk) result = code;
        }
        return result;
    }

private:
    static bool Contains(const IndexDescriptor& index, int32_t field) {
        for (int k = 0; k < index.partCount; ++k)
            if (index.partField[k] == field) return true;
        return false;
    }

    std::vector<OpenIndex> indexes_;
    std::vector<FieldDescriptor> fields_;
    int32_t recordSize_;
};

// Falls back to the calling step's own code only when the cause has no specific one.
int32_t CauseCode(FileCause cause, int32_t otherwise) {
    int32_t code = FileExceptionToError(cause);
    return code == kErrUnknown ? otherwise : code;
}

// Step 2 of a rebuild: an empty tree of two pages, written under the index lock.
int32_t ResetIndexFile(OpenIndex& index, uint8_t* header) {
    EncryptedFile& file = *index.file;
    const int32_t pageSize = index.descriptor.pageSize;
    uint32_t got = 0;
    // The rest of the header is read back so that it survives the reset; only the four tree values
    // change. The caller's buffer then matches the file and serves InsertAllRecords.
    FileCause cause = file.Read(0, header, kIndexHeaderSize, &got);
    if (cause != FileCause::None) return CauseCode(cause, kErrIndexAccessFailed);
    if (got != kIndexHeaderSize) return kErrIndexAccessFailed;
    SetHeaderInt(header, kIxPageCount, 2);
    SetHeaderInt(header, kIxFreeCount, 0);
    SetHeaderInt(header, kIxFreeHead, 0);
    // Page 0 holds the header and page 1 is the zeroed root, hence a page count of 2.
    SetHeaderInt(header, kIxRoot, 1);
    std::vector<uint8_t> pages(2 * static_cast<size_t>(pageSize), 0);
    std::memcpy(pages.data(), header, kIndexHeaderSize);
    cause = file.Write(0, pages.data(), static_cast<uint32_t>(pages.size()));
    // The write alone would leave later pages of the old tree in place. With 512-byte pages the
    // file now ends at 1024 bytes.
    if (cause == FileCause::None) cause = file.SetLength(2 * static_cast<int64_t>(pageSize));
    return cause == FileCause::None ? kOk : CauseCode(cause, kErrIndexCreateFailed);
}

int32_t InsertAllRecords(RecordDatabase& database, const std::vector<FieldDescriptor>& fields, OpenIndex& index,
                         const uint8_t* header) {
    EncryptedFile& main = *database.MainFile();
    int32_t count = 0;
    uint32_t got = 0;
    if (main.Read(kRecordCountOffset, &count, sizeof count, &got) != FileCause::None || got != sizeof count)
        return kErrRecordCountFailed;
    // With no records the two pages of the reset already are the finished index.
    if (count <= 0) return kOk;
    const int32_t recordSize = database.RecordSize();
    // With 100-byte records a chunk takes 1638 of them, 163800 bytes. With 200000-byte records the
    // division gives 0, and without the minimum of 1 the loop would never advance.
    const int64_t chunkRecords = std::max<int64_t>(1, kRebuildChunkBytes / recordSize);
    std::vector<uint8_t> chunk, key(index.descriptor.keyLength);
    IndexAccess access(index.descriptor, *index.file);
    int32_t code = access.Begin(header);
    for (int64_t first = 0; code == kOk && first < count;) {
        const int64_t records = std::min<int64_t>(chunkRecords, count - first);
        // Caught here and not in RebuildIndex, so that End still follows Begin and the allocation
        // code is kept.
        try {
            chunk.resize(static_cast<size_t>(records * recordSize));
        } catch (const std::bad_alloc&) {
            code = kErrAllocFailed;
            break;
        }
        FileCause cause = main.Read(database.DataStart() + first * recordSize, chunk.data(),
                                    static_cast<uint32_t>(chunk.size()), &got);
        if (cause != FileCause::None || got != chunk.size()) {
            code = kErrReadRecordFailed;
            break;
        }
        // Record numbers start at 0 and run on across chunks: at 1638 per chunk, k = 5 in the
        // second chunk is record 1643.
        for (int64_t k = 0; k < records && code == kOk; ++k) {
            if (!BuildRawKey(index.descriptor, fields, chunk.data() + k * recordSize, recordSize, key.data()))
                code = kErrIndexCreateFailed;
            else
                code = access.Insert(key.data(), static_cast<int32_t>(first + k));
        }
        first += records;
    }
    // Runs after a failure too; its code counts only when nothing failed before.
    int32_t ended = access.End();
    return code != kOk ? code : ended;
}
}  // namespace

// Also fails when the parts do not add up to keyLength: parts of 4 and 10 bytes fill a key of 14,
// but not one of 16. The key may then be partly written, so callers discard it. Each partField
// must be a valid subscript of fields.
bool BuildRawKey(const IndexDescriptor& index, const std::vector<FieldDescriptor>& fields, const uint8_t* record,
                 int32_t recordSize, uint8_t* key) {
    int32_t at = 0;
    for (int k = 0; k < index.partCount; ++k) {
        const FieldDescriptor& field = fields[index.partField[k]];
        int32_t size = PartSize(index.partType[k]);
        // The sum is taken in 64 bits so that a large offset cannot wrap round and pass.
        if (field.offset < 0 || static_cast<int64_t>(field.offset) + size > recordSize || at + size > index.keyLength)
            return false;
        std::memcpy(key + at, record + field.offset, size);
        at += size;
    }
    return at == index.keyLength;
}

// The index lock covers only the reset, the database lock both phases. Each phase turns standard
// exceptions into a code so that the unlock after it is still reached. When the insertions fail,
// the old entries are already gone and are not restored.
int32_t RebuildIndex(RecordDatabase& database, const std::vector<FieldDescriptor>& fields, OpenIndex& index) {
    if (!database.IsOpen()) return kErrNotOpen;
    if (database.LockExclusive() != kOk) return kErrLockFailed;
    if (LockFileBytes(*index.file, kWholeFileOffset, true) != kOk) {
        database.UnlockExclusive();
        return kErrLockFailed;
    }
    uint8_t header[kIndexHeaderSize] = {};
    int32_t code = kOk;
    try {
        code = ResetIndexFile(index, header);
    } catch (const std::exception&) {
        code = kErrIndexCreateFailed;
    }
    LockFileBytes(*index.file, kWholeFileOffset, false);
    try {
        if (code == kOk) code = InsertAllRecords(database, fields, index, header);
    } catch (const std::exception&) {
        code = kErrIndexCreateFailed;
    }
    database.UnlockExclusive();
    return code;
}

// All or nothing: at the first failure the files opened so far are closed and indexes keeps its
// former value.
int32_t OpenIndexSet(const std::vector<std::string>& names, const CompanionOpenRequest& request, RecordDatabase& database,
                     std::unique_ptr<IndexSet>& indexes) {
    std::vector<FieldDescriptor> fields;
    for (int32_t f = 0; f < database.FieldCount(); ++f) fields.push_back(database.Descriptor(f));
    std::vector<OpenIndex> open;
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        OpenIndex index;
        int32_t code = OpenIndexFile(name, database.FullPath(), request.access, request.share, database.Version(), fields,
                                     paths, index);
        if (code != kOk) {
            if (index.file) index.file->Close();
            for (OpenIndex& opened : open) opened.file->Close();
            return code;
        }
        paths.push_back(index.fullPath);
        open.push_back(std::move(index));
    }
    indexes = std::make_unique<OpenIndexes>(std::move(open), std::move(fields), database.RecordSize());
    return kOk;
}

}  // namespace db
