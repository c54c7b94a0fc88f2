/*
 * Runs one parameterised test over a table of GBK pages, each cut by ledger::TextBetweenMarkers
 * with the same end marker and compared with the expected text. The rows fix the rules: the first
 * start marker wins, only an end marker after it counts, and a missing marker gives an empty
 * string, just as an empty value does. The last two rows check that a match begins on a character
 * boundary.
 */
#include <gtest/gtest.h>

#include <string>

#include "ledger/TextBetweenMarkers.h"

namespace {

// "最新版本_" in GBK.
constexpr const char* VersionMarker = "\xD7\xEE\xD0\xC2\xB0\xE6\xB1\xBE_";
constexpr const char* EndMarker = "</p>";

struct MarkerCase {
  const char* name;
  std::string page;
  std::string startMarker;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class TextBetweenMarkersCases : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(TextBetweenMarkersCases, CutsTheValue) {
  const MarkerCase& c = GetParam();
  EXPECT_EQ(ledger::TextBetweenMarkers(c.page, c.startMarker, EndMarker), c.expected);
}

// A std::string, so that the rows can join it to literals with +, which two char pointers do not
// allow.
const std::string V = VersionMarker;

INSTANTIATE_TEST_SUITE_P(
    Pages, TextBetweenMarkersCases,
    ::testing::Values(
        MarkerCase{"Plain", "<p>" + V + "3.1</p>", V, "3.1"},
        MarkerCase{"TextAfterValueOnTheLine", "<p>" + V + "\xC4\xE3\xBA\xC3</p> more</p>", V,
                   "\xC4\xE3\xBA\xC3"},
        MarkerCase{"FirstOfTwoStartMarkers", V + "1</p>" + V + "2</p>", V, "1"},
        MarkerCase{"EndMarkerBeforeStartIsIgnored", "</p>" + V + "2.5</p>", V, "2.5"},
        MarkerCase{"NoStartMarker", "abc</p>def</p>", V, ""},
        MarkerCase{"NoStartMarkerShortPage", "</p>", V, ""},
        MarkerCase{"EmptyPage", "", V, ""},
        MarkerCase{"NoEndMarker", V + "3.1", V, ""},
        MarkerCase{"NothingAfterStartMarker", "x" + V, V, ""},
        MarkerCase{"EmptyValue", V + "</p>", V, ""},
        // The page holds the characters B0D0, C2B0 and E641; the bytes D0 C2 B0 E6 of
        // "新版" straddle two characters there and must not match.
        MarkerCase{"MarkerSplitAcrossCharacters", "\xB0\xD0\xC2\xB0\xE6\x41</p>", "\xD0\xC2\xB0\xE6", ""},
        MarkerCase{"SplitThenRealOccurrence",
                   "\xB0\xD0\xC2\xB0\xE6\x41 \xD0\xC2\xB0\xE6" "9</p>", "\xD0\xC2\xB0\xE6", "9"}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

}  // namespace
