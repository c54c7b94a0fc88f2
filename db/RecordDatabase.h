// One open database file: its files, layout, current record and the
// bookkeeping of the byte-range locks it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/Companions.h"
#include "db/EncryptedFile.h"
#include "db/FieldValue.h"
#include "db/Locking.h"
#include "db/RecordFormat.h"

namespace db {

// Arguments of an opening, already decoded from the command's.
struct OpenRequest {
  std::string path;
  std::string alias;
  bool readOnly = false;
  ShareMode share = ShareMode::DenyNone;
  std::string password;  // "?" asks the user
  std::vector<std::string> indexNames;
};

class RecordDatabase {
 public:
  RecordDatabase() = default;
  RecordDatabase(const RecordDatabase&) = delete;
  RecordDatabase& operator=(const RecordDatabase&) = delete;
  ~RecordDatabase() { Close(); }

  // The whole opening sequence; on failure every file is closed again and
  // the object keeps nothing. Returns a code.
  int32_t Open(const OpenRequest& request);

  // Releases every byte lock and closes the files, ignoring failures.
  void Close();

  // Byte locks with nesting (offset kWholeFileOffset = the whole file).
  // waitMs is how long a conflicting lock is retried. Return codes.
  int32_t LockByte(int64_t offset, bool lock, int32_t waitMs);
  int32_t LockByte(int64_t offset, bool lock) { return LockByte(offset, lock, lockWaitMs); }
  int32_t LockRecord(int64_t record, bool lock);
  int32_t LockExclusive();
  int32_t UnlockExclusive();
  void ReleaseAllLocks();

  // Record count and next record id at offset 16 under the header lock,
  // waiting at least 2000 ms for it; negative counts read as 0, ids below 1
  // as 1. Returns a code.
  int32_t ReadRecordCount(int32_t* count, int32_t* nextId);

  // Record operations on the current record (or the candidate while a
  // condition is evaluated). Return codes.
  int32_t ReadFieldBytes(int32_t field, std::string& bytes);
  int32_t WriteFieldBytes(int32_t field, const std::string& bytes);
  int32_t AppendBlank();
  int32_t Skip(int32_t count);
  int32_t Find(const std::function<bool()>& condition, bool* found);
  int32_t DeleteCurrent();
  int32_t DeleteWhere(const std::function<bool()>& condition);
  int32_t Pack();

  // The 0-based number of the field named name (ASCII case folded), or -1.
  int32_t FieldNumber(const std::string& name) const;

  bool IsOpen() const { return mainFile_ && mainFile_->IsOpen(); }
  const std::string& FullPath() const { return fullPath_; }
  const std::string& Title() const { return title_; }
  const std::string& Alias() const { return alias_; }
  int32_t FieldCount() const { return static_cast<int32_t>(descriptors_.size()); }
  const FieldDescriptor& Descriptor(int32_t field) const { return descriptors_[field]; }
  int32_t RecordSize() const { return header_.recordSize; }
  int32_t Version() const { return header_.version; }
  int64_t DataStart() const { return dataStart_; }
  int64_t CurrentRecord() const { return currentRecord_; }
  void SetCurrentRecord(int64_t record) { currentRecord_ = record; }
  EncryptedFile* MainFile() { return mainFile_.get(); }
  AuxiliaryStore* Auxiliary() { return auxiliary_.get(); }
  size_t HeldLockCount() const { return heldLocks_.size(); }
  int32_t ExclusiveDepth() const { return exclusiveDepth_; }

 private:
  struct HeldLock {
    int64_t offset;   // kWholeFileOffset for the whole file
    int32_t nesting;  // 0 = held once
  };
  struct ExclusiveRange {
    bool held;
    int64_t start;
    int64_t end;
  };

  int64_t RecordPosition(int64_t record) const { return dataStart_ + record * header_.recordSize; }
  int64_t LockByteOf(int64_t record) const { return RecordPosition(record); }
  HeldLock* FindHeldLock(int64_t offset);
  void RelockHeldBytes();
  int32_t ReadCountUnlocked(int32_t* count, int32_t* nextId);
  int32_t ReadChunk(int64_t firstRecord, int64_t records, std::vector<uint8_t>& chunk);
  int32_t MarkDeleted(int64_t fromRecord, int64_t toRecord);
  int32_t FieldBytesFromRecord(int32_t field, const uint8_t* record, std::string& bytes) const;
  int32_t EvaluateOn(const std::function<bool()>& condition, const uint8_t* record, int64_t number, bool* holds);
  int32_t FreeChains(const uint8_t* record);
  void Reset();

  std::vector<ExclusiveRange> exclusiveRanges_;  // ranges an exclusive lock holds
  std::unique_ptr<EncryptedFile> mainFile_;      // absent once closed
  int32_t exclusiveDepth_ = 0;                   // 1 from the start for deny-read sharing
  std::string fullPath_;                         // as the file layer reports it
  std::string title_;                            // full path without directory and extension
  std::string alias_;                            // empty when none
  std::vector<HeldLock> heldLocks_;              // one-byte locks in the main file
  DatabaseHeader header_ = {};                   // as read at opening; its record size governs positions
  std::vector<FieldDescriptor> descriptors_;     // as read from the file
  int64_t dataStart_ = 0;                        // file offset of record 0
  int64_t currentRecord_ = 0;                    // -1 before the first, count after the last
  std::unique_ptr<AuxiliaryStore> auxiliary_;    // with Memo or ByteSet fields
  std::unique_ptr<IndexSet> indexes_;            // none when no index file is open
  const uint8_t* conditionRecord_ = nullptr;     // candidate while a condition is evaluated
};

}  // namespace db
