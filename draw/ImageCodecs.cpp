/*
 * Copies GDI+'s table of picture encoders into records that own their texts and bytes, and
 * converts encoder parameter lists to and from the flat block GDI+ takes. An encoder lookup reads
 * the table afresh, so no state is kept between calls. Building and reading a block share one
 * layout and one table of value sizes, which decides how many bytes a parameter's values occupy. A
 * built block borrows the list's values, while a list read back owns copies.
 */
#include "draw/ImageCodecs.h"

#include <windows.h>

#include <cstring>

#include "draw/FlatCall.h"
#include "draw/TextConversion.h"

namespace draw {
namespace {

constexpr std::size_t kGuidBytes = 16;
// 16 + 4 + 4 + 4 bytes, the size of NativeParameter where pointers take four bytes. Both block
// functions step by it, so it must change together with that struct.
constexpr std::size_t kParameterBytes = 28;  // GUID, count, type, value address
constexpr std::size_t kBlockHeader = 4;      // the parameter count

// One entry of the table GdipGetImageEncoders fills.
struct NativeCodecInfo {
  GUID clsid;
  GUID formatId;
  const wchar_t* codecName;
  const wchar_t* dllName;
  const wchar_t* formatDescription;
  const wchar_t* filenameExtension;
  const wchar_t* mimeType;
  DWORD flags;
  DWORD version;
  DWORD signatureCount;
  DWORD signatureSize;
  const BYTE* signaturePattern;
  const BYTE* signatureMask;
};
// With four-byte pointers, two GUIDs (32), five text pointers (20), four DWORDs (16) and two
// signature pointers (8) make 76. GDI+ fills entries in this layout, so the field order is fixed.
static_assert(sizeof(void*) != 4 || sizeof(NativeCodecInfo) == 76);

struct NativeParameter {
  GUID guid;
  ULONG numberOfValues;
  ULONG type;
  const void* values;
};

GbkText GuidText(const GUID& guid) {
  ByteSet bytes(kGuidBytes);
  std::memcpy(bytes.data(), &guid, kGuidBytes);
  return GuidToText(bytes);
}

ByteSet Signature(const BYTE* bytes, DWORD count, DWORD size) {
  if (!bytes) return {};
  return ByteSet(bytes, bytes + static_cast<std::size_t>(count) * size);
}

}  // namespace

int GetImageEncoders(std::vector<ImageCodecRecord>& records) {
  UINT count = 0, size = 0;
  if (GDIP_CALL(GdipGetImageEncodersSize, &count, &size) != kStatusOk) return 0;
  records.assign(count, ImageCodecRecord{});
  if (count == 0) return 0;
  // Room for the entries and the texts and signatures GDI+ appends.
  std::vector<std::uint64_t> buffer((size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t) + 1, 0);
  // The loop below indexes count entries, so a size too small to hold them is refused before the
  // table is fetched.
  if (size < count * sizeof(NativeCodecInfo) ||
      GDIP_CALL(GdipGetImageEncoders, count, size, static_cast<void*>(buffer.data())) != kStatusOk) {
    records.clear();
    return 0;
  }
  // The 64-bit words of the buffer give the entries the alignment their pointers need. Those
  // pointers lead into the buffer, which is freed on return, so texts and signatures are copied
  // out.
  const auto* entries = reinterpret_cast<const NativeCodecInfo*>(buffer.data());
  for (UINT i = 0; i < count; ++i) {
    const NativeCodecInfo& e = entries[i];
    ImageCodecRecord& r = records[i];
    r.clsid = GuidText(e.clsid);
    r.formatId = GuidText(e.formatId);
    r.codecName = Utf16ToText(e.codecName);
    r.dllName = Utf16ToText(e.dllName);
    r.formatDescription = Utf16ToText(e.formatDescription);
    r.filenameExtension = Utf16ToText(e.filenameExtension);
    r.mimeType = Utf16ToText(e.mimeType);
    r.flags = e.flags;
    r.version = e.version;
    r.signatureCount = e.signatureCount;
    r.signatureSize = e.signatureSize;
    r.signaturePatterns = Signature(e.signaturePattern, e.signatureCount, e.signatureSize);
    r.signatureMasks = Signature(e.signatureMask, e.signatureCount, e.signatureSize);
  }
  return static_cast<int>(count);
}

GbkText FindEncoderClsid(const GbkText& formatId) {
  std::vector<ImageCodecRecord> records;
  GetImageEncoders(records);
  for (const ImageCodecRecord& record : records)
    if (record.formatId == formatId) return record.clsid;
  return {};
}

int EncoderValueSize(int type) {
  switch (type) {
    case 1:  // byte
    case 2:  // ASCII
    case 7:  // undefined
      return 1;
    case 3:  // short
      return 2;
    case 4:  // long
      return 4;
    case 5:  // rational
    case 6:  // long range
      return 8;
    case 8:  // rational range
      return 16;
    default:
      return 0;
  }
}

std::optional<ByteSet> BuildEncoderParameterBlock(const EncoderParameterList& list) {
  if (list.count < 0 || static_cast<std::size_t>(list.count) > list.parameters.size()) return std::nullopt;
  ByteSet block(kBlockHeader + kParameterBytes * list.count, 0);
  std::uint32_t count = static_cast<std::uint32_t>(list.count);
  std::memcpy(block.data(), &count, sizeof(count));
  for (int i = 0; i < list.count; ++i) {
    const EncoderParameter& p = list.parameters[i];
    // Three values of type 4 need 3 x 4 = 12 bytes. A negative count is taken as 0 here, as it
    // would otherwise become a huge unsigned size, and is refused on the next line.
    std::size_t needed = static_cast<std::size_t>(EncoderValueSize(p.type)) * (p.numberOfValues < 0 ? 0 : p.numberOfValues);
    if (p.numberOfValues < 0 || p.values.size() < needed) return std::nullopt;
    NativeParameter native{};
    ByteSet guid = TextToClsid(p.guid);
    std::memcpy(&native.guid, guid.data(), kGuidBytes);
    native.numberOfValues = static_cast<ULONG>(p.numberOfValues);
    native.type = static_cast<ULONG>(p.type);
    native.values = p.values.empty() ? nullptr : p.values.data();
    std::memcpy(block.data() + kBlockHeader + kParameterBytes * i, &native, kParameterBytes);
  }
  return block;
}

EncoderParameterList ReadEncoderParameterBlock(const ByteSet& block) {
  EncoderParameterList list;
  if (block.size() < kBlockHeader) return list;
  std::uint32_t count = 0;
  std::memcpy(&count, block.data(), sizeof(count));
  // The block's length limits its stored count: 60 bytes claiming 5 parameters have room for (60 -
  // 4) / 28 = 2, so 2 are read.
  std::size_t room = (block.size() - kBlockHeader) / kParameterBytes;
  if (count > room) count = static_cast<std::uint32_t>(room);
  list.count = static_cast<std::int32_t>(count);
  list.parameters.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    NativeParameter native{};
    std::memcpy(&native, block.data() + kBlockHeader + kParameterBytes * i, kParameterBytes);
    EncoderParameter& p = list.parameters[i];
    p.guid = GuidText(native.guid);
    p.numberOfValues = static_cast<std::int32_t>(native.numberOfValues);
    p.type = static_cast<std::int32_t>(native.type);
    // An unknown type gives length 0, so its values stay empty while its type and count are kept.
    // Otherwise the stored address is read, so it must still be valid.
    std::size_t length = static_cast<std::size_t>(EncoderValueSize(p.type)) * native.numberOfValues;
    if (native.values && length > 0) {
      const auto* bytes = static_cast<const std::uint8_t*>(native.values);
      p.values.assign(bytes, bytes + length);
    }
  }
  return list;
}

}  // namespace draw
