/*
 * Passes reads and writes to the file and applies the cipher to the part of each transfer at or
 * after plainBytes_. Read deciphers in the caller's buffer after the file read, while Write
 * enciphers a copy, so the caller's data stays unchanged.
 */
#include "db/EncryptedFile.h"

#include <algorithm>
#include <new>
#include <vector>

namespace db {

FileCause EncryptedFile::Read(int64_t offset, void* buffer, uint32_t length, uint32_t* got) {
  const FileCause cause = file_.Read(offset, buffer, length, got);
  if (cause != FileCause::None || !cipher_) return cause;
  const int64_t end = offset + *got;
  // With plainBytes_ 16, reading 20 bytes at offset 10 deciphers 14 bytes, starting 6 into the
  // buffer. The end comes from *got, so a short read deciphers only what arrived.
  const int64_t from = std::max<int64_t>(offset, plainBytes_);
  if (from < end) {
    cipher_->Decipher(from, static_cast<uint8_t*>(buffer) + (from - offset), static_cast<uint32_t>(end - from));
  }
  return cause;
}

FileCause EncryptedFile::Write(int64_t offset, const void* buffer, uint32_t length) {
  if (!cipher_) return file_.Write(offset, buffer, length);
  std::vector<uint8_t> copy;
  try {
    copy.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
  } catch (const std::bad_alloc&) {
    return FileCause::Generic;
  }
  const int64_t end = offset + length;
  const int64_t from = std::max<int64_t>(offset, plainBytes_);
  if (from < end) cipher_->Encipher(from, copy.data() + (from - offset), static_cast<uint32_t>(end - from));
  return file_.Write(offset, copy.data(), length);
}

}  // namespace db
