// Retried opens and byte-range locks between processes.
#pragma once

#include <cstdint>
#include <string>

#include "db/EncryptedFile.h"

namespace db {

// How long an open or lock failing with a sharing or lock violation is
// retried: 0 not at all, -1 without limit, else milliseconds since the first try.
extern int32_t lockWaitMs;

// The wait the record-count read uses for the header lock at least.
constexpr int32_t kRecordCountLockWaitMs = 2000;

// The whole file for locking: offset 0, length 0x7FFFFFFF.
constexpr int64_t kWholeFileOffset = -1;
constexpr int64_t kWholeFileLength = 0x7FFFFFFF;

// Sleeps 20 to 39 milliseconds.
void RetryPause();

// Opens the file, retrying sharing and lock violations as lockWaitMs allows.
// Returns 0 or the failure's code (FileExceptionToError).
int32_t OpenFileWithRetry(EncryptedFile& file, const std::string& path, FileAccess access, ShareMode share);

// Locks or unlocks one byte at offset, or the whole file for kWholeFileOffset.
// A lock is retried as waitMs allows (like lockWaitMs); an unlock never is.
// A file system without locks counts as success. Returns 0, the cause's
// code, or -28 / -29 for a failure that is not a file-layer one.
int32_t LockFileBytes(EncryptedFile& file, int64_t offset, bool lock, int32_t waitMs);
inline int32_t LockFileBytes(EncryptedFile& file, int64_t offset, bool lock) {
  return LockFileBytes(file, offset, lock, lockWaitMs);
}

// Locks [offset, offset + length) with the same retry rule; used for the
// ranges of an exclusive lock.
int32_t LockFileRange(EncryptedFile& file, int64_t offset, int64_t length, int32_t waitMs);

}  // namespace db
