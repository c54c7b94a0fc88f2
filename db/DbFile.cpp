/*
 * Performs file operations on a Win32 handle and reports their failures as FileCause values. The
 * operations on an open file check the handle, then ask InjectedFault, and only then call Windows.
 * Reads and writes carry their own offset, so they do not depend on where an earlier call left the
 * file pointer. The fault hook is shared by the whole process and guarded by a mutex, while a
 * DbFile object has no locking of its own.
 */
#include "db/DbFile.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace db {

namespace {

// MAX_PATH includes the terminating null, so the longest path that fits is one character shorter.
constexpr DWORD kFullPathBufferSize = MAX_PATH;

std::mutex faultHookMutex;
FileFaultHook faultHook;
// Lets operations skip the mutex while no hook is installed.
std::atomic<bool> faultHookInstalled{false};

// The injected Win32 error for this operation, 0 for none.
DWORD InjectedFault(FileOperation operation, const std::string& path, int64_t offset, int64_t length) {
  // The acquire load pairs with the release store in SetFileFaultHook.
  if (!faultHookInstalled.load(std::memory_order_acquire)) return 0;
  FileFaultHook hook;
  {
    std::lock_guard<std::mutex> guard(faultHookMutex);
    // The hook may have been removed between the flag check and taking the mutex, and calling an
    // empty function would throw.
    if (!faultHook) return 0;
    hook = faultHook;
  }
  // The copy is called after the mutex is released. The hook can therefore do file operations or
  // replace itself without deadlock, and it stays alive if another thread removes it meanwhile.
  return hook(operation, path, offset, length);
}

// Call this directly after the failed function, since another Windows call may overwrite the error
// code.
FileCause LastCause() { return FileCauseFromWin32(GetLastError()); }

// Splits the offset into two 32-bit halves: 0x100000002 gives Offset 2 and OffsetHigh 1. Open does
// not ask for overlapped I/O, so calls using this structure still finish before they return.
OVERLAPPED OverlappedAt(int64_t offset) {
  OVERLAPPED overlapped = {};
  overlapped.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return overlapped;
}

DWORD Low(int64_t value) { return static_cast<DWORD>(static_cast<uint64_t>(value) & 0xFFFFFFFFu); }
DWORD High(int64_t value) { return static_cast<DWORD>(static_cast<uint64_t>(value) >> 32); }

// ShareMode names what others are denied, while the Windows flags name what they are allowed, so
// each case lists the opposite right. DenyRead, for instance, leaves only FILE_SHARE_WRITE.
DWORD ShareFlags(ShareMode share) {
  switch (share) {
    case ShareMode::DenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case ShareMode::DenyRead: return FILE_SHARE_WRITE;
    case ShareMode::DenyWrite: return FILE_SHARE_READ;
    case ShareMode::DenyReadWrite: return 0;
  }
  return 0;
}

}  // namespace

void SetFileFaultHook(FileFaultHook hook) {
  std::lock_guard<std::mutex> guard(faultHookMutex);
  faultHook = std::move(hook);
  // The flag follows the hook's content, so installing an empty function switches injection off.
  faultHookInstalled.store(static_cast<bool>(faultHook), std::memory_order_release);
}

// Only ERROR_SUCCESS gives None. A code without a case becomes Generic, so an unknown error still
// counts as a failure.
FileCause FileCauseFromWin32(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return FileCause::None;
    case ERROR_FILE_NOT_FOUND: return FileCause::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return FileCause::BadPath;
    case ERROR_TOO_MANY_OPEN_FILES: return FileCause::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return FileCause::AccessDenied;
    case ERROR_INVALID_HANDLE: return FileCause::InvalidFile;
    case ERROR_CURRENT_DIRECTORY: return FileCause::RemoveCurrentDir;
    case ERROR_CANNOT_MAKE: return FileCause::DirectoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return FileCause::BadSeek;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE: return FileCause::HardIo;
    case ERROR_SHARING_VIOLATION: return FileCause::SharingViolation;
    case ERROR_LOCK_VIOLATION: return FileCause::LockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileCause::DiskFull;
    case ERROR_HANDLE_EOF: return FileCause::EndOfFile;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return FileCause::LockingUnsupported;
    default: return FileCause::Generic;
  }
}

std::string FullPathOf(const std::string& path) {
  char buffer[kFullPathBufferSize];
  const DWORD length = GetFullPathNameA(path.c_str(), kFullPathBufferSize, buffer, nullptr);
  // On success the length excludes the terminating null. If the buffer is too small, the function
  // returns the size it needs, which is at least the buffer size, and the buffer must not be used.
  if (length == 0 || length >= kFullPathBufferSize) return std::string();
  return std::string(buffer, length);
}

DbFile::~DbFile() { Close(); }

