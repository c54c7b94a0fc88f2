// Result codes, file names, the name rule and creating files.
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "DbTestSupport.h"
#include "db/DbFile.h"
#include "db/Identifier.h"

namespace {

using namespace dbtest;

// The text is held as GBK bytes in hex escapes, so the comparison does not depend on the encoding
// the compiler assumes for this source file.
struct MessageRow {
  int32_t code;
  const char* gbk;
};

// Every row of the code table, the messages as GBK bytes.
const MessageRow kMessages[] = {
    {0, ""},
    {-1, "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3"},
    {-2, "\xB4\xB4\xBD\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xCA\xA7\xB0\xDC"},
    {-3, "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE\xCE\xB4\xD5\xD2\xB5\xBD"},
    {-4, "\xCE\xDE\xD0\xA7\xB5\xC4\xC2\xB7\xBE\xB6"},
    {-5, "\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xB9\xFD\xB6\xE0"},
    {-6, "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE\xB2\xBB\xC4\xDC\xB1\xBB\xB7\xC3\xCE\xCA"},
    {-7, "\xCE\xDE\xD0\xA7\xB5\xC4\xCE\xC4\xBC\xFE\xBA\xC5"},
    {-8, "\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD\xCF\xD6\xD0\xD0\xB9\xA4\xD7\xF7\xC4\xBF\xC2\xBC"},
    {-9, "\xB4\xB4\xBD\xA8\xC4\xBF\xC2\xBC\xB9\xFD\xB6\xE0"},
    {-10, "\xCE\xC4\xBC\xFE\xD6\xB8\xD5\xEB\xB6\xA8\xCE\xBB\xCA\xA7\xB0\xDC"},
    {-11, "\xB7\xC3\xCE\xCA\xCE\xC4\xBC\xFE\xCA\xB1\xD3\xB2\xBC\xFE\xB2\xFA\xC9\xFA\xB9\xCA\xD5\xCF"},
    {-12, "\xB7\xC3\xCE\xCA\xCE\xC4\xBC\xFE\xCA\xB1\xB2\xFA\xC9\xFA\xB9\xB2\xCF\xED\xB3\xE5\xCD\xBB"},
    {-13, "\xBC\xD3\xCB\xF8\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"},
    {-14, "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xB9\xBB"},
    {-15, "\xD2\xD1\xBE\xAD\xB5\xBD\xB4\xEF\xCE\xC4\xBC\xFE\xCE\xB2"},
    {-16, "\xD7\xD6\xB6\xCE\xCA\xFD\xC4\xBF\xB1\xD8\xD0\xEB\xB4\xF3\xD3\xDA\x20\x30\x20"},
    {-17, "\xCE\xDE\xD0\xA7\xB5\xC4\xD7\xD6\xB6\xCE\xC0\xE0\xD0\xCD"},
    {-18, "\xCE\xDE\xD0\xA7\xB5\xC4\xD7\xD6\xB6\xCE\xC3\xFB\xB3\xC6\xA1\xA3\xC3\xFB\xB3\xC6\xCA\xD7\xD7\xD6\xB7\xFB\xB1\xD8\xD0\xEB\xCE\xAA\xC8\xAB\xB0\xEB\xBD\xC7\xD7\xD6\xC4\xB8\xBB\xF2\xBA\xBA\xD7\xD6\xA3\xAC\xC6\xE4\xCB\xFB\xD7\xD6\xB7\xFB\xB1\xD8\xD0\xEB\xCE\xAA\xC8\xAB\xB0\xEB\xBD\xC7\xD7\xD6\xC4\xB8\xA1\xA2\xC8\xAB\xB0\xEB\xBD\xC7\xCA\xFD\xD7\xD6\xBB\xF2\xBA\xBA\xD7\xD6\xA1\xA3\xC3\xFB\xB3\xC6\xB3\xA4\xB6\xC8\xB1\xD8\xD0\xEB\xD0\xA1\xD3\xDA\x20\x31\x36\x20\xD7\xD6\xB7\xFB"},
    {-19, "\xCE\xDE\xD0\xA7\xB5\xC4\xD7\xD6\xB6\xCE\xB3\xDF\xB4\xE7"},
    {-20, "\xB4\xE6\xD4\xDA\xD6\xD8\xB8\xB4\xB5\xC4\xD7\xD6\xB6\xCE\xC3\xFB\xB3\xC6"},
    {-21, "\xB4\xF2\xBF\xAA\xD6\xB8\xB6\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xCA\xA7\xB0\xDC"},
    {-22, "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE\xB2\xBB\xCA\xC7\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE"},
    {-23, "\xD6\xB8\xB6\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xB0\xE6\xB1\xBE\xCC\xAB\xB8\xDF\xA3\xAC\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xEB\xA3\xAC\xC7\xEB\xC9\xFD\xBC\xB6\xCF\xB5\xCD\xB3\xC8\xED\xBC\xFE"},
    {-24, "\xCE\xDE\xD0\xA7\xB5\xC4\xB1\xF0\xC3\xFB\xA1\xA3\xB1\xF0\xC3\xFB\xCA\xD7\xD7\xD6\xB7\xFB\xB1\xD8\xD0\xEB\xCE\xAA\xC8\xAB\xB0\xEB\xBD\xC7\xD7\xD6\xC4\xB8\xBB\xF2\xBA\xBA\xD7\xD6\xA3\xAC\xC6\xE4\xCB\xFB\xD7\xD6\xB7\xFB\xB1\xD8\xD0\xEB\xCE\xAA\xC8\xAB\xB0\xEB\xBD\xC7\xD7\xD6\xC4\xB8\xA1\xA2\xC8\xAB\xB0\xEB\xBD\xC7\xCA\xFD\xD7\xD6\xBB\xF2\xBA\xBA\xD7\xD6"},
    {-25, "\xD2\xD1\xBE\xAD\xD4\xBD\xB9\xFD\xCA\xFD\xBE\xDD\xBF\xE2\xB5\xC4\xCA\xD7\xBC\xC7\xC2\xBC"},
    {-26, "\xD2\xD1\xBE\xAD\xD4\xBD\xB9\xFD\xCA\xFD\xBE\xDD\xBF\xE2\xB5\xC4\xC4\xA9\xBC\xC7\xC2\xBC"},
    {-27, "\xB5\xB1\xC7\xB0\xCE\xB4\xB4\xF2\xBF\xAA\xCA\xFD\xBE\xDD\xBF\xE2"},
    {-28, "\xBC\xD3\xCB\xF8\xCA\xA7\xB0\xDC"},
    {-29, "\xBD\xE2\xCB\xF8\xCA\xA7\xB0\xDC"},
    {-30, "\xB4\xF2\xBF\xAA\xD6\xB8\xB6\xA8\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"},
    {-31, "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE\xB2\xBB\xCA\xC7\xCA\xFD\xBE\xDD\xBF\xE2\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xBB\xF2\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5"},
    {-32, "\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xB5\xC4\xB0\xE6\xB1\xBE\xD3\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xB1\xBE\xC9\xED\xB2\xBB\xD2\xBB\xD6\xC2"},
    {-33, "\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xD2\xD1\xBE\xAD\xB1\xBB\xB4\xF2\xBF\xAA"},
    {-34, "\xCE\xAA\xCD\xAC\xD2\xBB\xCA\xFD\xBE\xDD\xBF\xE2\xB4\xF2\xBF\xAA\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xB9\xFD\xB6\xE0"},
    {-35, "\xB6\xC1\xC8\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xB8\xA8\xD6\xFA\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"},
    {-36, "\xCA\xFD\xBE\xDD\xBF\xE2\xB8\xA8\xD6\xFA\xCE\xC4\xBC\xFE\xB5\xC4\xB0\xE6\xB1\xBE\xD3\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xB1\xBE\xC9\xED\xB2\xBB\xD2\xBB\xD6\xC2"},
    {-37, "\xD6\xB8\xB6\xA8\xCE\xC4\xBC\xFE\xB2\xBB\xCA\xC7\xCA\xFD\xBE\xDD\xBF\xE2\xB8\xA8\xD6\xFA\xCE\xC4\xBC\xFE\xBB\xF2\xD2\xD1\xB1\xBB\xCB\xF0\xBB\xB5"},
    {-38, "\xD6\xB8\xB6\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xD2\xD1\xBE\xAD\xB1\xBB\xB4\xF2\xBF\xAA"},
    {-39, "\xCB\xF7\xD2\xFD\xCB\xF9\xCA\xB9\xD3\xC3\xB5\xC4\xD7\xD6\xB6\xCE\xCC\xAB\xB6\xE0"},
    {-40, "\xCE\xB4\xD5\xD2\xB5\xBD\xD6\xB8\xB6\xA8\xD7\xD6\xB6\xCE"},
    {-41, "\xB4\xB4\xBD\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"},
    {-42, "\xCB\xF7\xD2\xFD\xCB\xF9\xCA\xB9\xD3\xC3\xB5\xC4\xD7\xD6\xB6\xCE\xB2\xBB\xC4\xDC\xCE\xAA\xB1\xB8\xD7\xA2\xBB\xF2\xD5\xDF\xD7\xD6\xBD\xDA\xBC\xAF\xC0\xE0\xD0\xCD"},
    {-43, "\xB2\xBB\xC4\xDC\xD5\xD2\xB5\xBD\xCB\xF7\xD2\xFD\xCB\xF9\xCA\xB9\xD3\xC3\xB5\xC4\xD7\xD6\xB6\xCE"},
    {-44, "\xD6\xB8\xB6\xA8\xBC\xC7\xC2\xBC\xB2\xBB\xB4\xE6\xD4\xDA"},
    {-45, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xBF\xD5\xBC\xE4\xCA\xA7\xB0\xDC"},
    {-46, "\xB6\xC1\xD6\xB8\xB6\xA8\xD7\xD6\xB6\xCE\xCA\xA7\xB0\xDC"},
    {-47, "\xD0\xB4\xD6\xB8\xB6\xA8\xD7\xD6\xB6\xCE\xCA\xA7\xB0\xDC"},
    {-48, "\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xC4\xBC\xFE\xB3\xDF\xB4\xE7\xB4\xED\xCE\xF3"},
    {-49, "\xCA\xFD\xBE\xDD\xBF\xE2\xCB\xF7\xD2\xFD\xCE\xC4\xBC\xFE\xB3\xDF\xB4\xE7\xB4\xED\xCE\xF3"},
    {-50, "\xB4\xB4\xBD\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xB8\xA8\xD6\xFA\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"},
    {-51, "\xBC\xD3\xC8\xEB\xCB\xF7\xD2\xFD\xCF\xEE\xC4\xBF\xCA\xA7\xB0\xDC"},
    {-52, "\xB7\xC3\xCE\xCA\xCB\xF7\xD2\xFD\xCF\xEE\xC4\xBF\xCA\xA7\xB0\xDC"},
    {-53, "\xCB\xF7\xD2\xFD\xCB\xF9\xCA\xB9\xD3\xC3\xD7\xD6\xB6\xCE\xB5\xC4\xB3\xDF\xB4\xE7\xD3\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xC4\xDA\xB5\xC4\xD7\xD6\xB6\xCE\xB2\xBB\xD2\xBB\xD6\xC2"},
    {-54, "\xCB\xF7\xD2\xFD\xCB\xF9\xCA\xB9\xD3\xC3\xD7\xD6\xB6\xCE\xB5\xC4\xC0\xE0\xD0\xCD\xD3\xEB\xCA\xFD\xBE\xDD\xBF\xE2\xC4\xDA\xB5\xC4\xD7\xD6\xB6\xCE\xB2\xBB\xD2\xBB\xD6\xC2"},
    {-55, "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3"},
    {-56, "\xCB\xF7\xD2\xFD\xD7\xD6\xB6\xCE\xB5\xC4\xB3\xDF\xB4\xE7\xB9\xFD\xB4\xF3"},
    {-57, "\xD2\xD1\xB5\xBD\xD7\xEE\xBA\xF3\xD2\xBB\xB8\xF6\xCB\xF7\xD2\xFD\xCF\xEE"},
    {-58, "\xD5\xD2\xB2\xBB\xB5\xBD\xD6\xB8\xB6\xA8\xBC\xC7\xC2\xBC\xB5\xC4\xCB\xF7\xD2\xFD\xCF\xEE"},
    {-59, "\xB7\xC3\xCE\xCA\xCA\xFD\xBE\xDD\xBF\xE2\xB5\xC4\xB8\xA8\xD6\xFA\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC"},
    {-60, "\xCF\xD6\xD0\xD0\xBC\xC7\xC2\xBC\xB2\xBB\xB4\xE6\xD4\xDA"},
    {-61, "\xD6\xB8\xB6\xA8\xD7\xD6\xB6\xCE\xB2\xBB\xB4\xE6\xD4\xDA"},
    {-62, "\xB6\xC1\xBC\xC7\xC2\xBC\xCA\xA7\xB0\xDC"},
    {-63, "\xD0\xB4\xBC\xC7\xC2\xBC\xCA\xA7\xB0\xDC"},
    {-64, "\xB8\xFC\xB8\xC4\xCB\xF7\xD2\xFD\xCA\xA7\xB0\xDC"},
    {-65, "\xC8\xA1\xCA\xFD\xBE\xDD\xBF\xE2\xBC\xC7\xC2\xBC\xCA\xFD\xCA\xA7\xB0\xDC"},
    {-66, "\xCE\xB4\xB4\xF2\xBF\xAA\xD6\xB8\xB6\xA8\xCA\xFD\xBE\xDD\xBF\xE2"},
    {-67, "\xCE\xB4\xC9\xE8\xD6\xC3\xB5\xB1\xC7\xB0\xCA\xFD\xBE\xDD\xBF\xE2"},
    {-68, "\xD5\xD2\xB2\xBB\xB5\xBD\xD6\xB8\xB6\xA8\xB5\xC4\xCB\xF7\xD2\xFD"},
    {-69, "\xCE\xB4\xC9\xE8\xD6\xC3\xB5\xB1\xC7\xB0\xCB\xF7\xD2\xFD"},
    {-70, "\xD7\xD6\xB6\xCE\xC0\xE0\xD0\xCD\xB4\xED\xCE\xF3"},
    {-71, "\xCE\xB4\xD6\xB8\xB6\xA8\xD7\xD6\xB6\xCE\xBB\xF2\xD5\xDF\xD7\xD6\xB6\xCE\xC0\xE0\xD0\xCD\xB4\xED\xCE\xF3"},
    {-72, "\xCB\xF9\xCC\xE1\xB9\xA9\xCA\xFD\xBE\xDD\xB5\xC4\xC0\xE0\xD0\xCD\xD3\xEB\xD7\xD6\xB6\xCE\xC0\xE0\xD0\xCD\xB2\xBB\xC6\xA5\xC5\xE4"},
    {-73, "\xCB\xF9\xCC\xE1\xB9\xA9\xD3\xFB\xB2\xE9\xD5\xD2\xCA\xFD\xBE\xDD\xB5\xC4\xCA\xFD\xC4\xBF\xD3\xEB\xB5\xB1\xC7\xB0\xCB\xF7\xD2\xFD\xB5\xC4\xCB\xF7\xD2\xFD\xD7\xD6\xB6\xCE\xCA\xFD\xB2\xBB\xCF\xE0\xB5\xC8"},
    {-74, "\xCA\xFD\xBE\xDD\xBF\xE2\xB5\xC4\xB9\xB2\xCF\xED\xB4\xF2\xBF\xAA\xB7\xBD\xCA\xBD\xB2\xBB\xCA\xC7\xA1\xB0\xBD\xFB\xD6\xB9\xB6\xC1\xD0\xB4\xA1\xB1"},
    {-75, "\xBC\xC6\xCB\xE3\xB1\xED\xB4\xEF\xCA\xBD\xB3\xF6\xB4\xED"},
    {-76, "\xB1\xED\xB4\xEF\xCA\xBD\xC0\xE0\xD0\xCD\xB4\xED\xCE\xF3"},
    {-78, "\xCE\xB4\xCC\xE1\xB9\xA9\xCA\xFD\xBE\xDD\xBF\xE2\xB7\xC3\xCE\xCA\xC3\xDC\xC2\xEB\xBB\xF2\xCC\xE1\xB9\xA9\xC1\xCB\xB4\xED\xCE\xF3\xB5\xC4\xC3\xDC\xC2\xEB"},
    {-79, "\xD0\xDE\xB8\xC4\xB7\xC3\xCE\xCA\xC3\xDC\xC2\xEB\xCA\xB1\xB8\xFC\xD0\xC2\xCA\xFD\xBE\xDD\xBF\xE2\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC"},
    {-80, "\xCE\xDE\xD0\xA7\xB5\xC4\xC3\xDC\xC2\xEB\xCE\xC4\xB1\xBE"},
};

// Codes run from 0 down to -80 with -77 left out, which is why 80 rows are expected and not 81.
// The size check makes a dropped row fail the test; without it the loop would just compare fewer
// messages.
TEST(ResultCodes, EveryCodeHasItsMessageByteForByte) {
  ASSERT_EQ(std::size(kMessages), 80u);
  for (const MessageRow& row : kMessages) {
    // EXPECT_STREQ compares the bytes up to the terminating null, not the pointers. The code is
    // added to the failure text because GBK bytes may be unreadable on the console.
    EXPECT_STREQ(db::ErrorMessageFor(row.code), row.gbk) << "code " << row.code;
  }
}

// The inputs surround the table: 1 and 5 are positive, -77 is the gap inside the range, -81 is one
// past the end, and INT32_MIN has no positive counterpart in 32 bits, so a lookup that negates the
// code before its range check would overflow.
TEST(ResultCodes, UnknownCodesGiveTheUnknownText) {
  const char* unknown = db::ErrorMessageFor(-1);
  for (int32_t code : {5, -77, -81, 1, INT32_MIN}) {
    // Both sides are const char*, so EXPECT_EQ compares addresses. A copy of the same text stored
    // elsewhere would fail here.
    EXPECT_EQ(db::ErrorMessageFor(code), unknown) << code;  // the table's own text
  }
  // Zero has a row of its own with an empty text, so it must not fall through to the unknown
  // message.
  EXPECT_STREQ(db::ErrorMessageFor(0), "");
  const std::string minus16 = db::ErrorMessageFor(-16);
  // The blank at the end belongs to the stored message and must not be trimmed.
  EXPECT_EQ(minus16.back(), ' ');
}

// Runs the two conversions back to back, Win32 error to file cause and cause to result code, so a
// row checks the pair and not either step alone. The last two rows show that errors without a code
// of their own end up as -1.
TEST(ResultCodes, FileCausesMapToTheirCodes) {
  const struct {
    DWORD win32;
    int32_t code;
  } cases[] = {
      {ERROR_SUCCESS, 0},          {ERROR_FILE_NOT_FOUND, -3},   {ERROR_PATH_NOT_FOUND, -4},
      {ERROR_TOO_MANY_OPEN_FILES, -5}, {ERROR_ACCESS_DENIED, -6}, {ERROR_INVALID_HANDLE, -7},
      {ERROR_CURRENT_DIRECTORY, -8}, {ERROR_CANNOT_MAKE, -9},     {ERROR_NEGATIVE_SEEK, -10},
      {ERROR_CRC, -11},            {ERROR_SHARING_VIOLATION, -12}, {ERROR_LOCK_VIOLATION, -13},
      {ERROR_DISK_FULL, -14},      {ERROR_HANDLE_EOF, -15},      {ERROR_OUTOFMEMORY, -1},
      {ERROR_NOT_SUPPORTED, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::FileExceptionToError(db::FileCauseFromWin32(c.win32)), c.code) << "win32 error " << c.win32;
  }
}

// Both failures are chosen so that they are refused from the arguments alone: an empty path gives
// -3 and an empty field list gives -16. The two different codes make it visible when one thread's
// result leaks into the other.
TEST(ResultCodes, LastErrorIsPerThreadAndClearedBySuccess) {
  ScratchFolder folder;
  EXPECT_FALSE(db::CreateDatabase("", IncomeFields()));
  EXPECT_EQ(db::LastDatabaseError(), -3);
  // Starts at 1, a value the fresh thread must overwrite with 0, so the check cannot pass on the
  // initial value.
  int32_t otherThread = 1;
  // The join comes before the comparison because the lambda writes to a local of this thread by
  // reference.
  std::thread([&] { otherThread = db::LastDatabaseError(); }).join();
  EXPECT_EQ(otherThread, 0);
  // This failure sets the code of the short-lived thread only; the -3 from the first call must
  // still be there afterwards.
  std::thread([] { db::CreateDatabase("x", {}); }).join();
  EXPECT_EQ(db::LastDatabaseError(), -3);
  EXPECT_TRUE(db::CreateDatabase(folder.File("ok"), IncomeFields()));
  EXPECT_EQ(db::LastDatabaseError(), 0);
}

// The same path goes through three functions. The default extension is added only where there is
// none, replacement swaps the last extension or adds one, and the title drops both directory and
// last extension. A trailing dot counts as an empty extension to be filled, so "ledger." becomes
// "ledger.EDB" without a second dot, while "file.tar.gz" loses only ".gz". An empty path stays
// empty for the default but becomes ".EDT" on replacement.
TEST(FileNames, ExtensionsRespectDirectoriesAndDoubleByteCharacters) {
  const struct {
    const char* path;
    const char* withDefault;
    const char* replaced;
    const char* title;
  } cases[] = {
      {"ledger", "ledger.EDB", "ledger.EDT", "ledger"},
      {"ledger.", "ledger.EDB", "ledger.EDT", "ledger"},
      {"a.b\\ledger", "a.b\\ledger.EDB", "a.b\\ledger.EDT", "ledger"},
      {"c:\\x\\srgl.edb", "c:\\x\\srgl.edb", "c:\\x\\srgl.EDT", "srgl"},
      {"d\\file.tar.gz", "d\\file.tar.gz", "d\\file.tar.EDT", "file.tar"},
      // 0x5C is the trail byte of the first character, not a separator; the dot before it counts.
      {"a.\x95\x5C" "b", "a.\x95\x5C" "b", "a.EDT", "a"},
      // A dot in a directory name does not count, also after double-byte characters.
      {"\xBA\xBA.x\\\xBA\xBA", "\xBA\xBA.x\\\xBA\xBA.EDB", "\xBA\xBA.x\\\xBA\xBA.EDT", "\xBA\xBA"},
      {"", "", ".EDT", ""},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    db::AppendDefaultExtension(path, "EDB");
    EXPECT_EQ(path, c.withDefault) << c.path;
    // Both functions change the string in place, so the path is reset; otherwise the replacement
    // would be tested on a name that already carries ".EDB".
    path = c.path;
    db::ReplaceExtension(path, "EDT");
    EXPECT_EQ(path, c.replaced) << c.path;
    EXPECT_EQ(db::PathTitle(c.path), c.title) << c.path;
  }
}

// Rows sit on both sides of the limits of the double-byte ranges: 0xA960 passes and 0xA961 fails,
// and 0xA4F4 and 0xA5F7 fail although their lead bytes are accepted with other trail bytes. Digits
// of either width are refused at the start only. A lone lead byte at the end passes for 0xBA but
// not for 0xA3. Literals are split where a letter follows a hex escape, since "\xB0a" would be
// read as one longer escape.
TEST(FieldNames, TheNameRuleAcceptsAndRefusesByCharacterClass) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"Amount", true},         {"_x", true},             {"a1", true},
      {"\xBA\xBA\xD7\xD6", true},  // 汉字
      {"\xA3\xE1\xA3\xE2", true},  // full-width letters
      {"a\xA3\xB0", true},         // full-width digit after the first character
      {"\xA3\xDF", true},          // full-width low line
      {"\xA4\xA1", true},          // hiragana
      {"\xA5\xA2", true},          // katakana
      {"\xA9\x60", true},
      {"a\xBA", true},             // a lone lead byte at the end
      {"", false},              {"1a", false},            {".a", false},
      {"\xA3\xB0" "a", false},     // starts with a full-width digit
      {"a b", false},           {"a-b", false},           {"a.b", false},
      {"a\xA1\xA3", false},        // full-width full stop
      {"a\x80" "a", false},        {"a\xA2\xA1", false},     {"a\xA6\xA1", false},
      {"a\xA3\xA1", false},        {"a\xA4\xF4", false},     {"a\xA5\xF7", false},
      {"a\xA9\x61", false},        {"a\xA3", false},         // lone 0xA3 at the end
  };
  for (const auto& c : cases) EXPECT_EQ(db::IsValidIdentifier(c.name), c.valid) << c.name;
}

