/*
 * Reads and replaces whole files and wraps a few thread and message calls. Reading and writing go
 * through FileHandle, which closes the handle on every return path, and move data in chunks of at
 * most 1 MiB. WriteWholeFile fills a temporary file and renames it over the target as the last
 * step.
 */
#include "runtime/Files.h"

#include <windows.h>

#include <algorithm>

namespace runtime {

namespace {
constexpr DWORD kChunkBytes = 1 << 20;
constexpr const char* kTempSuffix = ".~tmp";

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Reports whether closing succeeded, which the destructor cannot do. Closing again does nothing
  // and returns true.
  bool Close() {
    if (!Valid()) return true;
    bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kChunkBytes));
    DWORD written = 0;
    // A write of 0 bytes counts as a failure; otherwise the loop would never advance.
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  LARGE_INTEGER size{};
  // Limits the file to 2147483647 bytes.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kChunkBytes));
    // Getting 0 bytes before the measured size is reached means the file became shorter meanwhile;
    // the partial content is dropped.
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr) || got == 0) {
      bytes.clear();
      return false;
    }
    done += got;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::string temp = path + kTempSuffix;
  FileHandle file(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  // Flushed before the rename, so the target name does not come to stand for data still waiting in
  // the system cache.
  bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  // Close comes first in the expression so that it runs even after a failed write. The file was
  // opened without sharing, so it must be closed before it can be moved or deleted.
  ok = file.Close() && ok;
  if (ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temp.c_str());
  return false;
}

bool DeleteFileAt(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

// Also false when the attributes cannot be read, for example for lack of access.
bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SleepMilliseconds(unsigned milliseconds) { Sleep(milliseconds); }

void ProcessPendingMessages() {
  MSG message;
  // Handlers run inside this call, and messages they post to this thread are dispatched as well
  // before it returns.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Leave the quit request for the message loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace runtime
