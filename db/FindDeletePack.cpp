// Finding by a condition, deleting and packing.
#include <algorithm>
#include <cstring>
#include <new>

#include "db/DatabaseError.h"
#include "db/RecordDatabase.h"

namespace db {

namespace {

// Bounds how much a scan reads at once: 100-byte records give 163840 / 100 = 1638 per chunk, and
// the max at each use still gives 1 for a record larger than this.
constexpr int64_t kScanChunkBytes = 163840;

int32_t RecordIdOf(const uint8_t* record) {
  int32_t id = 0;
  std::memcpy(&id, record, sizeof id);
  return id;
}

// Runs the routine when the scope ends, also when a condition throws.
template <typename Routine>
class ScopeExit {
 public:
  explicit ScopeExit(Routine routine) : routine_(routine) {}
  ~ScopeExit() { routine_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Routine routine_;
};

int32_t CodeForWrite(FileCause cause, int32_t otherwise) {
  const int32_t code = FileExceptionToError(cause);
  return code == kErrUnknown ? otherwise : code;
}

}  // namespace

// Hands the record to the condition through conditionRecord_ and currentRecord_ rather than as an
// argument. The buffer pointer is cleared on return or throw, but currentRecord_ stays at number,
// so the caller has to restore it.
int32_t RecordDatabase::EvaluateOn(const std::function<bool()>& condition, const uint8_t* record, int64_t number, bool* holds) {
  conditionRecord_ = record;
  currentRecord_ = number;
  ScopeExit clear([this] { conditionRecord_ = nullptr; });
  *holds = condition();
  return kOk;
}

// A short read counts as failure, so on success chunk holds exactly the records asked for. The
// resize can throw bad_alloc, which DeleteWhere and Pack catch around their loops.
int32_t RecordDatabase::ReadChunk(int64_t firstRecord, int64_t records, std::vector<uint8_t>& chunk) {
  const int64_t bytes = records * header_.recordSize;
  if (bytes > UINT32_MAX) return kErrReadRecordFailed;
  chunk.resize(static_cast<size_t>(bytes));
  uint32_t got = 0;
  const FileCause cause = mainFile_->Read(RecordPosition(firstRecord), chunk.data(), static_cast<uint32_t>(bytes), &got);
  if (cause != FileCause::None || got != bytes) return kErrReadRecordFailed;
  return kOk;
}

// Scans from the current record, that record included, so a repeated call without moving on starts
// with the same one. No match gives kOk with *found false and the position as before.
int32_t RecordDatabase::Find(const std::function<bool()>& condition, bool* found) {
  *found = false;
  if (!IsOpen()) return kErrNotOpen;
  if (int32_t code = LockByte(kRecordCountOffset, true)) return code;
  const int64_t remembered = currentRecord_;
  int64_t lockedRecord = -1;
  int64_t foundRecord = -1;
  // Runs on every exit below, a throwing condition included. The record lock goes before the count
  // lock, the reverse of how they were taken, and a match replaces the restored position last.
  ScopeExit cleanUp([&] {
    conditionRecord_ = nullptr;
    currentRecord_ = remembered;
    if (lockedRecord >= 0) LockRecord(lockedRecord, false);
    LockByte(kRecordCountOffset, false);
    if (foundRecord >= 0) currentRecord_ = foundRecord;
  });
  int32_t count = 0;
  int32_t nextId = 1;
  if (int32_t code = ReadCountUnlocked(&count, &nextId)) return code;
  std::vector<uint8_t> record;
  try {
    record.resize(header_.recordSize);
  } catch (const std::bad_alloc&) {
    return kErrAllocFailed;
  }
  for (int64_t r = std::max<int64_t>(remembered, 0); r < count; ++r) {
    if (int32_t code = LockRecord(r, true)) return code;
    lockedRecord = r;
    uint32_t got = 0;
    const FileCause cause = mainFile_->Read(RecordPosition(r), record.data(), header_.recordSize, &got);
    if (cause != FileCause::None || got != static_cast<uint32_t>(header_.recordSize)) return kErrReadRecordFailed;
    bool holds = false;
    EvaluateOn(condition, record.data(), r, &holds);
    if (holds) {
      foundRecord = r;
      *found = true;
      return kOk;
    }
    LockRecord(r, false);
    // Without this, a failure to lock the next record would make cleanUp unlock this one a second
    // time.
    lockedRecord = -1;
  }
  return kOk;
}

int32_t RecordDatabase::DeleteCurrent() {
  if (!IsOpen()) return kErrNotOpen;
  if (currentRecord_ < 0) return kErrNoCurrentRecord;
  const int64_t record = currentRecord_;
  if (int32_t code = LockRecord(record, true)) return code;
  // From here errors go into code instead of returning, so that the single unlock at the end is
  // reached.
  int32_t code = kOk;
  int64_t fileLength = 0;
  const FileCause sizeCause = mainFile_->Size(&fileLength);
  if (sizeCause != FileCause::None) {
    code = FileExceptionToError(sizeCause);
  } else if (RecordPosition(record) >= fileLength) {
    code = kErrNoCurrentRecord;
  } else {
    int32_t id = 0;
    uint32_t got = 0;
    if (mainFile_->Read(RecordPosition(record), &id, sizeof id, &got) != FileCause::None || got != sizeof id) {
      code = kErrReadRecordFailed;
    } else if (id > 0) {
      // Only the id changes: 7 is stored as -7 and the record's other bytes stay. An id already
      // zero or negative is left alone, so deleting twice gives kOk and does not revive the
      // record.
      const int32_t deleted = -id;
      const FileCause cause = mainFile_->Write(RecordPosition(record), &deleted, sizeof deleted);
      if (cause != FileCause::None) code = CodeForWrite(cause, kErrUnknown);
    }
  }
  LockRecord(record, false);
  return code;
}

int32_t RecordDatabase::DeleteWhere(const std::function<bool()>& condition) {
  if (!IsOpen()) return kErrNotOpen;
  if (int32_t code = LockExclusive()) return code;
  const int64_t remembered = currentRecord_;
  ScopeExit cleanUp([&] {
    conditionRecord_ = nullptr;
    currentRecord_ = remembered;
    UnlockExclusive();
  });
  int32_t count = 0;
  int32_t nextId = 1;
  if (int32_t code = ReadCountUnlocked(&count, &nextId)) return code;
  const int64_t chunkRecords = std::max<int64_t>(1, kScanChunkBytes / header_.recordSize);
  std::vector<uint8_t> chunk;
  try {
    for (int64_t first = 0; first < count; first += chunkRecords) {
      const int64_t records = std::min<int64_t>(chunkRecords, count - first);
      if (int32_t code = ReadChunk(first, records, chunk)) return code;
      for (int64_t k = 0; k < records; ++k) {
        const uint8_t* record = chunk.data() + k * header_.recordSize;
        bool holds = false;
        EvaluateOn(condition, record, first + k, &holds);
        const int32_t id = RecordIdOf(record);
        // The condition has run by now even for records already deleted; the id test keeps their
        // sign from being flipped back.
        if (!holds || id <= 0) continue;
        const int32_t deleted = -id;
        // Each match is written at once, so an error later in the scan leaves the earlier
        // deletions in place.
        const FileCause cause = mainFile_->Write(RecordPosition(first + k), &deleted, sizeof deleted);
        if (cause != FileCause::None) return CodeForWrite(cause, kErrUnknown);
      }
    }
  } catch (const std::bad_alloc&) {
    return kErrAllocFailed;
  }
  return kOk;
}

// Negates every positive RecordId in records [fromRecord, toRecord).
int32_t RecordDatabase::MarkDeleted(int64_t fromRecord, int64_t toRecord) {
  const int64_t chunkRecords = std::max<int64_t>(1, kScanChunkBytes / header_.recordSize);
  std::vector<uint8_t> chunk;
  for (int64_t first = fromRecord; first < toRecord; first += chunkRecords) {
    const int64_t records = std::min<int64_t>(chunkRecords, toRecord - first);
    if (int32_t code = ReadChunk(first, records, chunk)) return code;
    for (int64_t k = 0; k < records; ++k) {
      uint8_t* record = chunk.data() + k * header_.recordSize;
      const int32_t id = RecordIdOf(record);
      const int32_t deleted = id > 0 ? -id : id;
      std::memcpy(record, &deleted, sizeof deleted);
    }
    const FileCause cause = mainFile_->Write(RecordPosition(first), chunk.data(), static_cast<uint32_t>(chunk.size()));
    if (cause != FileCause::None) return CodeForWrite(cause, kErrUnknown);
  }
  return kOk;
}

// Packing moves kept records forward chunk by chunk. Should a write fail, the
// failed chunk is put back where it was read and the stale copies between
// the compacted part and it are marked deleted, with the count unchanged: each
// live record is then in the file exactly once. Chains of removed records
// are freed only once the new count is written.
int32_t RecordDatabase::Pack() {
  if (!IsOpen()) return kErrNotOpen;
  if (int32_t code = LockExclusive()) return code;
  // Record numbers may change, so the old position gives way to record 0 on every exit once the
  // lock is held, even when nothing was removed.
  ScopeExit cleanUp([&] {
    currentRecord_ = 0;
    UnlockExclusive();
  });
  int32_t count = 0;
  int32_t nextId = 1;
  if (int32_t code = ReadCountUnlocked(&count, &nextId)) return code;
  const int32_t recordSize = header_.recordSize;
  const int64_t chunkRecords = std::max<int64_t>(1, kScanChunkBytes / recordSize);
  int64_t readRecord = 0;
  int64_t writeRecord = 0;
  bool removed = false;
  std::vector<int32_t> freedChains;
  std::vector<uint8_t> chunk;
  std::vector<uint8_t> kept;
  try {
    // With four records per chunk and ten records, of which 1 and 5 are deleted, the chunks keep
    // 3, 3 and 2, written at 0, 3 and 6, and the new count is 8. writeRecord never passes
    // readRecord, so no unread record is overwritten.
    while (readRecord < count) {
      const int64_t records = std::min<int64_t>(chunkRecords, count - readRecord);
      if (ReadChunk(readRecord, records, chunk) != kOk) {
        // The chunk that could not be read is still in its place in the file; the records between
        // the two positions are old copies of ones already moved.
        if (removed) MarkDeleted(writeRecord, readRecord);
        return kErrReadRecordFailed;
      }
      kept.clear();
      for (int64_t k = 0; k < records; ++k) {
        const uint8_t* record = chunk.data() + k * recordSize;
        if (RecordIdOf(record) >= 0) {
          kept.insert(kept.end(), record, record + recordSize);
          continue;
        }
        removed = true;
        if (!auxiliary_) continue;
        for (const FieldDescriptor& descriptor : descriptors_) {
          const bool chain = descriptor.type == static_cast<int32_t>(FieldType::ByteSet) ||
                             descriptor.type == static_cast<int32_t>(FieldType::Memo);
          // The sum is taken in 64 bits so that a large offset cannot overflow, and the four bytes
          // must lie inside the record before they are copied.
          if (!chain || descriptor.offset < 0 || static_cast<int64_t>(descriptor.offset) + 4 > recordSize) continue;
          int32_t first = 0;
          std::memcpy(&first, record + descriptor.offset, sizeof first);
          if (first != 0) freedChains.push_back(first);
        }
      }
      const int64_t keptRecords = static_cast<int64_t>(kept.size()) / recordSize;
      // Until the first deleted record is met, both positions are equal and the kept bytes already
      // stand where they belong, so the write is left out.
      if (removed && keptRecords > 0) {
        const FileCause cause = mainFile_->Write(RecordPosition(writeRecord), kept.data(), static_cast<uint32_t>(kept.size()));
        if (cause != FileCause::None) {
          // The failed write may have reached into this chunk's own place, so its bytes go back
          // before the gap is marked.
          mainFile_->Write(RecordPosition(readRecord), chunk.data(), static_cast<uint32_t>(chunk.size()));
          MarkDeleted(writeRecord, readRecord);
          return CodeForWrite(cause, kErrUnknown);
        }
      }
      writeRecord += keptRecords;
      readRecord += records;
    }
    if (!removed) return kOk;
    const int32_t newCount = static_cast<int32_t>(writeRecord);
    FileCause cause = mainFile_->Write(kRecordCountOffset, &newCount, sizeof newCount);
    if (cause != FileCause::None) {
      // The old count still covers the stale tail here, so its copies are marked instead of cut
      // off.
      MarkDeleted(writeRecord, count);
      return CodeForWrite(cause, kErrUnknown);
    }
    cause = mainFile_->SetLength(RecordPosition(writeRecord));
    if (cause != FileCause::None) return CodeForWrite(cause, kErrUnknown);  // the next opener cuts the rest
  } catch (const std::bad_alloc&) {
    if (removed) MarkDeleted(writeRecord, readRecord);
    return kErrAllocFailed;
  }
  int32_t result = kOk;
  // One failed chain does not stop the others or the index rebuild; the first error is what gets
  // returned. The list is empty when auxiliary_ is null, so the pointer is not followed then.
  for (int32_t first : freedChains) {
    const int32_t code = auxiliary_->FreeChain(first);
    if (result == kOk) result = code;
  }
  if (indexes_) {
    const int32_t code = indexes_->Rebuild(*this);
    if (result == kOk) result = code;
  }
  return result;
}

}  // namespace db
