/*
 * Builds each value by setting its kind and the one member that kind uses. The others keep their
 * defaults, so the defaulted comparison depends only on kind and payload.
 */
#include "db/FieldValue.h"

namespace db {

bool FieldValue::IsNumeric() const {
  switch (kind_) {
    case ValueKind::Byte:
    case ValueKind::Short:
    case ValueKind::Int:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double: return true;
    // Bool, DateTime and CodePointer land here although they are held as numbers.
    default: return false;
  }
}

FieldValue FieldValue::Integer(ValueKind kind, int64_t value) {
  FieldValue result;
  result.kind_ = kind;
  result.integer_ = value;
  return result;
}

FieldValue FieldValue::Floating(ValueKind kind, double value) {
  FieldValue result;
  result.kind_ = kind;
  result.floating_ = value;
  return result;
}

FieldValue FieldValue::Bytes(ValueKind kind, std::string bytes) {
  FieldValue result;
  result.kind_ = kind;
  result.bytes_ = std::move(bytes);
  return result;
}

}  // namespace db
