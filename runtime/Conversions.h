// Text and date conversions of the runtime. Texts are GBK byte strings;
// positions are 1-based and count bytes, 0 meaning not found.
#pragma once

#include <string>

namespace runtime {

// Days since 1899-12-30 in local time; the fraction is the time of day.
using OleDate = double;

inline constexpr OleDate kOleDateMin = -657434.0;
inline constexpr OleDate kOleDateMax = 2958465.0;

// The current local date and time, to the second.
OleDate Now();

// Today at midnight, local time.
OleDate Today();

// Year, month, day, hour, minute and second of a date (rounded to the
// nearest second); false when the date is outside the valid range.
struct DateTimeParts {
  int year, month, day, hour, minute, second;
};
bool SplitOleDate(OleDate date, DateTimeParts& parts);
OleDate MakeOleDate(const DateTimeParts& parts);

// "%d年%d月%d日", then "%d时%d分%d秒" when the seconds are not 0, else
// "%d时%d分" when the minutes are not 0, else "%d时" when the hour is not 0;
// no zero padding. The empty text for a date outside the valid range.
std::string DateTimeToText(OleDate date);

// The leading decimal number of a text (leading blanks skipped, an optional
// sign, digits, an optional fraction and exponent); 0 when there is none.
double TextToNumber(const std::string& text);

// Decimal text of a number: integers without a fraction ("12", "-3"),
// others with up to 15 significant digits and no trailing zeros.
std::string NumberToText(double number);

// Decimal text of an integer.
std::string IntegerToText(long long number);

// Position of `part` in `text` searching from `start`, or 0.
int FindText(const std::string& text, const std::string& part, int start = 1);

// `length` bytes of `text` from position `start` (clipped to the text).
std::string MiddleOfText(const std::string& text, int start, int length);

}  // namespace runtime
