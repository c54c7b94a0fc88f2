// Result codes of the database commands, their fixed messages and the
// calling thread's last result.
#pragma once

#include <cstdint>

namespace db {

// Every code an operation can report; 0 is success.
enum DatabaseError : int32_t {
  kOk = 0,
  kErrUnknown = -1,
  kErrCreateFailed = -2,
  kErrFileNotFound = -3,
  kErrBadPath = -4,
  kErrTooManyOpenFiles = -5,
  kErrAccessDenied = -6,
  kErrInvalidFile = -7,
  kErrRemoveCurrentDir = -8,
  kErrDirectoryFull = -9,
  kErrBadSeek = -10,
  kErrHardIo = -11,
  kErrSharingViolation = -12,
  kErrLockViolation = -13,
  kErrDiskFull = -14,
  kErrEndOfFile = -15,
  kErrNoFields = -16,
  kErrBadFieldType = -17,
  kErrBadFieldName = -18,
  kErrBadFieldWidth = -19,
  kErrDuplicateFieldName = -20,
  kErrOpenFailed = -21,
  kErrNotDatabase = -22,
  kErrVersionTooHigh = -23,
  kErrBadAlias = -24,
  kErrBeforeFirst = -25,
  kErrAfterLast = -26,
  kErrNotOpen = -27,
  kErrLockFailed = -28,
  kErrUnlockFailed = -29,
  kErrIndexOpenFailed = -30,
  kErrNotIndexFile = -31,
  kErrIndexVersion = -32,
  kErrIndexAlreadyOpen = -33,
  kErrTooManyIndexes = -34,
  kErrAuxReadFailed = -35,
  kErrAuxVersion = -36,
  kErrNotAuxFile = -37,
  kErrAlreadyOpen = -38,
  kErrIndexTooManyFields = -39,
  kErrFieldNotFound = -40,
  kErrIndexCreateFailed = -41,
  kErrIndexFieldKind = -42,
  kErrIndexFieldMissing = -43,
  kErrNoSuchRecord = -44,
  kErrAllocFailed = -45,
  kErrReadFieldFailed = -46,
  kErrWriteFieldFailed = -47,
  kErrFileSize = -48,
  kErrIndexFileSize = -49,
  kErrAuxCreateFailed = -50,
  kErrIndexInsertFailed = -51,
  kErrIndexAccessFailed = -52,
  kErrIndexFieldSize = -53,
  kErrIndexFieldTypeMismatch = -54,
  kErrOutOfMemory = -55,
  kErrIndexKeyTooLong = -56,
  kErrIndexEnd = -57,
  kErrIndexEntryNotFound = -58,
  kErrAuxAccessFailed = -59,
  kErrNoCurrentRecord = -60,
  kErrNoSuchField = -61,
  kErrReadRecordFailed = -62,
  kErrWriteRecordFailed = -63,
  kErrIndexUpdateFailed = -64,
  kErrRecordCountFailed = -65,
  kErrDatabaseNotOpen = -66,
  kErrNoCurrentDatabase = -67,
  kErrIndexNotFound = -68,
  kErrNoCurrentIndex = -69,
  kErrFieldTypeWrong = -70,
  kErrFieldOrTypeMissing = -71,
  kErrValueTypeMismatch = -72,
  kErrKeyCountMismatch = -73,
  kErrNotExclusive = -74,
  kErrExpression = -75,
  kErrExpressionType = -76,
  kErrPassword = -78,
  kErrPasswordChange = -79,
  kErrBadPasswordText = -80,
};

// What the file layer reports as the cause of a failed open, read, write,
// seek, set length, lock or unlock.
enum class FileCause {
  None,
  Generic,
  FileNotFound,
  BadPath,
  TooManyOpenFiles,
  AccessDenied,
  InvalidFile,
  RemoveCurrentDir,
  DirectoryFull,
  BadSeek,
  HardIo,
  SharingViolation,
  LockViolation,
  DiskFull,
  EndOfFile,
  LockingUnsupported,  // the file system has no byte-range locks
};

// The fixed GBK message of a code; "未知错误" for a code without a row.
// The text is static and must not be freed.
const char* ErrorMessageFor(int32_t code);

// The code for a file-layer cause (-3 to -15, 0 for none, -1 otherwise).
int32_t FileExceptionToError(FileCause cause);

// The calling thread's result of its last database command (0 at first).
int32_t LastDatabaseError();

// Command protocol: each command clears the slot first and stores its
// outcome at the end.
void SetLastDatabaseError(int32_t code);

}  // namespace db