// The creation time field as an OleDate.
double CreationTime(const std::vector<uint8_t>& image) {
  // The image must hold at least 16 bytes; the caller asserts the full file size first. The bytes
  // are copied out because a byte buffer must not be read through a double pointer.
  double value = 0;
  std::memcpy(&value, image.data() + 8, sizeof value);
  return value;
}

// The file is rebuilt by hand and compared whole. Its size is a 116-byte header plus 72 bytes for
// each of four fields, 116 + 288 = 404, with no records yet.
TEST(Creation, LedgerFieldsMakeTheKnownLayoutByteForByte) {
  ScratchFolder folder;
  const std::string path = folder.File("srgl");
  // The clock is read on both sides of the call, so the stored time can be checked against a
  // bracket instead of an exact value.
  const double before = db::CurrentOleDate();
  ASSERT_TRUE(db::CreateDatabase(path, IncomeFields()));
  const double after = db::CurrentOleDate();
  const std::vector<uint8_t> image = ReadWholeFile(path + ".EDB");
  ASSERT_EQ(image.size(), 404u);

  // Starting from zeros means that every byte not set below must also be zero in the file,
  // including the unused parts of header and descriptors.
  std::vector<uint8_t> expected(404, 0);
  std::memcpy(expected.data(), "WEDB", 4);
  PutInt32(expected, 4, 0x10000);
  std::memcpy(expected.data() + 8, image.data() + 8, 8);  // creation time, checked below
  PutInt32(expected, 16, 0);
  PutInt32(expected, 20, 1);
  // The record length: 4 bytes before the first field, then 8 + 50 + 4 + 200 for the fields, which
  // makes 266. The offsets 4, 12, 62 and 66 in the table below are the running sums.
  PutInt32(expected, 24, 266);
  PutInt32(expected, 112, 4);
  const struct {
    const char* name;
    int32_t type, offset, width;
  } descriptors[] = {{kIncomeTime, 8, 4, 0}, {kIncomeCategory, 10, 12, 50}, {kIncomeAmount, 3, 62, 0}, {kIncomeRemark, 10, 66, 200}};
  for (int i = 0; i < 4; ++i) {
    // Descriptors start at 116, 188, 260 and 332, and the last one ends exactly at 404.
    const size_t at = 116 + 72 * i;
    // The terminator is not copied; the zero fill supplies it along with the padding up to the
    // type at +20.
    std::memcpy(expected.data() + at, descriptors[i].name, std::strlen(descriptors[i].name));
    PutInt32(expected, at + 20, descriptors[i].type);
    PutInt32(expected, at + 24, descriptors[i].offset);
    // Only the text fields store a width. The two others store 0 although they take 8 and 4 bytes
    // in the record.
    PutInt32(expected, at + 28, descriptors[i].width);
  }
  EXPECT_EQ(image, expected);

  const double created = CreationTime(image);
  // An OLE date counts days, so multiplying by 86400 gives seconds. A present-day value near 45000
  // is resolved to below a microsecond in a double, so a tolerance of 1e-3 absorbs rounding noise
  // but still exposes stored fractions of a second.
  const double seconds = created * 86400.0;
  EXPECT_NEAR(seconds, std::round(seconds), 1e-3) << "whole seconds";
  // Storing whole seconds can move the time just outside the bracket, for example from 10.7 s to
  // 10 s, so one second of slack is allowed on each side.
  EXPECT_GE(created, before - 1.0 / 86400);
  EXPECT_LE(created, after + 1.0 / 86400);
  // None of these fields is of type 11 or 12, so no block file may appear beside the database.
  EXPECT_FALSE(std::ifstream((path + ".EDT").c_str()).good());
}

