/*
 * Validates an open main file and fills a MainFileLayout with its header, descriptors and data
 * start. The checks build on each other: the magic and password step may hand the header to the
 * installed opener, the header values are tested after that, and the field count fixes where the
 * records begin. Only when all of this has passed are a too large record count and a wrong file
 * length corrected, and only for a writer.
 */
#include "db/MainFileReader.h"

#include <cstring>
#include <new>

#include "db/Companions.h"
#include "db/DatabaseError.h"

namespace db {

namespace {

// Reads exactly length bytes at offset; false when fewer come back.
bool ReadExactly(EncryptedFile& file, int64_t offset, void* buffer, uint32_t length) {
  uint32_t got = 0;
  return file.Read(offset, buffer, length, &got) == FileCause::None && got == length;
}

bool DescriptorIsValid(const FieldDescriptor& descriptor) {
  // The name must end within its own bytes, or reading it as text would run past them.
  if (!std::memchr(descriptor.name, 0, kFieldNameBytes)) return false;
  if (descriptor.offset < 0) return false;
  if (!IsValidFieldType(descriptor.type)) return false;
  if (descriptor.type == static_cast<int32_t>(FieldType::Text) && descriptor.width <= 0) return false;
  return true;
}

int32_t CheckMagicAndPassword(EncryptedFile& file, const std::string& password, bool prompt, DatabaseHeader& header) {
  // A password given for an unprotected file is refused, not ignored.
  if (std::memcmp(header.magic, kPlainMagic, sizeof kPlainMagic) == 0) {
    return password.empty() ? kOk : kErrPassword;
  }
  if (std::memcmp(header.magic, kProtectedMagic, sizeof kProtectedMagic) != 0) return kErrNotDatabase;
  const ProtectedFileOpener& opener = InstalledProtectedFileOpener();
  if (!opener) return kErrPassword;  // no cipher layer: the file cannot be read
  return opener(file, password, prompt, header);
}

}  // namespace

int32_t ReadMainFile(EncryptedFile& file, bool readOnly, const std::string& password, bool prompt, MainFileLayout& layout) {
  DatabaseHeader& header = layout.header;
  if (!ReadExactly(file, 0, &header, sizeof header)) return kErrNotDatabase;
  if (int32_t code = CheckMagicAndPassword(file, password, prompt, header)) return code;
  if (header.recordSize <= 0 || header.recordCount < 0 || header.nextRecordId < 1) return kErrNotDatabase;
  if (header.version > kFormatVersion) return kErrVersionTooHigh;

  int32_t fieldCount = 0;
  if (!ReadExactly(file, kFieldCountOffset, &fieldCount, sizeof fieldCount) || fieldCount <= 0) return kErrNotDatabase;
  int64_t fileLength = 0;
  if (file.Size(&fileLength) != FileCause::None) return kErrNotDatabase;
  const int64_t dataStart = DataStartFor(fieldCount);
  // Must come before the allocation: it refuses a field count too large for the file before memory
  // is requested for it.
  if (dataStart > fileLength) return kErrNotDatabase;  // the descriptors cannot all be there
  try {
    layout.descriptors.assign(static_cast<size_t>(fieldCount), FieldDescriptor{});
  } catch (const std::bad_alloc&) {
    return kErrAllocFailed;
  }
  // Multiplied in 64 bits, because the product can exceed the 32-bit length that a read takes.
  const uint64_t descriptorBytes = static_cast<uint64_t>(fieldCount) * kDescriptorSize;
  if (descriptorBytes > UINT32_MAX ||
      !ReadExactly(file, kDescriptorsOffset, layout.descriptors.data(), static_cast<uint32_t>(descriptorBytes))) {
    return kErrNotDatabase;
  }
  layout.needsAuxiliary = false;
  for (const FieldDescriptor& descriptor : layout.descriptors) {
    if (!DescriptorIsValid(descriptor)) return kErrNotDatabase;
    if (descriptor.type == static_cast<int32_t>(FieldType::ByteSet) || descriptor.type == static_cast<int32_t>(FieldType::Memo)) {
      layout.needsAuxiliary = true;
    }
  }
  layout.dataStart = dataStart;

  // With data starting at 1000, 100-byte records and a length of 1250, two whole records fit. A
  // stored count of 5 becomes 2, and the file is then cut to 1200. The division is sound because
  // dataStart is at most fileLength and recordSize is above 0.
  const uint64_t wholeRecords = static_cast<uint64_t>(fileLength - dataStart) / static_cast<uint64_t>(header.recordSize);
  if (wholeRecords < static_cast<uint64_t>(header.recordCount)) {
    if (readOnly) return kErrFileSize;
    header.recordCount = static_cast<int32_t>(wholeRecords);
    const FileCause cause = file.Write(kRecordCountOffset, &header.recordCount, sizeof header.recordCount);
    if (cause != FileCause::None) return FileExceptionToError(cause);
  }
  // The count is now at most wholeRecords, so this can only shorten the file. A reader accepts
  // surplus bytes at the end as they are.
  const int64_t wantedLength = dataStart + static_cast<int64_t>(header.recordCount) * header.recordSize;
  if (!readOnly && wantedLength != fileLength) {
    const FileCause cause = file.SetLength(wantedLength);
    if (cause != FileCause::None) return FileExceptionToError(cause);
  }
  return kOk;
}

}  // namespace db
