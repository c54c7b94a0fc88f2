// Conversions between field values and the bytes a field stores.
#pragma once

#include <cstdint>
#include <string>

#include "db/FieldValue.h"
#include "db/RecordFormat.h"

namespace db {

constexpr double kMinOleDate = -657434.0;
constexpr double kMaxOleDate = 2958465.0;

// The value kind a field of the type is read as and written from.
ValueKind ValueKindOf(int32_t type);

// The zero value of the field type's kind (0, false, 0.0, empty text or bytes).
FieldValue ZeroValueOf(int32_t type);

// The value of a field from its stored bytes (for Memo and ByteSet, the
// chain's bytes). Date-times are clamped to the OleDate range.
FieldValue DecodeField(const FieldDescriptor& descriptor, const std::string& stored);

// The bytes to store for value: exactly the stored size, or for Memo and
// ByteSet the chain's bytes. Numbers of another numeric kind are converted;
// floating values saturate to an integer type's range and NaN gives 0.
// Returns 0 or -72 when the kinds do not match.
int32_t EncodeField(const FieldDescriptor& descriptor, const FieldValue& value, std::string& stored);

}  // namespace db
