/*
 * Checks the runtime's conversions between dates, numbers and text, and its one-based text search,
 * partly with tables of input and expected result. Each date row is also split back into its parts
 * to prove the round trip. Results for bad input belong to the contract: an empty text for a date
 * out of range, and 0 for text without a leading number or a search without a hit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/Conversions.h"

namespace {

using runtime::DateTimeParts;

// The text drops zero time parts at the end but keeps a zero before a later part that is set:
// 0:05:00 gives hour 0 and minute 5, 23:00:09 gives all three parts, and midnight gives the date
// alone.
struct DateTextCase {
  DateTimeParts parts;
  const char* text;  // GBK bytes
};

// 年 C4 EA, 月 D4 C2, 日 C8 D5, 时 CA B1, 分 B7 D6, 秒 C3 EB.
const DateTextCase kDateTexts[] = {
    {{2012, 5, 24, 0, 0, 0}, "2012\xc4\xea" "5\xd4\xc2" "24\xc8\xd5"},
    {{2012, 5, 24, 7, 0, 0}, "2012\xc4\xea" "5\xd4\xc2" "24\xc8\xd5" "7\xca\xb1"},
    {{2012, 5, 24, 7, 5, 0}, "2012\xc4\xea" "5\xd4\xc2" "24\xc8\xd5" "7\xca\xb1" "5\xb7\xd6"},
    {{2012, 5, 24, 0, 5, 0}, "2012\xc4\xea" "5\xd4\xc2" "24\xc8\xd5" "0\xca\xb1" "5\xb7\xd6"},
    {{2012, 12, 1, 23, 0, 9}, "2012\xc4\xea" "12\xd4\xc2" "1\xc8\xd5" "23\xca\xb1" "0\xb7\xd6" "9\xc3\xeb"},
    {{1899, 12, 30, 0, 0, 0}, "1899\xc4\xea" "12\xd4\xc2" "30\xc8\xd5"},
    {{1899, 12, 29, 6, 0, 0}, "1899\xc4\xea" "12\xd4\xc2" "29\xc8\xd5" "6\xca\xb1"},
    {{2000, 2, 29, 12, 30, 45}, "2000\xc4\xea" "2\xd4\xc2" "29\xc8\xd5" "12\xca\xb1" "30\xb7\xd6" "45\xc3\xeb"},
};

TEST(DateTimeToText, FollowsTheRuleForEachPartThatIsNotZero) {
  for (const auto& c : kDateTexts) {
    runtime::OleDate date = runtime::MakeOleDate(c.parts);
    EXPECT_EQ(runtime::DateTimeToText(date), c.text) << c.parts.year << "-" << c.parts.month << "-" << c.parts.day;
    DateTimeParts back{};
    ASSERT_TRUE(runtime::SplitOleDate(date, back));
    EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.second, c.parts.hour * 3600 + c.parts.minute * 60 + c.parts.second);
    EXPECT_EQ(back.day, c.parts.day);
  }
}

TEST(DateTimeToText, KnownSerialNumbersAndRounding) {
  EXPECT_EQ(runtime::DateTimeToText(0.0), "1899\xc4\xea" "12\xd4\xc2" "30\xc8\xd5");
  EXPECT_EQ(runtime::DateTimeToText(2.5), "1900\xc4\xea" "1\xd4\xc2" "1\xc8\xd5" "12\xca\xb1");
  // The whole part counts days back from 30 December 1899, but the fraction still runs forward
  // within the day: -1.25 is 29 December plus a quarter of 24 hours, 6:00.
  EXPECT_EQ(runtime::DateTimeToText(-1.25), "1899\xc4\xea" "12\xd4\xc2" "29\xc8\xd5" "6\xca\xb1");
  // A hair before midnight rounds to the next day at midnight.
  EXPECT_EQ(runtime::DateTimeToText(1.0 - 1e-9), "1899\xc4\xea" "12\xd4\xc2" "31\xc8\xd5");
  EXPECT_EQ(runtime::DateTimeToText(runtime::kOleDateMax), "9999\xc4\xea" "12\xd4\xc2" "31\xc8\xd5");
  EXPECT_EQ(runtime::DateTimeToText(runtime::kOleDateMin), "100\xc4\xea" "1\xd4\xc2" "1\xc8\xd5");
  EXPECT_EQ(runtime::DateTimeToText(runtime::kOleDateMax + 1), "");
  // NaN compares false with both limits, so a check of the form "below minimum or above maximum"
  // would let it through.
  EXPECT_EQ(runtime::DateTimeToText(std::nan("")), "");
}

TEST(DateTimeToText, TodayIsMidnightAndNowIsWithinToday) {
  runtime::OleDate today = runtime::Today();
  runtime::OleDate now = runtime::Now();
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_GE(now, today);
  // Today is read before now, so a midnight between the two calls puts now just past today + 1.
  // The extra 1/86400 of a day, one second, allows for that.
  EXPECT_LT(now, today + 1.0 + 1.0 / 86400);
}

struct NumberCase {
  const char* text;
  double number;
};

// An exponent counts only with digits after it ("1e" is 1, "2E+3" is 2000), a sign must touch its
// number ("- 3" is 0), and "0x10" stops after its first 0.
const NumberCase kNumbers[] = {
    {"123", 123},       {"  42abc", 42},   {"-3.5e2x", -350}, {"+7", 7},      {".5", 0.5},
    {"5.", 5},          {"1e", 1},         {"2E+3", 2000},    {"abc", 0},     {"", 0},
    {"-", 0},           {"- 3", 0},        {"0x10", 0},       {"\t9 8", 9},   {"\xca\xe4\xc8\xeb", 0},
    {"12\xd4\xaa", 12}, {"99999999999", 99999999999.0},
};

TEST(TextToNumber, TakesTheLeadingDecimalNumberOrZero) {
  for (const auto& c : kNumbers) EXPECT_DOUBLE_EQ(runtime::TextToNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(NumberToText, IntegersPlainOthersShortest) {
  EXPECT_EQ(runtime::NumberToText(12), "12");
  EXPECT_EQ(runtime::NumberToText(-3), "-3");
  // Negative zero must lose its sign, which printf-style formatting would keep as "-0".
  EXPECT_EQ(runtime::NumberToText(-0.0), "0");
  EXPECT_EQ(runtime::NumberToText(0.25), "0.25");
  EXPECT_EQ(runtime::NumberToText(1e20), "1e+20");
  EXPECT_EQ(runtime::IntegerToText(-2147483648LL), "-2147483648");
}

TEST(TextPositions, AreOneBasedAndClipped) {
  // Twelve characters, with </p> at 3 and 9: length 100 from position 11 is cut to the last two,
  // and 13 lies past the end. As positions start at 1, 0 can mean not found.
  const std::string text = "ab</p>cd</p>";
  EXPECT_EQ(runtime::FindText(text, "</p>"), 3);
  EXPECT_EQ(runtime::FindText(text, "</p>", 4), 9);
  EXPECT_EQ(runtime::FindText(text, "</p>", 10), 0);
  EXPECT_EQ(runtime::FindText(text, "x"), 0);
  EXPECT_EQ(runtime::FindText(text, ""), 0);
  EXPECT_EQ(runtime::FindText(text, "ab", 0), 1);
  EXPECT_EQ(runtime::MiddleOfText(text, 7, 2), "cd");
  EXPECT_EQ(runtime::MiddleOfText(text, 11, 100), "p>");
  EXPECT_EQ(runtime::MiddleOfText(text, 13, 1), "");
  EXPECT_EQ(runtime::MiddleOfText(text, 1, 0), "");
}

}  // namespace
