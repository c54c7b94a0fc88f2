// CreateDatabase: a new, empty main file from a field list, and the empty
// auxiliary block file when a Memo or ByteSet field needs one.
#include <cstring>
#include <new>
#include <vector>

#include "db/Database.h"
#include "db/Gbk.h"
#include "db/Identifier.h"
#include "db/Locking.h"

namespace db {

namespace {

// Block 0 of a new auxiliary block file: its 32-byte header, then zeros.
struct AuxFileHeader {
  char magic[4];
  int32_t version;
  double creationTime;
  int32_t blockCount;
  int32_t freeCount;
  int32_t firstFreeBlock;
  uint8_t reserved[4];
};
// 4 + 4 + 8 + 4 + 4 + 4 + 4 = 32, without padding because the double falls on offset 8. The struct
// is copied into the file as it stands, so changing a member changes the file format.
static_assert(sizeof(AuxFileHeader) == kAuxHeaderSize);

bool IsChainType(int32_t type) {
  return type == static_cast<int32_t>(FieldType::ByteSet) || type == static_cast<int32_t>(FieldType::Memo);
}

// Checks the definitions up to the first empty name; fills the descriptors.
int32_t BuildDescriptors(const std::vector<FieldInf>& fields, std::vector<FieldDescriptor>& descriptors,
                         int32_t* recordSize, bool* needsAuxiliary) {
  // Summed in 64 bits, so the check after each field sees the true sum and not an overflowed
  // int32_t. The first field starts behind the record id.
  int64_t offset = kRecordIdSize;
  *needsAuxiliary = false;
  for (const FieldInf& field : fields) {
    // Entries after the first empty name are not even checked. If the very first name is empty,
    // the result is kErrNoFields.
    if (field.name.empty()) break;
    if (field.name.size() > static_cast<size_t>(kMaxFieldNameLength) || !IsValidIdentifier(field.name)) return kErrBadFieldName;
    if (!IsValidFieldType(field.type)) return kErrBadFieldType;
    const bool text = field.type == static_cast<int32_t>(FieldType::Text);
    if (text && (field.width < kMinTextWidth || field.width > kMaxTextWidth)) return kErrBadFieldWidth;
    // Zeroed first, so that the bytes behind a shorter name are 0 in the file.
    FieldDescriptor descriptor = {};
    std::memcpy(descriptor.name, field.name.data(), field.name.size());
    descriptor.type = field.type;
    descriptor.offset = static_cast<int32_t>(offset);
    // A width given for a field that is not text is ignored and stored as 0.
    descriptor.width = text ? field.width : 0;
    descriptors.push_back(descriptor);
    // Fields lie back to back: if the first takes 10 bytes, the second has the offset
    // kRecordIdSize + 10.
    offset += StoredSize(field.type, descriptor.width);
    if (offset > INT32_MAX) return kErrBadFieldWidth;  // the record could not be addressed
    *needsAuxiliary = *needsAuxiliary || IsChainType(field.type);
  }
  if (descriptors.empty()) return kErrNoFields;
  for (size_t i = 0; i < descriptors.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      // Each name is compared with those before it; Name and NAME count as duplicates.
      if (EqualsIgnoreCase(DescriptorName(descriptors[i]), DescriptorName(descriptors[j]))) return kErrDuplicateFieldName;
    }
  }
  *recordSize = static_cast<int32_t>(offset);
  return kOk;
}

int32_t WriteMainFile(EncryptedFile& file, const std::vector<FieldDescriptor>& descriptors, int32_t recordSize) {
  DatabaseHeader header = {};
  std::memcpy(header.magic, kPlainMagic, sizeof kPlainMagic);
  header.version = kFormatVersion;
  header.creationTime = CurrentOleDate();
  header.recordCount = 0;
  header.nextRecordId = 1;
  header.recordSize = recordSize;
  const int32_t fieldCount = static_cast<int32_t>(descriptors.size());
  // The vector starts out as zeros, so whatever the three copies below leave uncovered up to the
  // data start is written as 0.
  std::vector<uint8_t> image(static_cast<size_t>(DataStartFor(fieldCount)));
  std::memcpy(image.data(), &header, sizeof header);
  std::memcpy(image.data() + kFieldCountOffset, &fieldCount, sizeof fieldCount);
  std::memcpy(image.data() + kDescriptorsOffset, descriptors.data(), descriptors.size() * sizeof(FieldDescriptor));
  const FileCause cause = file.Write(0, image.data(), static_cast<uint32_t>(image.size()));
  return cause == FileCause::None ? kOk : kErrCreateFailed;
}

int32_t CreateAuxiliaryFile(const std::string& path) {
  EncryptedFile file;
  // Any failure to open becomes -50 here, whereas Create passes on the main file's own open code.
  if (OpenFileWithRetry(file, path, FileAccess::Create, ShareMode::DenyReadWrite) != kOk) return kErrAuxCreateFailed;
  AuxFileHeader header = {};
  std::memcpy(header.magic, kAuxMagic, sizeof kAuxMagic);
  header.version = kFormatVersion;
  header.creationTime = CurrentOleDate();
  // Block 0, which holds this header, is counted itself. No block is free yet, so freeCount and
  // firstFreeBlock stay 0.
  header.blockCount = 1;
  std::vector<uint8_t> block(kAuxBlockSize, 0);
  std::memcpy(block.data(), &header, sizeof header);
  const FileCause cause = file.Write(0, block.data(), static_cast<uint32_t>(block.size()));
  file.Close();
  return cause == FileCause::None ? kOk : kErrAuxCreateFailed;
}

// Checks the whole field list before opening anything, because opening with FileAccess::Create
// replaces an existing file: a bad definition must leave the old database as it was.
int32_t Create(const std::string& givenPath, const std::vector<FieldInf>& fields) {
  if (givenPath.empty()) return kErrFileNotFound;
  if (fields.empty()) return kErrNoFields;
  std::vector<FieldDescriptor> descriptors;
  int32_t recordSize = 0;
  bool needsAuxiliary = false;
  if (int32_t code = BuildDescriptors(fields, descriptors, &recordSize, &needsAuxiliary)) return code;
  std::string path = givenPath;
  AppendDefaultExtension(path, kMainExtension);
  EncryptedFile file;
  if (int32_t code = OpenFileWithRetry(file, path, FileAccess::Create, ShareMode::DenyReadWrite)) return code;
  if (int32_t code = WriteMainFile(file, descriptors, recordSize)) return code;
  // The main file is still open with reading and writing denied, which keeps others out until the
  // block file exists too.
  if (needsAuxiliary) {
    // Built from the path as given, not from the one that went through AppendDefaultExtension.
    std::string auxPath = givenPath;
    ReplaceExtension(auxPath, kAuxExtension);
    if (int32_t code = CreateAuxiliaryFile(auxPath)) return code;
  }
  file.Close();
  return kOk;
}

}  // namespace

bool CreateDatabase(const std::string& path, const std::vector<FieldInf>& fields) {
  SetLastDatabaseError(kOk);
  int32_t code = kOk;
  // The commands must not throw, so a failed allocation, such as that of the descriptors or the
  // file image, is turned into a code.
  try {
    code = Create(path, fields);
  } catch (const std::bad_alloc&) {
    code = kErrCreateFailed;
  }
  SetLastDatabaseError(code);
  return code == kOk;
}

}  // namespace db
