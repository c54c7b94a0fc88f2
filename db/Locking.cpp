/*
 * Opens files and locks byte ranges, trying again while another holder is in the way.
 * OpenFileWithRetry and LockFileRange follow the same loop: attempt, test for a sharing or lock
 * violation, ask MayRetry, sleep, repeat. Other failures end the loop at once. LockFileBytes turns
 * its offset into a range and sends locks through that loop, while an unlock is a single attempt.
 */
#include "db/Locking.h"

#include <windows.h>

namespace db {

int32_t lockWaitMs = 0;

namespace {

constexpr DWORD kRetryPauseBaseMs = 20;
constexpr DWORD kRetryPauseSpreadMs = 20;

bool IsConflict(FileCause cause) { return cause == FileCause::SharingViolation || cause == FileCause::LockViolation; }

// True while a failed attempt that started at startTick may be retried.
bool MayRetry(int32_t waitMs, DWORD startTick) {
  if (waitMs == 0) return false;
  if (waitMs == -1) return true;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 milliseconds.
  return GetTickCount() - startTick <= static_cast<DWORD>(waitMs);
}

}  // namespace

void RetryPause() { Sleep(kRetryPauseBaseMs + GetTickCount() % kRetryPauseSpreadMs); }

int32_t OpenFileWithRetry(EncryptedFile& file, const std::string& path, FileAccess access, ShareMode share) {
  const DWORD start = GetTickCount();
  for (;;) {
    const FileCause cause = file.Open(path, access, share);
    if (cause == FileCause::None) return kOk;
    if (!IsConflict(cause) || !MayRetry(lockWaitMs, start)) return FileExceptionToError(cause);
    RetryPause();
  }
}

int32_t LockFileRange(EncryptedFile& file, int64_t offset, int64_t length, int32_t waitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const FileCause cause = file.Lock(offset, length);
    if (cause == FileCause::None || cause == FileCause::LockingUnsupported) return kOk;
    if (!IsConflict(cause) || !MayRetry(waitMs, start)) {
      const int32_t code = FileExceptionToError(cause);
      // A cause without a code of its own is reported as a failed lock, so callers never see
      // kErrUnknown from here.
      return code == kErrUnknown ? kErrLockFailed : code;
    }
    RetryPause();
  }
}

int32_t LockFileBytes(EncryptedFile& file, int64_t offset, bool lock, int32_t waitMs) {
  const int64_t start = offset == kWholeFileOffset ? 0 : offset;
  const int64_t length = offset == kWholeFileOffset ? kWholeFileLength : 1;
  if (lock) return LockFileRange(file, start, length, waitMs);
  const FileCause cause = file.Unlock(start, length);
  if (cause == FileCause::None || cause == FileCause::LockingUnsupported) return kOk;
  const int32_t code = FileExceptionToError(cause);
  return code == kErrUnknown ? kErrUnlockFailed : code;
}

}  // namespace db
