// Navigation, reading and writing fields, appending.
#include <cmath>
#include <cstring>
#include <limits>

#include "DbTestSupport.h"
#include "db/DatabaseRegistry.h"
#include "db/DbFile.h"

namespace {

using namespace dbtest;
using db::FieldValue;

// Checks moving between records and reading, writing and appending through the db commands. A test
// creates a ledger file or, with OpenAllTypes, a file with one field of each plain type, runs
// commands on the current database and checks the returned value together with LastDatabaseError.
// Where storage matters it also compares raw bytes, using 404 as the start of the ledger's records
// and 836 for the all-types file. File hooks and a second handle bring about failures that the
// commands must report without changing data or keeping locks.
class Records : public DatabaseTest {
 protected:
  // A database with one field of every plain type, opened, one blank record.
  void OpenAllTypes() {
    path_ = folder_.File("types.EDB");
    ASSERT_TRUE(db::CreateDatabase(path_, {{"B", 1, 0}, {"S", 2, 0}, {"I", 3, 0}, {"L", 4, 0}, {"F", 5, 0},
                                           {"D", 6, 0}, {"Flag", 7, 0}, {"T", 8, 0}, {"P", 9, 0}, {"X", 10, 5}}));
    ASSERT_TRUE(db::OpenDatabase(path_));
    ASSERT_TRUE(db::AppendBlankRecord());
  }
  std::string path_;
};

TEST_F(Records, EmptyDatabaseNavigation) {
  const std::string path = folder_.File("empty");
  ASSERT_TRUE(db::CreateDatabase(path, IncomeFields()));
  ASSERT_TRUE(db::OpenDatabase(path));
  db::GoToFirstRecord();
  EXPECT_EQ(db::LastDatabaseError(), 0);
  EXPECT_EQ(db::GetRecordCount(), 0);
  // With no records the position counts as both ends at once: a step forward fails with -26 and a
  // step back with -25.
  EXPECT_FALSE(db::SkipRecords(1));
  EXPECT_EQ(db::LastDatabaseError(), -26);
  EXPECT_FALSE(db::SkipRecords(-1));
  EXPECT_EQ(db::LastDatabaseError(), -25);
  // A failed read still returns a value of the field's own kind, here integer 0 and below an empty
  // text, so the error code is what tells it from real data.
  EXPECT_EQ(db::ReadField(kIncomeAmount), FieldValue::Int(0));
  EXPECT_EQ(db::LastDatabaseError(), -10);
  EXPECT_EQ(db::ReadField(kIncomeCategory), FieldValue::Text(""));
  EXPECT_FALSE(db::WriteField(kIncomeAmount, FieldValue::Int(1)));
  EXPECT_EQ(db::LastDatabaseError(), -60);

  ASSERT_TRUE(db::AppendBlankRecord());
  // Appending also makes the new record the current one; the first has index 0.
  EXPECT_EQ(db::DatabaseRegistry::Instance().Current()->CurrentRecord(), 0);
  EXPECT_EQ(db::GetRecordCount(), 1);
  db::CloseDatabase();
  // The path was given without an extension; creating and opening the database added ".EDB".
  const std::vector<uint8_t> image = ReadWholeFile(path + ".EDB");
  ASSERT_EQ(image.size(), 670u);
  EXPECT_EQ(Int32At(image, 404), 1) << "RecordId";
  EXPECT_EQ(Int32At(image, 20), 2) << "next record id";
  // Starts at 408 because bytes 404 to 407 hold the record id, which is 1 and not zero.
  for (size_t i = 408; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << "a blank record is zero, byte " << i;
}

TEST_F(Records, SkippingMovesWithinBoundsAndNeverWraps) {
  const std::string path = folder_.File("skip");
  CreateLedgerFile(path, 3);
  ASSERT_TRUE(db::OpenDatabase(path));
  db::RecordDatabase* database = db::DatabaseRegistry::Instance().Current();
  const struct {
    // Positions run from -1, before the first record, to 3, after the last of three. A skip is
    // held to that range and fails only if it starts at the limit it moves towards: 1 plus
    // INT32_MAX ends at 3, and 2 plus INT32_MIN at -1, with no overflow.
    int64_t from;
    int32_t count;
    bool ok;
    int32_t code;
    int64_t to;
  } cases[] = {
      {0, 1, true, 0, 1},         {2, 1, true, 0, 3},          {3, 1, false, -26, 3},
      {0, -1, true, 0, -1},       {-1, -1, false, -25, -1},    {-1, 1, true, 0, 0},
      {1, INT32_MAX, true, 0, 3}, {2, INT32_MIN, true, 0, -1}, {1, 0, true, 0, 1},
      {0, 2, true, 0, 2},         {-1, 5, true, 0, 3},
  };
  for (const auto& c : cases) {
    // Sets the start directly, so no case depends on where the one before it ended.
    database->SetCurrentRecord(c.from);
    EXPECT_EQ(db::SkipRecords(c.count), c.ok) << c.from << " by " << c.count;
    EXPECT_EQ(db::LastDatabaseError(), c.code) << c.from << " by " << c.count;
    EXPECT_EQ(database->CurrentRecord(), c.to) << c.from << " by " << c.count;
  }
  db::CloseDatabase();
}

// The bytes a field stores, read straight from the file.
std::vector<uint8_t> StoredBytes(const std::string& path, int32_t offset, size_t size) {
  const std::vector<uint8_t> image = ReadWholeFile(path);
  // 116 header bytes and ten descriptors of 72 give 836; the field "I" at offset 7 is thus read
  // from byte 843.
  const size_t at = 116 + 72 * 10 + offset;  // record 0 of the all-types file
  return std::vector<uint8_t>(image.begin() + at, image.begin() + at + size);
}

// Floating values are cut toward zero and held to the field's range, and NaN becomes 0: 300.7 in a
// byte gives 255. Integers keep only their low bits instead: 300 in a byte gives 300 - 256 = 44,
// and 70000 in a short gives 70000 - 65536 = 4464. An empty FieldValue stores zeros. Both ways of
// narrowing succeed with code 0.
TEST_F(Records, WritingConvertsNumbersAndRefusesOtherKinds) {
  OpenAllTypes();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Field offsets of the all-types record: B 4, S 5, I 7, L 11, F 19, D 23, Flag 31, T 32, P 40, X 44.
  const struct {
    const char* field;
    FieldValue value;
    int32_t code;
    int32_t offset;
    std::vector<uint8_t> stored;
  } cases[] = {
      {"I", FieldValue::Double(12.9), 0, 7, BytesOf<int32_t>(12)},
      {"I", FieldValue::Double(-12.9), 0, 7, BytesOf<int32_t>(-12)},
      {"I", FieldValue::Double(3e9), 0, 7, BytesOf<int32_t>(INT32_MAX)},
      {"I", FieldValue::Double(-3e9), 0, 7, BytesOf<int32_t>(INT32_MIN)},
      {"I", FieldValue::Double(nan), 0, 7, BytesOf<int32_t>(0)},
      {"I", FieldValue::Float(7.75f), 0, 7, BytesOf<int32_t>(7)},
      {"I", FieldValue::Int64(0x100000005LL), 0, 7, BytesOf<int32_t>(5)},
      {"I", FieldValue::Byte(200), 0, 7, BytesOf<int32_t>(200)},
      {"I", FieldValue::Short(-2), 0, 7, BytesOf<int32_t>(-2)},
      {"B", FieldValue::Int(300), 0, 4, BytesOf<uint8_t>(44)},
      {"B", FieldValue::Double(300.7), 0, 4, BytesOf<uint8_t>(255)},
      {"B", FieldValue::Double(-5.0), 0, 4, BytesOf<uint8_t>(0)},
      {"S", FieldValue::Int(70000), 0, 5, BytesOf<int16_t>(4464)},
      {"S", FieldValue::Double(-1e6), 0, 5, BytesOf<int16_t>(INT16_MIN)},
      {"L", FieldValue::Double(1e19), 0, 11, BytesOf<int64_t>(INT64_MAX)},
      {"L", FieldValue::Double(-1e19), 0, 11, BytesOf<int64_t>(INT64_MIN)},
      {"L", FieldValue::Int(-7), 0, 11, BytesOf<int64_t>(-7)},
      {"F", FieldValue::Double(0.1), 0, 19, BytesOf<float>(0.1f)},
      {"F", FieldValue::Int(16777217), 0, 19, BytesOf<float>(16777216.0f)},
      {"D", FieldValue::Float(0.1f), 0, 23, BytesOf<double>(static_cast<double>(0.1f))},
      {"D", FieldValue::Int64(-3), 0, 23, BytesOf<double>(-3.0)},
      {"Flag", FieldValue::Bool(true), 0, 31, BytesOf<uint8_t>(1)},
      {"T", FieldValue::DateTime(45000.5), 0, 32, BytesOf<double>(45000.5)},
      {"P", FieldValue::CodePointer(0x401000), 0, 40, BytesOf<uint32_t>(0x401000)},
      {"X", FieldValue::Text("abc"), 0, 44, {'a', 'b', 'c', 0, 0}},
      {"X", FieldValue(), 0, 44, {0, 0, 0, 0, 0}},
      {"I", FieldValue(), 0, 7, BytesOf<int32_t>(0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::WriteField(c.field, c.value), c.code == 0) << c.field;
    EXPECT_EQ(db::LastDatabaseError(), c.code) << c.field;
    // Read from the file while the database is still open, so the bytes must have reached the file
    // by the time WriteField returns.
    EXPECT_EQ(StoredBytes(path_, c.offset, c.stored.size()), c.stored) << c.field;
  }
  // The last case left this field at 0. With 41 in it, a refused write that stored a zero anyway
  // would show up in the comparison.
  ASSERT_TRUE(db::WriteField("I", FieldValue::Int(41)));
  const struct {
    const char* field;
    FieldValue value;
  } mismatches[] = {
      {"I", FieldValue::Text("12")},        {"D", FieldValue::DateTime(1.0)}, {"I", FieldValue::Bool(true)},
      {"T", FieldValue::Double(1.0)},       {"X", FieldValue::Int(1)},        {"Flag", FieldValue::Int(1)},
      {"P", FieldValue::Int(1)},            {"I", FieldValue::ByteSet("x")},
  };
  const std::vector<uint8_t> before = ReadWholeFile(path_);
  for (const auto& m : mismatches) {
    // Only numbers convert into one another. A text of digits is not parsed, and booleans,
    // date-times, code pointers and byte sets do not pass as numbers or the other way round.
    EXPECT_FALSE(db::WriteField(m.field, m.value)) << m.field;
    EXPECT_EQ(db::LastDatabaseError(), -72) << m.field;
  }
  EXPECT_EQ(ReadWholeFile(path_), before) << "refused writes change nothing";
  db::CloseDatabase();
}

TEST_F(Records, ReadingGivesEachTypesValueKind) {
  OpenAllTypes();
  ASSERT_TRUE(db::WriteField("B", FieldValue::Byte(250)));
  ASSERT_TRUE(db::WriteField("S", FieldValue::Short(-300)));
  ASSERT_TRUE(db::WriteField("L", FieldValue::Int64(-5000000000LL)));
  ASSERT_TRUE(db::WriteField("F", FieldValue::Float(2.5f)));
  ASSERT_TRUE(db::WriteField("Flag", FieldValue::Bool(true)));
  ASSERT_TRUE(db::WriteField("P", FieldValue::CodePointer(0xDEADBEEF)));
  EXPECT_EQ(db::ReadField("b"), FieldValue::Byte(250)) << "names match without letter case";
  // Fields can be given by number as well as by name, counted from 1, so 2 is "S".
  EXPECT_EQ(db::ReadField(2), FieldValue::Short(-300));
  EXPECT_EQ(db::ReadField("L"), FieldValue::Int64(-5000000000LL));
  EXPECT_EQ(db::ReadField("F"), FieldValue::Float(2.5f));
  EXPECT_EQ(db::ReadField("FLAG"), FieldValue::Bool(true));
  EXPECT_EQ(db::ReadField("P"), FieldValue::CodePointer(0xDEADBEEF));
  // Never written, so this is the zero of the blank record read as a date-time.
  EXPECT_EQ(db::ReadField("T"), FieldValue::DateTime(0.0));
  db::CloseDatabase();

  // Stored values a writer could not produce: any non-zero byte is true,
  // date-times are clamped and NaN reads as the earliest date.
  std::vector<uint8_t> image = ReadWholeFile(path_);
  const size_t record = 116 + 72 * 10;
  // Flag lies at offset 31 of the record and T at 32, so the date-time copied in below leaves this
  // byte alone.
  image[record + 31] = 7;
  const double outOfRange[] = {1e7, -1e7, std::numeric_limits<double>::quiet_NaN()};
  // The clamped result for each stored value: 1e7 comes down to the upper bound, -1e7 goes up to
  // the lower one, and NaN, which compares with nothing, gets the lower one too.
  const double expected[] = {2958465.0, -657434.0, -657434.0};
  for (int i = 0; i < 3; ++i) {
    std::memcpy(image.data() + record + 32, &outOfRange[i], 8);
    WriteWholeFile(path_, image);
    ASSERT_TRUE(db::OpenDatabase(path_));
    EXPECT_EQ(db::ReadField("Flag"), FieldValue::Bool(true));
    EXPECT_EQ(db::ReadField("T"), FieldValue::DateTime(expected[i])) << i;
    db::CloseDatabase();
  }
}

TEST_F(Records, TextsAreCutToTheWidthAndReadUpToTheirNul) {
  const std::string path = folder_.File("texts");
  CreateLedgerFile(path, 1);
  ASSERT_TRUE(db::OpenDatabase(path));
  const std::string chinese60(60, '\xBA');  // 30 double-byte characters
  const struct {
    std::string written;
    std::string read;
    // A text of exactly 50 bytes fills the field and leaves no room for a NUL, so the reader has
    // to stop at the field's width as well as at a NUL.
    bool nulStored;
  } cases[] = {
      {std::string(49, 'a'), std::string(49, 'a'), true},
      {std::string(50, 'b'), std::string(50, 'b'), false},
      {std::string(60, 'c'), std::string(50, 'c'), false},
      {"\xBA" + chinese60, "\xBA" + chinese60.substr(0, 49), false},  // ends inside a character
      {"", "", true},
  };
  for (const auto& c : cases) {
    // The width counts bytes, not characters, so a cut may split a double-byte character. The
    // empty text comes after a full field and must overwrite at least its first byte to read back
    // as empty.
    ASSERT_TRUE(db::WriteField(kIncomeCategory, FieldValue::Text(c.written)));
    EXPECT_EQ(db::ReadField(kIncomeCategory).AsBytes(), c.read);
    const std::vector<uint8_t> image = ReadWholeFile(path + ".EDB");
    const size_t field = 404 + 12;
    EXPECT_EQ(std::memchr(image.data() + field, 0, 50) != nullptr, c.nulStored);
    // The amount starts at 404 + 12 + 50 = 466, right behind the text; a write that ran past the
    // width or added a NUL there would change it.
    EXPECT_EQ(Int32At(image, field + 50), 1) << "the amount after the text is untouched";
  }
  db::CloseDatabase();
}

TEST_F(Records, MisuseIsFatalForReadsAndACodeForWrites) {
  // No database is open yet. Writing, appending and moving only set a code, while reading raises
  // the fatal error, which reaches the test as FatalErrorThrown.
  EXPECT_FALSE(db::WriteField(kIncomeAmount, FieldValue::Int(1)));
  EXPECT_EQ(db::LastDatabaseError(), -66);
  EXPECT_FALSE(db::AppendBlankRecord());
  EXPECT_EQ(db::LastDatabaseError(), -67);
  db::GoToFirstRecord();
  EXPECT_EQ(db::LastDatabaseError(), -67);
  try {
    db::ReadField(kIncomeAmount);
    // Reached only if the read returns; without it a missing fatal error would pass unnoticed.
    ADD_FAILURE() << "no fatal error";
  } catch (const FatalErrorThrown& error) {
    EXPECT_EQ(error.text, "\xCE\xB4\xD6\xB8\xB6\xA8\xB5\xB1\xC7\xB0\xCA\xFD\xBE\xDD\xBF\xE2\xBB\xF2\xD5\xDF\xD6\xB8\xB6\xA8\xCA\xFD\xBE\xDD\xBF\xE2\xCE\xB4\xB4\xF2\xBF\xAA");
  }
  const std::string path = folder_.File("misuse");
  CreateLedgerFile(path, 1);
  ASSERT_TRUE(db::OpenDatabase(path));
  // The ledger has fields 1 to 4, so 0 and 5 lie just outside on either side. A read of a missing
  // field is fatal, a write gives -61.
  for (const db::FieldRef& missing : {db::FieldRef(0), db::FieldRef(5), db::FieldRef("nope"), db::FieldRef(-1)}) {
    try {
      db::ReadField(missing);
      ADD_FAILURE() << "no fatal error";
    } catch (const FatalErrorThrown& error) {
      EXPECT_EQ(error.text, "\xD6\xB8\xB6\xA8\xD7\xD6\xB6\xCE\xB2\xBB\xB4\xE6\xD4\xDA");
    }
    EXPECT_FALSE(db::WriteField(missing, FieldValue::Int(1)));
    EXPECT_EQ(db::LastDatabaseError(), -61);
  }
  db::CloseDatabase();
}

TEST_F(Records, FieldsOutsideTheRecordFailInsteadOfOverrunning) {
  const std::string path = folder_.File("bounds.EDB");
  CreateLedgerFile(path, 2);
  std::vector<uint8_t> image = ReadWholeFile(path);
  PutInt32(image, 332 + 24, 100);      // remark at 100: 100 + 200 > 266
  PutInt32(image, 260 + 24, 1 << 30);  // amount far beyond the record
  WriteWholeFile(path, image);
  // Offsets beyond the record do not stop the open; they are caught when the field is used, with
  // -46 for reads and -47 for writes.
  ASSERT_TRUE(db::OpenDatabase(path)) << db::LastDatabaseError();
  EXPECT_EQ(db::ReadField(kIncomeRemark), FieldValue::Text(""));
  EXPECT_EQ(db::LastDatabaseError(), -46);
  EXPECT_EQ(db::ReadField(kIncomeAmount), FieldValue::Int(0));
  EXPECT_EQ(db::LastDatabaseError(), -46);
  EXPECT_FALSE(db::WriteField(kIncomeRemark, FieldValue::Text("x")));
  EXPECT_EQ(db::LastDatabaseError(), -47);
  bool sawCandidate = false;
  EXPECT_FALSE(db::FindRecord([&] {
    // Shows that the condition ran at all. FindRecord would return false without any candidate
    // too, and then the check of the code inside would prove nothing.
    sawCandidate = true;
    db::ReadField(kIncomeRemark);
    // False when the read failed as expected, so any other outcome would count as a match and make
    // FindRecord return true.
    return db::LastDatabaseError() != -46;
  }));
  EXPECT_TRUE(sawCandidate);
  EXPECT_EQ(db::ReadField(kIncomeCategory), FieldValue::Text("cat1")) << "fields inside the record still work";
  db::CloseDatabase();
  // Neither opening the file nor the refused write may touch it, odd offsets included.
  EXPECT_EQ(ReadWholeFile(path), image);
}

TEST_F(Records, FailedWritesKeepTheOldBytesAndReportTheCause) {
  const std::string path = folder_.File("fail");
  CreateLedgerFile(path, 1);
  ASSERT_TRUE(db::OpenDatabase(path));
  // A non-zero result makes the operation fail with that system error. Only writes are hit here,
  // so the reads a command needs first still work.
  db::SetFileFaultHook([](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
    return op == db::FileOperation::Write ? ERROR_DISK_FULL : 0;
  });
  EXPECT_FALSE(db::WriteField(kIncomeAmount, FieldValue::Int(99)));
  EXPECT_EQ(db::LastDatabaseError(), -14);
  EXPECT_FALSE(db::AppendBlankRecord());
  EXPECT_EQ(db::LastDatabaseError(), -14);
  // Replaces the first hook: writes work again and reads fail.
  db::SetFileFaultHook([](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
    return op == db::FileOperation::Read ? ERROR_CRC : 0;
  });
  EXPECT_EQ(db::ReadField(kIncomeAmount), FieldValue::Int(0));
  EXPECT_EQ(db::LastDatabaseError(), -46);
  // The count is fetched from the file on each call, so a read fault gives 0 with -65 even though
  // the database holds one record.
  EXPECT_EQ(db::GetRecordCount(), 0);
  EXPECT_EQ(db::LastDatabaseError(), -65);
  db::SetFileFaultHook(nullptr);
  // With the hook gone, the old amount 1 shows that 99 was never stored, and the count of 1 that
  // the failed append left the header as it was.
  EXPECT_EQ(db::ReadField(kIncomeAmount), FieldValue::Int(1));
  EXPECT_EQ(db::GetRecordCount(), 1);
  EXPECT_EQ(db::DatabaseRegistry::Instance().Current()->HeldLockCount(), 0u) << "no lock outlives a failure";
  db::CloseDatabase();
}

TEST_F(Records, RecordsCutOffTheFileByAnotherOpenerAreRefused) {
  const std::string path = folder_.File("cut.EDB");
  CreateLedgerFile(path, 2);
  ASSERT_TRUE(db::OpenDatabase(path));
  db::DbFile other;
  ASSERT_EQ(other.Open(path, db::FileAccess::ReadWrite, db::ShareMode::DenyNone), db::FileCause::None);
  // The file now ends at 680. Record 1 starts at 404 + 266 = 670, so just 10 of its 266 bytes are
  // left.
  ASSERT_EQ(other.SetLength(404 + 266 + 10), db::FileCause::None);  // record 1 cut short, the count still 2
  other.Close();
  const std::vector<uint8_t> image = ReadWholeFile(path);
  db::RecordDatabase* database = db::DatabaseRegistry::Instance().Current();

  // The count of 2 would put the new record at 404 + 2 * 266 = 936, well past the end at 680. The
  // append is refused and the position stays at 0.
  EXPECT_FALSE(db::AppendBlankRecord()) << "record 2 would lie beyond the end of the file";
  EXPECT_EQ(db::LastDatabaseError(), -10);
  EXPECT_EQ(database->CurrentRecord(), 0);
  database->SetCurrentRecord(1);
  // The time starts at 670 + 4 = 674 and needs 8 bytes, but only 6 remain before 680. The remark,
  // at 670 + 66 = 736, starts past the end and so gets the other code.
  EXPECT_EQ(db::ReadField(kIncomeTime), FieldValue::DateTime(0.0));
  EXPECT_EQ(db::LastDatabaseError(), -46) << "fewer bytes than the field holds";
  EXPECT_EQ(db::ReadField(kIncomeRemark), FieldValue::Text(""));
  EXPECT_EQ(db::LastDatabaseError(), -10) << "the field lies beyond the end";
  // Equal to the record count, so this is the position after the last record: reads give -10, and
  // writing or deleting gives -60.
  database->SetCurrentRecord(2);
  EXPECT_EQ(db::ReadField(kIncomeAmount), FieldValue::Int(0));
  EXPECT_EQ(db::LastDatabaseError(), -10);
  EXPECT_FALSE(db::WriteField(kIncomeAmount, FieldValue::Int(5)));
  EXPECT_EQ(db::LastDatabaseError(), -60);
  EXPECT_FALSE(db::DeleteRecords());
  EXPECT_EQ(db::LastDatabaseError(), -60);
  EXPECT_EQ(database->HeldLockCount(), 0u);
  db::CloseDatabase();
  EXPECT_EQ(ReadWholeFile(path), image) << "nothing was written";
}

}  // namespace
