/*
 * Converts field values to their stored bytes and back. The descriptor's type selects a ValueKind;
 * EncodeField converts a value to that kind, and DecodeField builds a value of it from the bytes.
 * Numbers are stored exactly as they lie in memory, so the stored form depends on type sizes and
 * byte order. The functions share no state, and a type number without a case leads to Absent.
 */
#include "db/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "db/DatabaseError.h"

namespace db {

namespace {

// Copies the memory of the value, so T must be a plain type without pointers or padding. On a
// little-endian machine the 16-bit value 258 gives the bytes 2 and 1.
template <typename T>
std::string BytesOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T ValueFrom(const std::string& stored) {
  T value{};
  // Missing bytes stay zero and surplus bytes are ignored: a single byte 5 read as a 32-bit
  // integer on a little-endian machine gives 5. Copying also avoids any demand on the alignment of
  // stored.
  std::memcpy(&value, stored.data(), std::min(sizeof value, stored.size()));
  return value;
}

bool IsIntegerKind(ValueKind kind) {
  return kind == ValueKind::Byte || kind == ValueKind::Short || kind == ValueKind::Int || kind == ValueKind::Int64;
}

// Truncates toward zero within [low, high]; NaN gives 0.
int64_t SaturatedInteger(double value, double low, double high, int64_t lowValue, int64_t highValue) {
  // NaN passes neither comparison below, and converting it to an integer is undefined, so it is
  // handled first. The two limits keep the final cast in range for the same reason.
  if (std::isnan(value)) return 0;
  if (value <= low) return lowValue;
  if (value >= high) return highValue;
  return static_cast<int64_t>(std::trunc(value));
}

// value as an integer of the kind, its low-order bytes when it is an integer.
int64_t IntegerFor(ValueKind target, const FieldValue& value) {
  // Integers are not limited to the target's range; NumericBytes narrows them afterwards. An Int
  // of 300 stored as Byte therefore gives 44, while a Double of 300.0 gives 255.
  if (IsIntegerKind(value.Kind())) return value.AsInteger();
  const double d = value.AsFloating();
  switch (target) {
    case ValueKind::Byte: return SaturatedInteger(d, 0.0, 255.0, 0, 255);
    case ValueKind::Short: return SaturatedInteger(d, -32768.0, 32767.0, INT16_MIN, INT16_MAX);
    case ValueKind::Int: return SaturatedInteger(d, -2147483648.0, 2147483647.0, INT32_MIN, INT32_MAX);
    // INT64_MAX has no exact double, but 2 to the power 63 has. Values from there on give
    // INT64_MAX without reaching the cast.
    default: return SaturatedInteger(d, -0x1p63, 0x1p63, INT64_MIN, INT64_MAX);
  }
}

double FloatingFor(const FieldValue& value) {
  // Integers beyond 2 to the power 53 may be rounded, as a double cannot hold each of them
  // exactly.
  return IsIntegerKind(value.Kind()) ? static_cast<double>(value.AsInteger()) : value.AsFloating();
}

std::string NumericBytes(ValueKind target, const FieldValue& value) {
  switch (target) {
    case ValueKind::Byte: return BytesOf(static_cast<uint8_t>(IntegerFor(target, value)));
    case ValueKind::Short: return BytesOf(static_cast<int16_t>(IntegerFor(target, value)));
    case ValueKind::Int: return BytesOf(static_cast<int32_t>(IntegerFor(target, value)));
    case ValueKind::Int64: return BytesOf(static_cast<int64_t>(IntegerFor(target, value)));
    case ValueKind::Float:
      // An integer is converted to float directly, because going through double could round it
      // twice.
      return BytesOf(IsIntegerKind(value.Kind()) ? static_cast<float>(value.AsInteger()) : static_cast<float>(value.AsFloating()));
    default: return BytesOf(FloatingFor(value));
  }
}

// Text bytes cut or zero-padded to the field's width.
std::string TextBytes(const std::string& text, int32_t width) {
  // The width must not be negative. With width 5, AB gets three zero bytes and ABCDEFG is cut to
  // ABCDE. Text that fills the field has no terminating zero.
  std::string stored(static_cast<size_t>(width), '\0');
  std::memcpy(stored.data(), text.data(), std::min(text.size(), stored.size()));
  return stored;
}

// Without a zero byte, find returns npos and substr keeps the whole string, which covers text that
// fills its field.
std::string UpToNul(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace

// Text and Memo share one kind, so code that depends on how they are stored must look at the field
// type, as EncodeField does.
ValueKind ValueKindOf(int32_t type) {
  switch (static_cast<FieldType>(type)) {
    case FieldType::Byte: return ValueKind::Byte;
    case FieldType::Short: return ValueKind::Short;
    case FieldType::Int: return ValueKind::Int;
    case FieldType::Int64: return ValueKind::Int64;
    case FieldType::Float: return ValueKind::Float;
    case FieldType::Double: return ValueKind::Double;
    case FieldType::Bool: return ValueKind::Bool;
    case FieldType::DateTime: return ValueKind::DateTime;
    case FieldType::CodePointer: return ValueKind::CodePointer;
    case FieldType::Text:
    case FieldType::Memo: return ValueKind::Text;
    case FieldType::ByteSet: return ValueKind::ByteSet;
  }
  return ValueKind::Absent;
}

// EncodeField also uses this value to find out whether a field type is numeric.
FieldValue ZeroValueOf(int32_t type) {
  switch (ValueKindOf(type)) {
    case ValueKind::Byte: return FieldValue::Byte(0);
    case ValueKind::Short: return FieldValue::Short(0);
    case ValueKind::Int: return FieldValue::Int(0);
    case ValueKind::Int64: return FieldValue::Int64(0);
    case ValueKind::Float: return FieldValue::Float(0.0f);
    case ValueKind::Double: return FieldValue::Double(0.0);
    case ValueKind::Bool: return FieldValue::Bool(false);
    case ValueKind::DateTime: return FieldValue::DateTime(0.0);
    case ValueKind::CodePointer: return FieldValue::CodePointer(0);
    case ValueKind::Text: return FieldValue::Text(std::string());
    case ValueKind::ByteSet: return FieldValue::ByteSet(std::string());
    default: return FieldValue();
  }
}

FieldValue DecodeField(const FieldDescriptor& descriptor, const std::string& stored) {
  switch (static_cast<FieldType>(descriptor.type)) {
    case FieldType::Byte: return FieldValue::Byte(ValueFrom<uint8_t>(stored));
    case FieldType::Short: return FieldValue::Short(ValueFrom<int16_t>(stored));
    case FieldType::Int: return FieldValue::Int(ValueFrom<int32_t>(stored));
    case FieldType::Int64: return FieldValue::Int64(ValueFrom<int64_t>(stored));
    case FieldType::Float: return FieldValue::Float(ValueFrom<float>(stored));
    case FieldType::Double: return FieldValue::Double(ValueFrom<double>(stored));
    case FieldType::Bool: return FieldValue::Bool(ValueFrom<uint8_t>(stored) != 0);
    case FieldType::DateTime: {
      const double date = ValueFrom<double>(stored);
      // NaN becomes the earliest date, and dates outside the limits, infinities included, move to
      // the nearer limit.
      if (std::isnan(date)) return FieldValue::DateTime(kMinOleDate);
      return FieldValue::DateTime(std::fmin(std::fmax(date, kMinOleDate), kMaxOleDate));
    }
    case FieldType::CodePointer: return FieldValue::CodePointer(ValueFrom<uint32_t>(stored));
    case FieldType::Text:
    case FieldType::Memo: return FieldValue::Text(UpToNul(stored));
    // Unlike text, a byte set keeps its zero bytes and everything after them.
    case FieldType::ByteSet: return FieldValue::ByteSet(stored);
  }
  return FieldValue();
}

// On a type mismatch stored keeps its previous content, so check the code before using it.
int32_t EncodeField(const FieldDescriptor& descriptor, const FieldValue& value, std::string& stored) {
  const FieldType type = static_cast<FieldType>(descriptor.type);
  const ValueKind target = ValueKindOf(descriptor.type);
  // Fields of these two types take the value's bytes at their own length, without cutting or
  // padding to the descriptor's width.
  const bool chain = type == FieldType::Memo || type == FieldType::ByteSet;
  if (value.Kind() == ValueKind::Absent) {
    // An absent value fills a fixed field with zero bytes, which DecodeField reads back as zero,
    // false or empty text.
    stored = chain ? std::string() : std::string(static_cast<size_t>(StoredSize(descriptor.type, descriptor.width)), '\0');
    return kOk;
  }
  if (value.Kind() == target) {
    switch (target) {
      case ValueKind::Text: stored = chain ? value.AsBytes() : TextBytes(value.AsBytes(), descriptor.width); return kOk;
      case ValueKind::ByteSet: stored = value.AsBytes(); return kOk;
      case ValueKind::Bool: stored = BytesOf(static_cast<uint8_t>(value.AsBool() ? 1 : 0)); return kOk;
      case ValueKind::DateTime: stored = BytesOf(value.AsFloating()); return kOk;
      case ValueKind::CodePointer: stored = BytesOf(static_cast<uint32_t>(value.AsInteger())); return kOk;
      default: stored = NumericBytes(target, value); return kOk;
    }
  }
  // Different kinds are converted only when both are numeric: a Double of 2.9 written to an Int
  // field stores 2. Other combinations of different kinds are refused below.
  if (value.IsNumeric() && FieldValue(ZeroValueOf(descriptor.type)).IsNumeric()) {
    stored = NumericBytes(target, value);
    return kOk;
  }
  return kErrValueTypeMismatch;
}

}  // namespace db