// A refusal has to return false, set the exact code and leave no database file. Most rows hold a
// single fault so that the order of the checks does not matter. The second name row gives -16 and
// not -18 because an empty name ends the list, which leaves no fields at all. Types 0 and 13 lie
// just outside the accepted numbers, and the 17-byte name is eight double-byte characters plus one
// letter.
TEST(Creation, InvalidFieldListsAreRefusedWithoutTouchingAFile) {
  using db::FieldInf;
  const int32_t kText = 10, kInt = 3;
  const struct {
    const char* what;
    const char* path;
    std::vector<FieldInf> fields;
    int32_t code;
  } cases[] = {
      {"empty path", "", {{"A", kInt, 0}}, -3},
      {"empty list", "t", {}, -16},
      {"first name empty", "t", {{"", kInt, 0}, {"B", kInt, 0}}, -16},
      {"digit first", "t", {{"1a", kInt, 0}}, -18},
      {"dot first", "t", {{".a", kInt, 0}}, -18},
      {"full-width digit first", "t", {{"\xA3\xB0", kInt, 0}}, -18},
      {"blank inside", "t", {{"a b", kInt, 0}}, -18},
      {"minus inside", "t", {{"a-b", kInt, 0}}, -18},
      {"full stop inside", "t", {{"a\xA1\xA3", kInt, 0}}, -18},
      {"17 bytes", "t", {{"\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA\xBA" "a", kInt, 0}}, -18},
      {"type 0", "t", {{"A", 0, 0}}, -17},
      {"type 13", "t", {{"A", 13, 0}}, -17},
      {"text width 0", "t", {{"A", kText, 0}}, -19},
      {"text width 1025", "t", {{"A", kText, 1025}}, -19},
      {"duplicate names", "t", {{"Amount", kInt, 0}, {"AMOUNT", kInt, 0}}, -20},
      {"duplicate Chinese names", "t", {{"\xBA\xBA" "a", kInt, 0}, {"\xBA\xBA" "A", kInt, 0}}, -20},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    // The empty path is passed on as it is; joined with the folder it would no longer be empty and
    // the -3 case would not be reached.
    const std::string path = *c.path ? folder.File(c.path) : std::string();
    EXPECT_FALSE(db::CreateDatabase(path, c.fields)) << c.what;
    EXPECT_EQ(db::LastDatabaseError(), c.code) << c.what;
    // Even a one-field database takes 116 + 72 = 188 bytes, so a successful creation could not
    // read back as empty.
    EXPECT_TRUE(ReadWholeFile(folder.File("t.EDB")).empty()) << c.what;
  }
  // Double-byte characters differing only in their trail byte's case are different names.
  EXPECT_TRUE(db::CreateDatabase(folder.File("u"), {{"\xBA" "a", kInt, 0}, {"\xBA" "A", kInt, 0}}));
}

