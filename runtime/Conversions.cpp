/*
 * Converts dates and numbers to text and back, and searches and cuts byte strings. Dates pass
 * through a count of days from 1970-01-01: MakeOleDate builds that count from civil parts and
 * shifts it to the 1899 epoch, SplitOleDate undoes both steps, and DateTimeToText formats what the
 * split yields. The functions share no state, and the text functions answer unusable input with an
 * empty text or 0.
 */
#include "runtime/Conversions.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace runtime {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr long long kDaysFrom1970To1899_12_30 = -25569;
// Whole numbers below this have at most 15 digits, which a double holds exactly; from here on
// NumberToText uses its general format.
constexpr double kLargestPlainInteger = 1e15;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  // Years are counted from 1 March so that a leap day falls at the end; January and February
  // belong to the year before.
  year -= month <= 2;
  // Integer division truncates toward zero, so negative years are moved down first: -1 becomes
  // -400 and lands in era -1.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // The month term is the number of days before the month, counted from March: 0 for March, 31 for
  // April, 306 for January.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01 the era is 4 and dayOfEra
  // 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(long long days, int& year, int& month, int& day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Removes the leap days passed so far before dividing by 365. The last day of an era, 146096,
  // gives 145999 / 365 = 399; a plain division would give 400.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(static_cast<long long>(yearOfEra) + era * 400 + (month <= 2));
}

OleDate FromSystemTime(const SYSTEMTIME& time, bool withTimeOfDay) {
  DateTimeParts parts{time.wYear, time.wMonth, time.wDay, 0, 0, 0};
  if (withTimeOfDay) {
    parts.hour = time.wHour;
    parts.minute = time.wMinute;
    parts.second = time.wSecond;
  }
  return MakeOleDate(parts);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

OleDate Now() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  return FromSystemTime(time, true);
}

OleDate Today() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  return FromSystemTime(time, false);
}

// The parts are not range-checked, and month must be 1 to 12 for the month formula to hold. 06:00
// on 1899-12-29 is day -1 with fraction 0.25 and gives -1.25.
OleDate MakeOleDate(const DateTimeParts& parts) {
  long long day = DaysFromCivil(parts.year, static_cast<unsigned>(parts.month), static_cast<unsigned>(parts.day)) -
                  kDaysFrom1970To1899_12_30;
  double fraction = (parts.hour * 3600.0 + parts.minute * 60.0 + parts.second) / kSecondsPerDay;
  // A negative date keeps its time of day as a positive fraction away from the day.
  return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

bool SplitOleDate(OleDate date, DateTimeParts& parts) {
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(date >= kOleDateMin && date <= kOleDateMax)) return false;
  // Truncating toward zero matches MakeOleDate: -1.25 splits into day -1 and 0.25 of a day, 06:00.
  double whole = std::trunc(date);
  long long day = static_cast<long long>(whole);
  long long seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
  // Rounding can reach a full 86400 seconds just before midnight; that becomes 00:00:00 of the
  // next day.
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++day;
  }
  CivilFromDays(day + kDaysFrom1970To1899_12_30, parts.year, parts.month, parts.day);
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  return true;
}

std::string DateTimeToText(OleDate date) {
  DateTimeParts parts;
  if (!SplitOleDate(date, parts)) return std::string();
  char text[96];
  int length = std::snprintf(text, sizeof text, "%d年%d月%d日", parts.year, parts.month, parts.day);
  // The smallest unit that is not 0 decides the form, so 10:00:05 still shows its minutes as 0,
  // and midnight shows the date alone.
  if (parts.second != 0) {
    std::snprintf(text + length, sizeof text - length, "%d时%d分%d秒", parts.hour, parts.minute, parts.second);
  } else if (parts.minute != 0) {
    std::snprintf(text + length, sizeof text - length, "%d时%d分", parts.hour, parts.minute);
  } else if (parts.hour != 0) {
    std::snprintf(text + length, sizeof text - length, "%d时", parts.hour);
  }
  return text;
}

double TextToNumber(const std::string& text) {
  // The number is delimited by hand because strtod alone would also take hexadecimal, "inf" and
  // "nan"; here "0x1F" gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t exponent = i + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    // An exponent counts only when it has digits; "12e+" is read as 12.
    if (exponent < text.size() && IsDigit(text[exponent])) {
      i = exponent;
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
  }
  std::string number = text.substr(start, i - start);
  return std::strtod(number.c_str(), nullptr);
}

std::string NumberToText(double number) {
  char text[64];
  if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < kLargestPlainInteger) {
    // Negative zero compares equal to 0.0 and is replaced, so it prints as "0" and not "-0".
    std::snprintf(text, sizeof text, "%.0f", number == 0.0 ? 0.0 : number);
  } else {
    std::snprintf(text, sizeof text, "%.15g", number);
  }
  return text;
}

std::string IntegerToText(long long number) { return std::to_string(number); }

int FindText(const std::string& text, const std::string& part, int start) {
  if (part.empty()) return 0;
  if (start < 1) start = 1;
  if (static_cast<size_t>(start) > text.size()) return 0;
  // From the 1-based start to a 0-based offset and back: "b" in "abcabc" from 3 searches at offset
  // 2, finds 4 and returns 5.
  size_t found = text.find(part, static_cast<size_t>(start) - 1);
  return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

std::string MiddleOfText(const std::string& text, int start, int length) {
  if (start < 1) start = 1;
  if (length <= 0 || static_cast<size_t>(start) > text.size()) return std::string();
  // substr clips a length that runs past the end: "hello" from 4 for 10 bytes gives "lo".
  return text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length));
}

}  // namespace runtime
