/*
 * Answers questions about the record format without touching a file: how many bytes a field takes,
 * what a descriptor or path is called, and what the current time is as a day number. The functions
 * keep no state. Those that work on paths look for dots only in the last component, so a dot in a
 * directory name is never taken for an extension.
 */
#include "db/RecordFormat.h"

#include <windows.h>

#include <cstring>

#include "db/Gbk.h"

namespace db {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int64_t kDaysFrom1970ToOleEpoch = 25569;  // 1899-12-30 to 1970-01-01

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years or 146097 days. For 1970-01-01 the year becomes 1969, era 4, day of era
  // 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Start of the last path component (after the last separator).
size_t LastComponentStart(const std::string& path) {
  const size_t separator = FindLastSingleByte(path, '\\');
  return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

bool IsValidFieldType(int32_t type) {
  return type >= static_cast<int32_t>(FieldType::Byte) && type <= static_cast<int32_t>(FieldType::Memo);
}

int32_t StoredSize(int32_t type, int32_t width) {
  switch (static_cast<FieldType>(type)) {
    case FieldType::Byte:
    case FieldType::Bool: return 1;
    case FieldType::Short: return 2;
    case FieldType::Int64:
    case FieldType::Double:
    case FieldType::DateTime: return 8;
    case FieldType::Text: return width;
    case FieldType::Int:
    case FieldType::Float:
    case FieldType::CodePointer:
    case FieldType::ByteSet:
    case FieldType::Memo: return 4;
  }
  return 0;
}

std::string DescriptorName(const FieldDescriptor& descriptor) {
  // The search is bounded by the array, so a name without a NUL yields all 17 bytes.
  const void* nul = std::memchr(descriptor.name, 0, kFieldNameBytes);
  const size_t length = nul ? static_cast<const char*>(nul) - descriptor.name : kFieldNameBytes;
  return std::string(descriptor.name, length);
}

void AppendDefaultExtension(std::string& path, const char* extension) {
  if (path.empty()) return;
  const size_t dot = FindLastSingleByte(path, '.', LastComponentStart(path));
  if (dot == std::string::npos) {
    path += '.';
    path += extension;
  } else if (dot == path.size() - 1) {
    path += extension;
  }
}

void ReplaceExtension(std::string& path, const char* extension) {
  const size_t dot = FindLastSingleByte(path, '.', LastComponentStart(path));
  if (dot != std::string::npos) path.erase(dot);
  path += '.';
  path += extension;
}

std::string PathTitle(const std::string& fullPath) {
  std::string title = fullPath.substr(LastComponentStart(fullPath));
  // Only the last dot counts: "a.b.EDB" gives "a.b".
  const size_t dot = FindLastSingleByte(title, '.');
  if (dot != std::string::npos) title.erase(dot);
  return title;
}

double CurrentOleDate() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int64_t days = DaysFromCivil(now.wYear, now.wMonth, now.wDay) + kDaysFrom1970ToOleEpoch;
  const int seconds = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  // The time of day is the fraction: 2000-01-01 18:00 gives 10957 + 25569 = 36526 days plus 64800
  // / 86400, or 36526.75.
  return static_cast<double>(days) + seconds / kSecondsPerDay;
}

}  // namespace db
