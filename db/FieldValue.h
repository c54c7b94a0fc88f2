// A value read from or written to a field: one of the runtime's value kinds.
#pragma once

#include <cstdint>
#include <string>

namespace db {

enum class ValueKind {
  Absent,  // no value given: writes the field's zero value
  Byte,
  Short,
  Int,
  Int64,
  Float,
  Double,
  Bool,
  DateTime,  // OleDate
  CodePointer,
  Text,      // GBK bytes
  ByteSet,
};

class FieldValue {
 public:
  FieldValue() = default;

  static FieldValue Byte(uint8_t value) { return Integer(ValueKind::Byte, value); }
  static FieldValue Short(int16_t value) { return Integer(ValueKind::Short, value); }
  static FieldValue Int(int32_t value) { return Integer(ValueKind::Int, value); }
  static FieldValue Int64(int64_t value) { return Integer(ValueKind::Int64, value); }
  static FieldValue CodePointer(uint32_t value) { return Integer(ValueKind::CodePointer, value); }
  static FieldValue Float(float value) { return Floating(ValueKind::Float, value); }
  static FieldValue Double(double value) { return Floating(ValueKind::Double, value); }
  static FieldValue DateTime(double oleDate) { return Floating(ValueKind::DateTime, oleDate); }
  static FieldValue Bool(bool value) { return Integer(ValueKind::Bool, value ? 1 : 0); }
  static FieldValue Text(std::string gbk) { return Bytes(ValueKind::Text, std::move(gbk)); }
  static FieldValue ByteSet(std::string bytes) { return Bytes(ValueKind::ByteSet, std::move(bytes)); }

  ValueKind Kind() const { return kind_; }
  bool IsNumeric() const;

  // The value as its kind holds it: integers (Byte to Int64, CodePointer,
  // Bool) in AsInteger, Float, Double and DateTime in AsFloating, Text and
  // ByteSet in AsBytes. Other kinds give 0 or the empty text.
  int64_t AsInteger() const { return integer_; }
  double AsFloating() const { return floating_; }
  const std::string& AsBytes() const { return bytes_; }
  bool AsBool() const { return integer_ != 0; }

  bool operator==(const FieldValue& other) const = default;

 private:
  static FieldValue Integer(ValueKind kind, int64_t value);
  static FieldValue Floating(ValueKind kind, double value);
  static FieldValue Bytes(ValueKind kind, std::string bytes);

  ValueKind kind_ = ValueKind::Absent;
  int64_t integer_ = 0;
  double floating_ = 0.0;
  std::string bytes_;
};

}  // namespace db
