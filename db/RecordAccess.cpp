// Navigation, field reads and writes, appending: the record engine under
// the commands. Every field access is bounded by the record size.
#include <cstring>
#include <new>

#include "db/DatabaseError.h"
#include "db/RecordDatabase.h"

namespace db {

namespace {

constexpr int32_t kChainNumberSize = 4;

bool IsChainField(const FieldDescriptor& descriptor) {
  return descriptor.type == static_cast<int32_t>(FieldType::ByteSet) || descriptor.type == static_cast<int32_t>(FieldType::Memo);
}

// True when the field's bytes lie inside a record of recordSize bytes.
bool FieldFits(const FieldDescriptor& descriptor, int32_t recordSize) {
  // An unknown type has size 0 and is refused. The sum is 64-bit so a huge offset cannot wrap:
  // with 14-byte records a 10-byte text fits at offset 4 (4 + 10 = 14) but not at 5.
  const int64_t size = StoredSize(descriptor.type, descriptor.width);
  return size > 0 && descriptor.offset >= 0 && static_cast<int64_t>(descriptor.offset) + size <= recordSize;
}

int32_t ChainNumberOf(const std::string& stored) {
  int32_t number = 0;
  std::memcpy(&number, stored.data(), sizeof number);
  return number;
}

}  // namespace

int32_t RecordDatabase::FieldBytesFromRecord(int32_t field, const uint8_t* record, std::string& bytes) const {
  const FieldDescriptor& descriptor = descriptors_[field];
  if (!FieldFits(descriptor, header_.recordSize)) return kErrReadFieldFailed;
  bytes.assign(reinterpret_cast<const char*>(record) + descriptor.offset, StoredSize(descriptor.type, descriptor.width));
  return kOk;
}

// Gets the field's stored bytes from the candidate record or the file, then, for a Memo or ByteSet
// field, follows the chain number in them to the auxiliary store. On failure before that step
// bytes is left empty.
int32_t RecordDatabase::ReadFieldBytes(int32_t field, std::string& bytes) {
  bytes.clear();
  if (!IsOpen()) return kErrNotOpen;
  const FieldDescriptor& descriptor = descriptors_[field];
  std::string stored;
  // While a condition is evaluated the field comes from the candidate buffer, so the main file is
  // neither locked nor read and the current record plays no part.
  if (conditionRecord_) {
    if (int32_t code = FieldBytesFromRecord(field, conditionRecord_, stored)) return code;
  } else {
    if (currentRecord_ < 0) return kErrNoCurrentRecord;
    if (!FieldFits(descriptor, header_.recordSize)) return kErrReadFieldFailed;
    if (int32_t code = LockRecord(currentRecord_, true)) return code;
    const uint32_t size = static_cast<uint32_t>(StoredSize(descriptor.type, descriptor.width));
    int32_t code = kOk;
    // An allocation failure is turned into a code here so that control still reaches the unlock
    // below.
    try {
      stored.resize(size);
      uint32_t got = 0;
      const FileCause cause = mainFile_->Read(RecordPosition(currentRecord_) + descriptor.offset, stored.data(), size, &got);
      if (cause != FileCause::None) {
        code = kErrReadFieldFailed;
      } else if (got == 0) {
        code = kErrBadSeek;  // at or beyond the end of the file
      } else if (got != size) {
        code = kErrReadFieldFailed;
      }
    } catch (const std::bad_alloc&) {
      code = kErrAllocFailed;
    }
    LockRecord(currentRecord_, false);
    if (code != kOk) return code;
  }
  if (!IsChainField(descriptor)) {
    bytes = std::move(stored);
    return kOk;
  }
  const int32_t first = ChainNumberOf(stored);
  // Chain number 0 means nothing is stored: the result is an empty value and success, even without
  // an auxiliary store.
  if (first == 0) return kOk;
  if (!auxiliary_) return kErrReadFieldFailed;
  return auxiliary_->ReadChain(first, bytes);
}

// Under the record's lock, writes a chain value to the auxiliary store first, then the field's
// bytes, then the index entry. Each step runs only if the ones before it succeeded, and every path
// after locking goes through the unlock at the end.
int32_t RecordDatabase::WriteFieldBytes(int32_t field, const std::string& bytes) {
  if (!IsOpen()) return kErrNotOpen;
  if (currentRecord_ < 0) return kErrNoCurrentRecord;
  const FieldDescriptor& descriptor = descriptors_[field];
  const bool indexed = indexes_ && indexes_->UsesField(field);
  const int64_t record = currentRecord_;
  if (int32_t code = LockRecord(record, true)) return code;
  int32_t code = kOk;
  try {
    const int64_t position = RecordPosition(record) + descriptor.offset;
    int64_t fileLength = 0;
    const FileCause sizeCause = mainFile_->Size(&fileLength);
    if (!FieldFits(descriptor, header_.recordSize)) {
      code = kErrWriteFieldFailed;
    } else if (sizeCause != FileCause::None) {
      code = FileExceptionToError(sizeCause);
    } else if (position >= fileLength) {
      // The position after the last record is a legal current record but has no bytes to
      // overwrite; without this check the write would extend the file.
      code = kErrNoCurrentRecord;
    }
    std::string stored = bytes;
    if (code == kOk && IsChainField(descriptor)) {
      // The old chain number is read first because WriteChain takes it along with the new bytes
      // and hands back the number that the record must now hold.
      std::string old(kChainNumberSize, '\0');
      uint32_t got = 0;
      if (mainFile_->Read(position, old.data(), kChainNumberSize, &got) != FileCause::None || got != kChainNumberSize) {
        code = kErrReadFieldFailed;
      } else if (!auxiliary_) {
        code = kErrWriteFieldFailed;
      } else {
        int32_t first = 0;
        code = auxiliary_->WriteChain(ChainNumberOf(old), bytes, first);
        stored.assign(reinterpret_cast<const char*>(&first), sizeof first);
      }
    }
    std::vector<uint8_t> oldRecord;
    std::vector<uint8_t> newRecord;
    bool unchanged = false;
    // An indexed field needs the whole record before and after the change, since UpdateField is
    // given both images. The new image is built in memory, before the file is touched.
    if (code == kOk && indexed) {
      oldRecord.resize(header_.recordSize);
      uint32_t got = 0;
      if (mainFile_->Read(RecordPosition(record), oldRecord.data(), header_.recordSize, &got) != FileCause::None ||
          got != static_cast<uint32_t>(header_.recordSize)) {
        code = kErrReadFieldFailed;
      } else {
        newRecord = oldRecord;
        std::memcpy(newRecord.data() + descriptor.offset, stored.data(), stored.size());
        // Equal images skip both the write and the index update. A field without an index is
        // written regardless.
        unchanged = newRecord == oldRecord;
      }
    }
    if (code == kOk && !unchanged) {
      const FileCause cause = mainFile_->Write(position, stored.data(), static_cast<uint32_t>(stored.size()));
      // A cause with no code of its own is reported as a failed field write instead of
      // kErrUnknown.
      if (cause != FileCause::None) code = FileExceptionToError(cause) == kErrUnknown ? kErrWriteFieldFailed : FileExceptionToError(cause);
      if (code == kOk && indexed) code = indexes_->UpdateField(field, oldRecord.data(), newRecord.data(), static_cast<int32_t>(record));
    }
  } catch (const std::bad_alloc&) {
    code = kErrAllocFailed;
  }
  LockRecord(record, false);
  return code;
}

// Holds the header lock from reading the count until the new count is written, so that two
// appenders honouring the lock cannot take the same record number or id.
int32_t RecordDatabase::AppendBlank() {
  if (!IsOpen()) return kErrNotOpen;
  if (int32_t code = LockByte(kRecordCountOffset, true)) return code;
  int32_t count = 0;
  int32_t nextId = 1;
  int32_t code = ReadCountUnlocked(&count, &nextId);
  if (code == kOk && count == INT32_MAX) code = kErrWriteRecordFailed;  // no room in the count
  bool recordLocked = false;
  if (code == kOk) {
    code = LockRecord(count, true);
    recordLocked = code == kOk;
  }
  if (code == kOk) {
    try {
      // The new record goes directly behind the last one. With two fields (data start 116 + 2 * 72
      // = 260), 14-byte records and a count of 3, that is 260 + 42 = 302; a file shorter than this
      // lacks some counted records and is refused.
      const int64_t position = RecordPosition(count);
      int64_t fileLength = 0;
      FileCause cause = mainFile_->Size(&fileLength);
      if (cause != FileCause::None) {
        code = FileExceptionToError(cause);
      } else if (position > fileLength) {
        code = kErrBadSeek;
      } else {
        std::vector<uint8_t> blank(header_.recordSize, 0);
        // The id fills the first 4 bytes. The zeros after it give chain fields the number 0, which
        // reads back as empty.
        std::memcpy(blank.data(), &nextId, sizeof nextId);
        cause = mainFile_->Write(position, blank.data(), static_cast<uint32_t>(blank.size()));
        if (cause == FileCause::None) {
          // The counters are written after the record, so a failed record write leaves the count
          // as it was. Both go out in one write because they are adjacent, at offsets 16 and 20.
          // The id is incremented as unsigned to avoid signed overflow.
          const int32_t counters[2] = {count + 1, static_cast<int32_t>(static_cast<uint32_t>(nextId) + 1u)};
          cause = mainFile_->Write(kRecordCountOffset, counters, sizeof counters);
        }
        if (cause != FileCause::None) {
          code = FileExceptionToError(cause) == kErrUnknown ? kErrWriteRecordFailed : FileExceptionToError(cause);
        } else {
          // The record is in the file by now, so it becomes current even if the index insertion
          // then fails.
          currentRecord_ = count;
          if (indexes_) code = indexes_->InsertBlankRecord(count);
        }
      }
    } catch (const std::bad_alloc&) {
      code = kErrAllocFailed;
    }
  }
  if (recordLocked) LockRecord(count, false);
  LockByte(kRecordCountOffset, false);
  return code;
}

// Moves within -1 (before the first) to the record count (after the last). With 5 records and
// record 3 current, a skip of 4 aims at 7, stops at 5 and still succeeds; only the next forward
// skip returns kErrAfterLast.
int32_t RecordDatabase::Skip(int32_t count) {
  if (count == 0) return kOk;
  int32_t records = 0;
  int32_t nextId = 1;
  if (int32_t code = ReadRecordCount(&records, &nextId)) return code;
  if (count < 0 && (records == 0 || currentRecord_ < 0)) return kErrBeforeFirst;
  if (count > 0 && (records == 0 || currentRecord_ >= records)) return kErrAfterLast;
  // The sum is 64-bit, so extreme counts cannot overflow before the limits apply.
  int64_t target = currentRecord_ + static_cast<int64_t>(count);
  if (target > records) target = records;
  if (target < -1) target = -1;
  currentRecord_ = target;
  return kOk;
}

}  // namespace db
