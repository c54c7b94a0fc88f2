// Byte-lock bookkeeping of an open database: nesting per byte, the whole
// file, and the exclusive lock of everything this process does not hold yet.
#include <algorithm>

#include "db/DatabaseError.h"
#include "db/RecordDatabase.h"

namespace db {

// The result points into heldLocks_, so it is valid only until an entry is added or erased, or the
// vector is replaced.
RecordDatabase::HeldLock* RecordDatabase::FindHeldLock(int64_t offset) {
  for (HeldLock& held : heldLocks_) {
    if (held.offset == offset) return &held;
  }
  return nullptr;
}

// Locks every listed byte again and keeps only those whose lock succeeded.
void RecordDatabase::RelockHeldBytes() {
  // The entry of the whole file is passed over, so it drops out of the list here. Nesting counts
  // are copied with their entries. A byte that cannot be locked at once loses its entry, and a
  // later unlock of it returns kErrUnlockFailed.
  std::vector<HeldLock> relocked;
  for (const HeldLock& held : heldLocks_) {
    if (held.offset != kWholeFileOffset && LockFileBytes(*mainFile_, held.offset, true, 0) == kOk) relocked.push_back(held);
  }
  heldLocks_ = std::move(relocked);
}

// An entry's nesting counts the locks beyond the first. Lock, lock, unlock, unlock on one byte
// gives nesting 0, 1, 0 and then no entry; only the first and last call reach the file. While
// exclusiveDepth_ is above 0 the call succeeds without locking or counting anything.
int32_t RecordDatabase::LockByte(int64_t offset, bool lock, int32_t waitMs) {
  if (!IsOpen()) return kErrNotOpen;
  if (exclusiveDepth_ > 0) return kOk;
  HeldLock* entry = FindHeldLock(offset);
  const bool wholeHeld = FindHeldLock(kWholeFileOffset) != nullptr;
  if (lock) {
    if (entry) {
      ++entry->nesting;
      return kOk;
    }
    // The lock of the whole file already covers this byte, so only an entry is made.
    // RelockHeldBytes turns it into a real lock when the whole file is released.
    if (wholeHeld) {
      heldLocks_.push_back({offset, 0});
      return kOk;
    }
    if (offset == kWholeFileOffset) {
      // Win32 byte-range locks conflict even on the same handle, so the single bytes must be
      // released before the whole file can be locked. Their entries stay in the list for
      // RelockHeldBytes.
      for (const HeldLock& held : heldLocks_) LockFileBytes(*mainFile_, held.offset, false);
      const int32_t code = LockFileBytes(*mainFile_, kWholeFileOffset, true, waitMs);
      if (code != kOk) {
        RelockHeldBytes();
        return code;
      }
      heldLocks_.push_back({kWholeFileOffset, 0});
      return kOk;
    }
    const int32_t code = LockFileBytes(*mainFile_, offset, true, waitMs);
    if (code != kOk) return code;
    heldLocks_.push_back({offset, 0});
    return kOk;
  }
  if (!entry) return kErrUnlockFailed;
  if (entry->nesting > 0) {
    --entry->nesting;
    return kOk;
  }
  int32_t code = kOk;
  if (offset == kWholeFileOffset) {
    code = LockFileBytes(*mainFile_, kWholeFileOffset, false);
    // The entry goes even when the unlock failed. It must be erased before RelockHeldBytes
    // replaces the vector, because entry would dangle afterwards.
    heldLocks_.erase(heldLocks_.begin() + (entry - heldLocks_.data()));
    RelockHeldBytes();
    return code;
  }
  // Under a lock of the whole file the byte has no lock of its own, so only its entry is removed.
  if (!wholeHeld) code = LockFileBytes(*mainFile_, offset, false);
  heldLocks_.erase(heldLocks_.begin() + (entry - heldLocks_.data()));
  return code;
}

int32_t RecordDatabase::LockRecord(int64_t record, bool lock) {
  if (!IsOpen()) return kErrNotOpen;
  if (record < 0) return lock ? kErrLockFailed : kErrUnlockFailed;
  return LockByte(LockByteOf(record), lock);
}

// Starts with one range over the whole length and cuts out each byte already held. With length L
// and bytes 5 and 9 held, {0, L} becomes {0, 5}, {6, L} and then {0, 5}, {6, 9}, {10, L}; the ends
// are exclusive. Nested calls only raise the depth.
int32_t RecordDatabase::LockExclusive() {
  if (!IsOpen()) return kErrNotOpen;
  if (++exclusiveDepth_ > 1) return kOk;
  exclusiveRanges_.clear();
  if (FindHeldLock(kWholeFileOffset)) return kOk;
  exclusiveRanges_.push_back({false, 0, kWholeFileLength});
  for (const HeldLock& held : heldLocks_) {
    for (size_t i = 0; i < exclusiveRanges_.size(); ++i) {
      ExclusiveRange& range = exclusiveRanges_[i];
      if (held.offset < range.start || held.offset >= range.end) continue;
      if (held.offset == range.start) {
        ++range.start;
      } else if (held.offset == range.end - 1) {
        --range.end;
      } else {
        const ExclusiveRange tail = {false, held.offset + 1, range.end};
        // This must come before the insert, which may move the vector's elements and leave range
        // dangling.
        range.end = held.offset;
        exclusiveRanges_.insert(exclusiveRanges_.begin() + i + 1, tail);
      }
      break;
    }
  }
  for (ExclusiveRange& range : exclusiveRanges_) {
    // Cutting can use up a range: {6, 7} with byte 6 held becomes {7, 7}, which has nothing to
    // lock.
    if (range.end <= range.start) continue;
    const int32_t code = LockFileRange(*mainFile_, range.start, range.end - range.start, lockWaitMs);
    if (code != kOk) {
      // The depth is 1 here, so this call brings it back to 0 and releases just the ranges already
      // marked held.
      UnlockExclusive();
      return code;
    }
    range.held = true;
  }
  return kOk;
}

int32_t RecordDatabase::UnlockExclusive() {
  if (exclusiveDepth_ <= 0) {
    exclusiveDepth_ = 0;
    return kOk;
  }
  if (--exclusiveDepth_ > 0) return kOk;
  for (const ExclusiveRange& range : exclusiveRanges_) {
    if (range.held && mainFile_) mainFile_->Unlock(range.start, range.end - range.start);
  }
  exclusiveRanges_.clear();
  return kOk;
}

void RecordDatabase::ReleaseAllLocks() {
  if (exclusiveDepth_ < 1 && mainFile_) {
    // With the whole file locked, the other entries have no file lock of their own, so one unlock
    // is enough.
    if (FindHeldLock(kWholeFileOffset)) {
      LockFileBytes(*mainFile_, kWholeFileOffset, false);
    } else {
      for (const HeldLock& held : heldLocks_) LockFileBytes(*mainFile_, held.offset, false);
    }
  }
  heldLocks_.clear();
}

// Reads two neighbouring 32-bit values in one call and raises them to at least 0 and 1. A short
// read counts as failure, and the outputs are then left alone. The file must be open, as mainFile_
// is used unchecked.
int32_t RecordDatabase::ReadCountUnlocked(int32_t* count, int32_t* nextId) {
  int32_t values[2] = {0, 0};
  uint32_t got = 0;
  const FileCause cause = mainFile_->Read(kRecordCountOffset, values, sizeof values, &got);
  if (cause != FileCause::None || got != sizeof values) return kErrRecordCountFailed;
  *count = std::max(values[0], 0);
  *nextId = std::max(values[1], 1);
  return kOk;
}

int32_t RecordDatabase::ReadRecordCount(int32_t* count, int32_t* nextId) {
  *count = 0;
  *nextId = 1;
  if (!IsOpen()) return kErrNotOpen;
  const int32_t waitMs = lockWaitMs > kRecordCountLockWaitMs ? lockWaitMs : kRecordCountLockWaitMs;
  int32_t code = LockByte(kRecordCountOffset, true, waitMs);
  if (code != kOk) return code;
  code = ReadCountUnlocked(count, nextId);
  const int32_t unlockCode = LockByte(kRecordCountOffset, false);
  // The byte is unlocked even when the read failed, and the read's code takes precedence over the
  // unlock's.
  return code != kOk ? code : unlockCode;
}

}  // namespace db
