// A database file as the database layers see it: the file I/O layer plus an
// optional cipher applied to every byte from a given offset on, according to
// its file offset. Without a cipher the bytes pass unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "db/DbFile.h"

namespace db {

// Enciphers or deciphers bytes in place by their file offset.
class FileCipher {
 public:
  virtual ~FileCipher() = default;
  virtual void Encipher(int64_t offset, uint8_t* bytes, uint32_t length) = 0;
  virtual void Decipher(int64_t offset, uint8_t* bytes, uint32_t length) = 0;
};

class EncryptedFile {
 public:
  // plainBytes: the leading bytes never enciphered (the magic).
  explicit EncryptedFile(int32_t plainBytes = 0) : plainBytes_(plainBytes) {}

  // Installs (or, with nullptr, removes) the cipher.
  void SetCipher(std::unique_ptr<FileCipher> cipher) { cipher_ = std::move(cipher); }
  bool HasCipher() const { return cipher_ != nullptr; }
  const FileCipher* Cipher() const { return cipher_.get(); }

  FileCause Open(const std::string& path, FileAccess access, ShareMode share) { return file_.Open(path, access, share); }
  FileCause Read(int64_t offset, void* buffer, uint32_t length, uint32_t* got);
  FileCause Write(int64_t offset, const void* buffer, uint32_t length);
  FileCause SetLength(int64_t length) { return file_.SetLength(length); }
  FileCause Size(int64_t* size) { return file_.Size(size); }
  FileCause Lock(int64_t offset, int64_t length) { return file_.Lock(offset, length); }
  FileCause Unlock(int64_t offset, int64_t length) { return file_.Unlock(offset, length); }
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& FullPath() const { return file_.FullPath(); }

 private:
  DbFile file_;
  std::unique_ptr<FileCipher> cipher_;
  int32_t plainBytes_;
};

}  // namespace db