// The name is eight double-byte characters, exactly 16 bytes, the longest length accepted; the row
// with 17 bytes in the previous test is refused.
TEST(Creation, ListEndsAtTheFirstEmptyNameAndSixteenBytesFit) {
  ScratchFolder folder;
  const std::string name16 = "\xBA\xBA\xD7\xD6\xBA\xBA\xD7\xD6\xBA\xBA\xD7\xD6\xBA\xBA\xD7\xD6";
  // The third field is a text of width 0, which would be refused with -19 if it were looked at.
  // Success therefore shows that nothing after the empty name is validated or stored.
  ASSERT_TRUE(db::CreateDatabase(folder.File("a"), {{name16, 3, 0}, {"", 3, 0}, {"B", 10, 0}}));
  const std::vector<uint8_t> image = ReadWholeFile(folder.File("a.EDB"));
  ASSERT_EQ(image.size(), 188u);
  EXPECT_EQ(Int32At(image, 112), 1);
  // The record is the 4 leading bytes plus one 4-byte integer.
  EXPECT_EQ(Int32At(image, 24), 8);
  EXPECT_EQ(std::memcmp(image.data() + 116, name16.data(), 16), 0);
  // A name of full length is still followed by a zero, because the descriptor keeps 20 bytes for
  // it.
  EXPECT_EQ(image[116 + 16], 0);
}

