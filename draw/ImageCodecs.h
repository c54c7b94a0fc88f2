// GDI+'s picture encoders: the encoder table, finding an encoder by format,
// and the encoder parameter records with the native block built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "draw/Records.h"

namespace draw {

// One encoder parameter: GUID text (registry form), value count and type
// (GDI+'s encoder value types 1 to 8), the values' bytes.
struct EncoderParameter {
  GbkText guid;
  std::int32_t numberOfValues = 0;
  std::int32_t type = 0;
  ByteSet values;
};

struct EncoderParameterList {
  std::int32_t count = 0;
  std::vector<EncoderParameter> parameters;
};

// One entry of GDI+'s encoder table.
struct ImageCodecRecord {
  GbkText clsid;
  GbkText formatId;
  GbkText codecName;
  GbkText dllName;
  GbkText formatDescription;
  GbkText filenameExtension;
  GbkText mimeType;
  std::uint32_t flags = 0;
  std::uint32_t version = 0;
  std::uint32_t signatureCount = 0;
  std::uint32_t signatureSize = 0;
  ByteSet signaturePatterns;  // signatureCount x signatureSize bytes
  ByteSet signatureMasks;
};

// Replaces `records` by GDI+'s encoders and returns their number; 0 (the
// array emptied) when the table cannot be read.
int GetImageEncoders(std::vector<ImageCodecRecord>& records);

// The CLSID text of the first encoder whose format GUID text equals
// `formatId` byte for byte (registry form: upper case, in braces); the empty
// text when none does.
GbkText FindEncoderClsid(const GbkText& formatId);

// Bytes of one value of an encoder value type (0 for an unknown type).
int EncoderValueSize(int type);

// The native parameter block of a list: count, then 28 bytes per parameter
// (GUID, value count, type, address of the values). The addresses point into
// `list`, which must outlive the block. std::nullopt when the list is
// inconsistent: a count beyond its parameters, or values shorter than their
// count and type need (GDI+ would read past them).
std::optional<ByteSet> BuildEncoderParameterBlock(const EncoderParameterList& list);

// Reads a native parameter block back into a list (values copied).
EncoderParameterList ReadEncoderParameterBlock(const ByteSet& block);

}  // namespace draw