FileCause DbFile::Open(const std::string& path, FileAccess access, ShareMode share) {
  // The previous file is closed first, so a failed opening leaves the object closed with an empty
  // path.
  Close();
  if (DWORD fault = InjectedFault(FileOperation::Open, path, 0, 0)) return FileCauseFromWin32(fault);
  DWORD desired = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD shareFlags = ShareFlags(share);
  if (access == FileAccess::ReadWrite) desired = GENERIC_READ | GENERIC_WRITE;
  // CREATE_ALWAYS empties an existing file. The handle has no read right, so Read fails on it
  // until the file is opened again with another access.
  if (access == FileAccess::Create) {
    desired = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
    shareFlags = 0;
  }
  HANDLE handle = CreateFileA(path.c_str(), desired, shareFlags, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastCause();
  handle_ = handle;
  fullPath_ = FullPathOf(path);
  // Keeps FullPath usable when the full path cannot be formed, for example because it is too long.
  if (fullPath_.empty()) fullPath_ = path;
  return FileCause::None;
}

FileCause DbFile::Read(int64_t offset, void* buffer, uint32_t length, uint32_t* got) {
  *got = 0;
  if (!IsOpen()) return FileCause::InvalidFile;
  if (offset < 0) return FileCause::BadSeek;
  if (DWORD fault = InjectedFault(FileOperation::Read, fullPath_, offset, length)) return FileCauseFromWin32(fault);
  OVERLAPPED at = OverlappedAt(offset);
  DWORD read = 0;
  if (!ReadFile(handle_, buffer, length, &read, &at)) {
    const DWORD error = GetLastError();
    // With an explicit offset, a read starting at or past the end fails with ERROR_HANDLE_EOF,
    // which counts here as zero bytes read. In a file of 100 bytes, reading 20 at offset 90 gives
    // 10 and at offset 100 gives 0, both with None.
    if (error != ERROR_HANDLE_EOF) return FileCauseFromWin32(error);
  }
  *got = read;
  return FileCause::None;
}

FileCause DbFile::Write(int64_t offset, const void* buffer, uint32_t length) {
  if (!IsOpen()) return FileCause::InvalidFile;
  if (offset < 0) return FileCause::BadSeek;
  if (DWORD fault = InjectedFault(FileOperation::Write, fullPath_, offset, length)) return FileCauseFromWin32(fault);
  OVERLAPPED at = OverlappedAt(offset);
  DWORD written = 0;
  if (!WriteFile(handle_, buffer, length, &written, &at)) return LastCause();
  // A write that succeeds but stores fewer bytes than asked is reported as a full disk.
  return written == length ? FileCause::None : FileCause::DiskFull;
}

FileCause DbFile::SetLength(int64_t length) {
  if (!IsOpen()) return FileCause::InvalidFile;
  if (length < 0) return FileCause::BadSeek;
  // The hook receives the new length in its offset argument.
  if (DWORD fault = InjectedFault(FileOperation::SetLength, fullPath_, length, 0)) return FileCauseFromWin32(fault);
  LARGE_INTEGER position;
  position.QuadPart = length;
  // SetEndOfFile cuts or extends the file at the file pointer, so the pointer has to be moved
  // first.
  if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) return LastCause();
  if (!SetEndOfFile(handle_)) return LastCause();
  return FileCause::None;
}

FileCause DbFile::Size(int64_t* size) {
  *size = 0;
  if (!IsOpen()) return FileCause::InvalidFile;
  if (DWORD fault = InjectedFault(FileOperation::Size, fullPath_, 0, 0)) return FileCauseFromWin32(fault);
  LARGE_INTEGER length;
  if (!GetFileSizeEx(handle_, &length)) return LastCause();
  *size = length.QuadPart;
  return FileCause::None;
}

FileCause DbFile::Lock(int64_t offset, int64_t length) {
  if (!IsOpen()) return FileCause::InvalidFile;
  if (DWORD fault = InjectedFault(FileOperation::Lock, fullPath_, offset, length)) return FileCauseFromWin32(fault);
  // LockFile takes an exclusive lock without waiting, and the range may lie beyond the end of the
  // file.
  if (!LockFile(handle_, Low(offset), High(offset), Low(length), High(length))) return LastCause();
  return FileCause::None;
}

FileCause DbFile::Unlock(int64_t offset, int64_t length) {
  if (!IsOpen()) return FileCause::InvalidFile;
  if (DWORD fault = InjectedFault(FileOperation::Unlock, fullPath_, offset, length)) return FileCauseFromWin32(fault);
  // UnlockFile needs exactly the range of an earlier lock. Part of a range, or two neighbouring
  // ranges together, cannot be unlocked in one call.
  if (!UnlockFile(handle_, Low(offset), High(offset), Low(length), High(length))) return LastCause();
  return FileCause::None;
}

void DbFile::Close() {
  if (IsOpen()) CloseHandle(handle_);
  // Marks the object as closed, so a second Close does not close the handle again.
  handle_ = INVALID_HANDLE_VALUE;
  fullPath_.clear();
}

}  // namespace db