// One block file serves both fields, and its first block of 512 bytes is written at creation. The
// database itself is 116 + 2 * 72 = 260 bytes.
TEST(Creation, MemoFieldAddsTheEmptyBlockFile) {
  ScratchFolder folder;
  ASSERT_TRUE(db::CreateDatabase(folder.File("m"), {{"Note", 12, 0}, {"Data", 11, 0}}));
  const std::vector<uint8_t> aux = ReadWholeFile(folder.File("m.EDT"));
  ASSERT_EQ(aux.size(), 512u);
  EXPECT_EQ(std::memcmp(aux.data(), "WEDT", 4), 0);
  EXPECT_EQ(Int32At(aux, 4), 0x10000);
  EXPECT_EQ(Int32At(aux, 16), 1);
  EXPECT_EQ(Int32At(aux, 20), 0);
  EXPECT_EQ(Int32At(aux, 24), 0);
  // The checked integers end at byte 28 and the rest of the block must be zero. ASSERT stops at
  // the first wrong byte instead of reporting hundreds.
  for (size_t i = 28; i < aux.size(); ++i) ASSERT_EQ(aux[i], 0) << i;
  EXPECT_EQ(ReadWholeFile(folder.File("m.EDB")).size(), 260u);
}

// Three ledger records make the first file 404 + 3 * 266 = 1202 bytes. Creating it again must cut
// it back to 404, not just overwrite the header and leave old records behind.
TEST(Creation, ReplacesAnExistingFileAndReportsFileLayerFailures) {
  ScratchFolder folder;
  CreateLedgerFile(folder.File("r"), 3);
  ASSERT_EQ(ReadWholeFile(folder.File("r.EDB")).size(), 404u + 3 * 266);
  ASSERT_TRUE(db::CreateDatabase(folder.File("r"), IncomeFields()));
  EXPECT_EQ(ReadWholeFile(folder.File("r.EDB")).size(), 404u);

  EXPECT_FALSE(db::CreateDatabase(folder.File("missing\\dir\\x"), IncomeFields()));
  // Either code is accepted, as a missing directory may be reported as file not found or as path
  // not found.
  EXPECT_TRUE(db::LastDatabaseError() == -3 || db::LastDatabaseError() == -4) << db::LastDatabaseError();

  // The hook is asked for each file operation: a nonzero return is the Win32 error to simulate,
  // and 0 lets the operation go on.
  db::SetFileFaultHook([](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
    return op == db::FileOperation::Write ? ERROR_DISK_FULL : 0;
  });
  EXPECT_FALSE(db::CreateDatabase(folder.File("w"), IncomeFields()));
  // A full disk would map to -14 on its own, but creation reports its own code -2 whatever the
  // cause.
  EXPECT_EQ(db::LastDatabaseError(), -2);
  EXPECT_FALSE(db::CreateDatabase(folder.File("w2"), {{"Note", 12, 0}}));
  // With a block field and every write failing, the database's code is the one reported, not the
  // block file's -50.
  EXPECT_EQ(db::LastDatabaseError(), -2);
  // Now only paths containing ".EDT" fail. The database file can be written, which leads to the
  // separate code -50.
  db::SetFileFaultHook([](db::FileOperation op, const std::string& path, int64_t, int64_t) -> DWORD {
    return op == db::FileOperation::Write && path.find(".EDT") != std::string::npos ? ERROR_DISK_FULL : 0;
  });
  EXPECT_FALSE(db::CreateDatabase(folder.File("w3"), {{"Note", 12, 0}}));
  EXPECT_EQ(db::LastDatabaseError(), -50);
  // The hook stays installed from one call to the next, so it has to be removed here or writes in
  // later tests would fail too.
  db::SetFileFaultHook(nullptr);
}

}  // namespace
