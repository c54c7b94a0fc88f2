// The main record file, byte for byte: header, field count, field
// descriptors, fixed-length records; stored sizes per field type; file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace db {

constexpr int32_t kHeaderSize = 112;
constexpr int32_t kFieldCountOffset = 112;
constexpr int32_t kDescriptorsOffset = 116;
constexpr int32_t kDescriptorSize = 72;
constexpr int32_t kRecordCountOffset = 16;  // also the header's lock byte
constexpr int32_t kNextRecordIdOffset = 20;
constexpr int32_t kRecordIdSize = 4;
constexpr int32_t kFormatVersion = 0x10000;
constexpr int32_t kFieldNameBytes = 17;    // 16 name bytes and a NUL
constexpr int32_t kMaxFieldNameLength = 16;
constexpr int32_t kMinTextWidth = 1;
constexpr int32_t kMaxTextWidth = 1024;
constexpr int32_t kPasswordDigestSize = 32;
constexpr int32_t kPlainMagicBytes = 4;    // never enciphered
constexpr char kPlainMagic[4] = {'W', 'E', 'D', 'B'};
constexpr char kProtectedMagic[4] = {'W', 'C', 'D', 'B'};
constexpr const char* kMainExtension = "EDB";
constexpr const char* kAuxExtension = "EDT";
constexpr const char* kIndexExtension = "ENX";

// Auxiliary block file: block 0 is this header followed by zero bytes.
constexpr int32_t kAuxHeaderSize = 32;
constexpr int32_t kAuxBlockSize = 512;
constexpr char kAuxMagic[4] = {'W', 'E', 'D', 'T'};

enum class FieldType : int32_t {
  Byte = 1,
  Short = 2,
  Int = 3,
  Int64 = 4,
  Float = 5,
  Double = 6,
  Bool = 7,
  DateTime = 8,
  CodePointer = 9,
  Text = 10,
  ByteSet = 11,
  Memo = 12,
};

// First 112 bytes of a main file (little-endian, as the target stores it).
struct DatabaseHeader {
  char magic[4];
  int32_t version;
  double creationTime;  // OleDate, local time
  int32_t recordCount;  // deleted records included
  int32_t nextRecordId;
  int32_t recordSize;   // 4 + the stored sizes of all fields
  char passwordDigest[kPasswordDigestSize];
  uint8_t reserved[52];
};
static_assert(sizeof(DatabaseHeader) == kHeaderSize);
static_assert(offsetof(DatabaseHeader, recordCount) == kRecordCountOffset);
static_assert(offsetof(DatabaseHeader, nextRecordId) == kNextRecordIdOffset);
static_assert(offsetof(DatabaseHeader, recordSize) == 24);
static_assert(offsetof(DatabaseHeader, passwordDigest) == 28);

// One 72-byte field descriptor.
struct FieldDescriptor {
  char name[kFieldNameBytes];  // NUL-terminated, zero-padded
  uint8_t reserved1[3];
  int32_t type;    // FieldType code
  int32_t offset;  // within a record; the first field is at 4
  int32_t width;   // text fields only, else 0
  uint8_t reserved2[40];
};
static_assert(sizeof(FieldDescriptor) == kDescriptorSize);
static_assert(offsetof(FieldDescriptor, type) == 20);
static_assert(offsetof(FieldDescriptor, offset) == 24);
static_assert(offsetof(FieldDescriptor, width) == 28);

// File offset of the first record for n fields.
constexpr int64_t DataStartFor(int64_t fieldCount) { return kDescriptorsOffset + kDescriptorSize * fieldCount; }

// True for codes 1 to 12.
bool IsValidFieldType(int32_t type);

// Bytes a field of the type occupies in a record (the width for text);
// 0 for a code outside 1 to 12.
int32_t StoredSize(int32_t type, int32_t width);

// The descriptor's name up to its NUL (at most 17 bytes).
std::string DescriptorName(const FieldDescriptor& descriptor);

// Adds "." and the extension when the last path component has no dot,
// only the extension when it ends with a dot; an empty path stays empty.
void AppendDefaultExtension(std::string& path, const char* extension);

// Cuts the last component's extension (at its dot, if any) and adds "."
// and the extension.
void ReplaceExtension(std::string& path, const char* extension);

// The title of a file: its path without the directory and without the
// extension of the last component.
std::string PathTitle(const std::string& fullPath);

// The current local time as an OleDate, whole seconds.
double CurrentOleDate();

}  // namespace db
