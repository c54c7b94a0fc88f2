// The one place where database file I/O happens: a Win32 file handle with
// share modes, reads and writes at 64-bit offsets, length, byte-range locks.
// Every call passes the fault-injection seam first, so tests can make any
// operation fail with a chosen Win32 error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "db/DatabaseError.h"

namespace db {

// How a database and its companion files are shared with other openers.
enum class ShareMode : int32_t {
  DenyNone = 0,
  DenyRead = 1,
  DenyWrite = 2,
  DenyReadWrite = 3,
};

enum class FileAccess {
  ReadOnly,   // open an existing file for reading
  ReadWrite,  // open an existing file for reading and writing
  Create,     // create or truncate, write only
};

// The operations the seam sees.
enum class FileOperation { Open, Read, Write, SetLength, Size, Lock, Unlock };

// Called before each operation with the file's path, the offset and length
// involved (0 where none); a non-zero Win32 error code makes the operation
// fail with that error without touching the file.
using FileFaultHook = std::function<DWORD(FileOperation operation, const std::string& path, int64_t offset, int64_t length)>;

// Installs the hook for the whole process (an empty function removes it).
void SetFileFaultHook(FileFaultHook hook);

// The cause for a Win32 error code.
FileCause FileCauseFromWin32(DWORD error);

class DbFile {
 public:
  DbFile() = default;
  DbFile(const DbFile&) = delete;
  DbFile& operator=(const DbFile&) = delete;
  ~DbFile();

  // Opens path (GBK) with the access and sharing; Create always shares nothing.
  FileCause Open(const std::string& path, FileAccess access, ShareMode share);

  // Reads up to length bytes at offset; *got receives the number read (fewer
  // at the end of the file, which is not a failure).
  FileCause Read(int64_t offset, void* buffer, uint32_t length, uint32_t* got);

  // Writes all length bytes at offset.
  FileCause Write(int64_t offset, const void* buffer, uint32_t length);

  // Sets the file length.
  FileCause SetLength(int64_t length);

  FileCause Size(int64_t* size);

  // Byte-range locks; they fail at once when another process holds a byte.
  FileCause Lock(int64_t offset, int64_t length);
  FileCause Unlock(int64_t offset, int64_t length);

  // Closes the handle; harmless when not open.
  void Close();

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Full path of the open file as the platform's full-path function gives it.
  const std::string& FullPath() const { return fullPath_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string fullPath_;
};

// Full path of a (relative) GBK path; empty when it cannot be formed.
std::string FullPathOf(const std::string& path);

}  // namespace db
