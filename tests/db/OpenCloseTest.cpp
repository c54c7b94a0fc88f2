// Opening checks, the registry rules and the ledger's road through the commands.
#include <cmath>
#include <cstring>
#include <thread>

#include "DbTestSupport.h"
#include "db/DatabaseRegistry.h"
#include "db/DbFile.h"
#include "db/Locking.h"

namespace {

using namespace dbtest;

// Checks opening and closing a database through the db command functions, with the error code and
// the raw file bytes as evidence. The tests build small ledger files in a scratch folder, alter
// bytes at fixed offsets, open the result and then look at LastDatabaseError, the registry count
// and the file itself. The commands act on one current database held by DatabaseRegistry, so a
// test closes what it opened before comparing the file's bytes. The later tests add a second file
// handle, a changed lockWaitMs or a file hook to watch sharing, waiting and locking.
const char* const kWageIncome = "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB";  // 工资收入
const char* const kNoRemark = "\xCE\xB4\xCC\xEE\xD0\xB4\xB1\xB8\xD7\xA2";  // 未填写备注

class OpenClose : public DatabaseTest {};

TEST_F(OpenClose, LedgerRoadEndToEnd) {
  const std::string path = folder_.File("srgl.edb");
  ASSERT_TRUE(db::CreateDatabase(path, IncomeFields()));
  ASSERT_TRUE(db::OpenDatabase(path));
  ASSERT_TRUE(db::AppendBlankRecord());
  const double now = db::CurrentOleDate();
  EXPECT_TRUE(db::WriteField(kIncomeTime, db::FieldValue::DateTime(now)));
  EXPECT_TRUE(db::WriteField(kIncomeCategory, db::FieldValue::Text(kWageIncome)));
  // The amount is an integer field, so 12.9 is cut to 12; the byte comparison and the read after
  // reopening both expect 12.
  EXPECT_TRUE(db::WriteField(kIncomeAmount, db::FieldValue::Double(12.9)));
  EXPECT_TRUE(db::WriteField(kIncomeRemark, db::FieldValue::Text(kNoRemark)));
  db::CloseDatabase();
  EXPECT_EQ(db::DatabaseRegistry::Instance().Count(), 0u);

  const std::vector<uint8_t> image = ReadWholeFile(path);
  // 116 header bytes and four descriptors of 72 put the first record at 404; one record of 266
  // bytes ends the file at 670.
  ASSERT_EQ(image.size(), 670u);
  // Offset 16 holds the record count and offset 20 the next record id. The single record took id
  // 1, so the next one is 2.
  EXPECT_EQ(Int32At(image, 16), 1);
  EXPECT_EQ(Int32At(image, 20), 2);
  // The expected record is built by hand: id at 0, time at 4, category at 12, amount at 62, remark
  // at 66. The zero fill matters, because the unused tail of both text fields must be zero in the
  // file too.
  std::vector<uint8_t> record(266, 0);
  PutInt32(record, 0, 1);
  std::memcpy(record.data() + 4, &now, 8);
  std::memcpy(record.data() + 12, kWageIncome, std::strlen(kWageIncome));
  PutInt32(record, 62, 12);
  std::memcpy(record.data() + 66, kNoRemark, std::strlen(kNoRemark));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 404, image.end()), record);

  ASSERT_TRUE(db::OpenDatabase(path));
  db::GoToFirstRecord();
  ASSERT_EQ(db::GetRecordCount(), 1);
  EXPECT_EQ(db::ReadField(kIncomeTime), db::FieldValue::DateTime(now));
  EXPECT_EQ(db::ReadField(kIncomeCategory).AsBytes(), kWageIncome);
  EXPECT_EQ(db::ReadField(kIncomeAmount), db::FieldValue::Int(12));
  EXPECT_EQ(db::ReadField(4).AsBytes(), kNoRemark);
  EXPECT_TRUE(db::SkipRecords(1));  // to after the last record
  // The first skip was still allowed to step past the last record; from there a further step has
  // nowhere to go and gives -26.
  EXPECT_FALSE(db::SkipRecords(1));
  EXPECT_EQ(db::LastDatabaseError(), -26);
  db::CloseDatabase();
}

// A valid ledger image with two records.
std::vector<uint8_t> LedgerImage(const ScratchFolder& folder) {
  const std::string path = folder.File("base.EDB");
  CreateLedgerFile(path, 2);
  return ReadWholeFile(path);
}

TEST_F(OpenClose, OpeningChecksRefuseBadImagesWithTheirCodes) {
  const std::vector<uint8_t> base = LedgerImage(folder_);
  // The offsets in the table below hold only for this layout. Descriptors start at 116, 188, 260
  // and 332; inside each, the type is at +20, the field offset at +24 and the text width at +28.
  ASSERT_EQ(base.size(), 404u + 2 * 266);
  using Mutation = void (*)(std::vector<uint8_t>&);
  const struct {
    const char* what;
    Mutation mutate;
    // Chosen per case because a writer corrects a count that is too high, so only a read-only open
    // can show -48 for it.
    bool readOnly;
    int32_t code;
  } cases[] = {
      {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(100); }, false, -22},
      {"wrong magic", [](std::vector<uint8_t>& b) { b[1] = 'X'; }, false, -22},
      {"version too high", [](std::vector<uint8_t>& b) { PutInt32(b, 4, 0x10001); }, false, -23},
      {"record size 0", [](std::vector<uint8_t>& b) { PutInt32(b, 24, 0); }, false, -22},
      {"negative record count", [](std::vector<uint8_t>& b) { PutInt32(b, 16, -1); }, false, -22},
      {"next id 0", [](std::vector<uint8_t>& b) { PutInt32(b, 20, 0); }, false, -22},
      {"field count 0", [](std::vector<uint8_t>& b) { PutInt32(b, 112, 0); }, false, -22},
      {"field count beyond the file", [](std::vector<uint8_t>& b) { PutInt32(b, 112, 1000000); }, false, -22},
      {"field count 2^31-1", [](std::vector<uint8_t>& b) { PutInt32(b, 112, INT32_MAX); }, true, -22},
      {"descriptor type 0", [](std::vector<uint8_t>& b) { PutInt32(b, 188 + 20, 0); }, false, -22},
      {"descriptor type 13", [](std::vector<uint8_t>& b) { PutInt32(b, 332 + 20, 13); }, false, -22},
      {"name without NUL", [](std::vector<uint8_t>& b) { std::memset(b.data() + 116, 'A', 17); }, false, -22},
      {"negative field offset", [](std::vector<uint8_t>& b) { PutInt32(b, 260 + 24, -4); }, false, -22},
      {"text width 0", [](std::vector<uint8_t>& b) { PutInt32(b, 188 + 28, 0); }, false, -22},
      {"too few records, read-only", [](std::vector<uint8_t>& b) { PutInt32(b, 16, 3); }, true, -48},
      {"memo field needs its block file", [](std::vector<uint8_t>& b) { PutInt32(b, 260 + 20, 12); }, false, -35},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so one mutation never hides behind an earlier one.
    std::vector<uint8_t> image = base;
    c.mutate(image);
    const std::string path = folder_.File("case.EDB");
    WriteWholeFile(path, image);
    db::OpenOptions options;
    options.readOnly = c.readOnly;
    EXPECT_FALSE(db::OpenDatabase(path, options)) << c.what;
    EXPECT_EQ(db::LastDatabaseError(), c.code) << c.what;
    EXPECT_EQ(db::DatabaseRegistry::Instance().Count(), 0u) << c.what;
    EXPECT_EQ(ReadWholeFile(path), image) << c.what << ": a refused open must leave the file unchanged";
  }
}

TEST_F(OpenClose, RefusedOpenAfterPartialChecksLeavesTheFileUnchanged) {
  const std::vector<uint8_t> base = LedgerImage(folder_);
  const std::string path = folder_.File("partial.EDB");
  // The count claims more records and there are trailing bytes: both would be
  // corrected, but a bad descriptor comes to light first.
  std::vector<uint8_t> image = base;
  PutInt32(image, 16, 9);
  image.push_back(0x55);
  // This is the type of the fourth descriptor. If the count or the length were corrected before
  // all descriptors had passed, the comparison at the end would fail.
  PutInt32(image, 332 + 20, 0);
  WriteWholeFile(path, image);
  EXPECT_FALSE(db::OpenDatabase(path));
  EXPECT_EQ(db::LastDatabaseError(), -22);
  EXPECT_EQ(ReadWholeFile(path), image);
}

TEST_F(OpenClose, WritersCorrectCountAndLengthReadersLeaveThem) {
  std::vector<uint8_t> image = LedgerImage(folder_);
  image.push_back(0x55);  // a partial record
  const std::string path = folder_.File("fix.EDB");
  WriteWholeFile(path, image);
  db::OpenOptions readOnly;
  readOnly.readOnly = true;
  ASSERT_TRUE(db::OpenDatabase(path, readOnly));
  // The extra byte does not make a third record, and a reader accepts it without cutting it off.
  EXPECT_EQ(db::GetRecordCount(), 2);
  EXPECT_FALSE(db::AppendBlankRecord());
  EXPECT_EQ(db::LastDatabaseError(), -6) << "a read-only database refuses writes";
  db::CloseDatabase();
  EXPECT_EQ(ReadWholeFile(path), image);

  // Opening for writing and closing is enough to cut the partial record; no record command runs in
  // between. Dropping the one extra byte therefore gives the expected file.
  ASSERT_TRUE(db::OpenDatabase(path));
  db::CloseDatabase();
  image.pop_back();
  EXPECT_EQ(ReadWholeFile(path), image);

  PutInt32(image, 16, 5);  // claims five, holds two
  WriteWholeFile(path, image);
  // A reader cannot write the right count back, so it refuses the file, while the writer below
  // lowers the count from 5 to 2 and goes on.
  EXPECT_FALSE(db::OpenDatabase(path, readOnly));
  EXPECT_EQ(db::LastDatabaseError(), -48);
  ASSERT_TRUE(db::OpenDatabase(path));
  EXPECT_EQ(db::GetRecordCount(), 2);
  db::CloseDatabase();
  EXPECT_EQ(Int32At(ReadWholeFile(path), 16), 2);
}

TEST_F(OpenClose, ArgumentsAndCompanionsThatCannotBeServedAreRefused) {
  const std::string path = folder_.File("args.EDB");
  CreateLedgerFile(path, 1);
  const struct {
    const char* what;
    // The braces fill the options in order: alias, read-only, share mode, password, index files.
    db::OpenOptions options;
    int32_t code;
  } cases[] = {
      {"alias breaking the name rule", {"1abc", false, 1, "", {}}, -24},
      {"password for a plain file", {"", false, 1, "secret", {}}, -78},
      {"index file that does not exist", {"", false, 1, "", {"idx"}}, -30},
      {"eleven index files", {"", false, 1, "", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}}, -34},
  };
  // The eleven names are refused for their number, with -34, and not with the -30 that a single
  // missing index file gives.
  for (const auto& c : cases) {
    EXPECT_FALSE(db::OpenDatabase(path, c.options)) << c.what;
    EXPECT_EQ(db::LastDatabaseError(), c.code) << c.what;
    EXPECT_EQ(db::DatabaseRegistry::Instance().Count(), 0u) << c.what;
  }
  std::vector<uint8_t> image = ReadWholeFile(path);
  // Byte 1 of the magic tells a protected file, 'C', from a plain one, 'E'. The rest of the image
  // stays the same, so setting it back to 'E' below makes the file open again.
  image[1] = 'C';  // a protected file
  WriteWholeFile(path, image);
  EXPECT_FALSE(db::OpenDatabase(path, {"", false, 1, "pw", {}}));
  EXPECT_EQ(db::LastDatabaseError(), -78);

  EXPECT_FALSE(db::OpenDatabase(""));
  EXPECT_EQ(db::LastDatabaseError(), -3);
  EXPECT_FALSE(db::OpenDatabase(folder_.File("absent")));
  EXPECT_EQ(db::LastDatabaseError(), -3);
  EXPECT_FALSE(db::OpenDatabase(folder_.File("no\\such\\dir\\x")));
  // A missing directory may be reported with either code, so both count as correct.
  EXPECT_TRUE(db::LastDatabaseError() == -3 || db::LastDatabaseError() == -4) << db::LastDatabaseError();
  // Empty index names are skipped; "?" asks for no password on a plain file.
  std::vector<uint8_t> plain = image;
  plain[1] = 'E';
  WriteWholeFile(path, plain);
  EXPECT_TRUE(db::OpenDatabase(path, {"", false, 1, "?", {"", ""}})) << db::LastDatabaseError();
  db::CloseDatabase();
}

TEST_F(OpenClose, RegistryRefusesSecondOpenAndClosesByAliasTitleAndPath) {
  CreateDirectoryA(folder_.File("dir").c_str(), nullptr);
  const std::string a = folder_.File("dir\\SRGL.EDB");
  const std::string b = folder_.File("dir\\b.EDB");
  const std::string c = folder_.File("dir\\c.EDB");
  for (const std::string& path : {a, b, c}) CreateLedgerFile(path, 2);
  db::DatabaseRegistry& registry = db::DatabaseRegistry::Instance();

  ASSERT_TRUE(db::OpenDatabase(a, {"Ledger", false, 1, "", {}}));
  // Moves off record 0, so that the check after the refused open can tell an untouched position
  // from a reset one.
  ASSERT_TRUE(db::SkipRecords(1));
  // The same file under another spelling: a detour through "..", lower case and no extension. The
  // comparison has to work on the resolved path, or the file would be opened twice.
  EXPECT_FALSE(db::OpenDatabase(folder_.File("dir\\..\\dir\\srgl")));
  EXPECT_EQ(db::LastDatabaseError(), -38);
  ASSERT_EQ(registry.Count(), 1u);
  EXPECT_EQ(registry.Current()->CurrentRecord(), 1) << "the current database stays as it was";

  ASSERT_TRUE(db::OpenDatabase(b));
  ASSERT_TRUE(db::OpenDatabase(c, {"b", false, 1, "", {}}));  // C's alias is B's title
  EXPECT_EQ(registry.Current()->Title(), "c");
  // A name that matches nothing is not an error: the code is 0 and all three databases stay open.
  db::CloseDatabase("nothing-matches");
  EXPECT_EQ(db::LastDatabaseError(), 0);
  EXPECT_EQ(registry.Count(), 3u);
  db::CloseDatabase("B");  // the alias is searched first: closes C
  EXPECT_EQ(registry.Count(), 2u);
  EXPECT_EQ(registry.Current(), nullptr) << "closing the current one leaves none current";
  EXPECT_EQ(db::GetRecordCount(), 0);
  EXPECT_EQ(db::LastDatabaseError(), -67);

  // Opened again without an alias, so "b" can now match only the title of B.
  ASSERT_TRUE(db::OpenDatabase(c));
  db::CloseDatabase("b");  // B's title, B stands before the current C
  EXPECT_EQ(registry.Count(), 2u);
  ASSERT_NE(registry.Current(), nullptr);
  EXPECT_EQ(registry.Current()->Title(), "c");
  db::CloseDatabase(folder_.File("dir\\c.edb"));  // full path, other letter case
  EXPECT_EQ(registry.Count(), 1u);
  // Matches the alias "Ledger" given to the first database, again without regard to letter case.
  db::CloseDatabase("ledger");
  EXPECT_EQ(registry.Count(), 0u);
}

TEST_F(OpenClose, ShareModesMapFromOneAndDenyOthers) {
  const std::string path = folder_.File("share.EDB");
  CreateLedgerFile(path, 1);
  const struct {
    int32_t argument;
    // Modes 1 and 3 let others read and start at depth 0; 2 and 4 shut them out and start at 1.
    // The values 0 and 5, outside that range, behave like the exclusive modes.
    int32_t exclusiveDepth;
    bool othersMayRead;
  } cases[] = {{1, 0, true}, {2, 1, false}, {3, 0, true}, {4, 1, false}, {0, 1, false}, {5, 1, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(db::OpenDatabase(path, {"", false, c.argument, "", {}})) << c.argument;
    EXPECT_EQ(db::DatabaseRegistry::Instance().Current()->ExclusiveDepth(), c.exclusiveDepth) << c.argument;
    db::DbFile other;
    // This handle only reads and denies nothing itself, so a refusal can come only from the share
    // mode of the database opened before it.
    const db::FileCause cause = other.Open(path, db::FileAccess::ReadOnly, db::ShareMode::DenyNone);
    EXPECT_EQ(cause == db::FileCause::None, c.othersMayRead) << c.argument;
    other.Close();
    db::CloseDatabase();
  }
}

TEST_F(OpenClose, AFileHeldExclusivelyIsRetriedOnlyAsLockWaitAllows) {
  const std::string path = folder_.File("held.EDB");
  CreateLedgerFile(path, 1);
  db::DbFile holder;
  ASSERT_EQ(holder.Open(path, db::FileAccess::ReadWrite, db::ShareMode::DenyReadWrite), db::FileCause::None);
  const struct {
    int32_t waitMs;
    // The lower bound of 280 for a wait of 300 leaves room for the coarse steps of GetTickCount;
    // the upper bounds are wide to suit a busy machine.
    DWORD atLeastMs, belowMs;
  } cases[] = {{0, 0, 500}, {300, 280, 2000}};
  for (const auto& c : cases) {
    db::lockWaitMs = c.waitMs;
    const DWORD start = GetTickCount();
    EXPECT_FALSE(db::OpenDatabase(path)) << c.waitMs;
    // The unsigned difference stays right even if the tick counter wraps between the two readings.
    const DWORD took = GetTickCount() - start;
    // The wait is shared by all opens, so it goes back to 0 before anything else runs.
    db::lockWaitMs = 0;
    EXPECT_EQ(db::LastDatabaseError(), -12) << c.waitMs;
    EXPECT_GE(took, c.atLeastMs) << c.waitMs;
    EXPECT_LT(took, c.belowMs) << c.waitMs;
  }
  // Without a limit the open goes on trying until the holder lets go.
  constexpr DWORD kHeldForMs = 200;
  // The thread uses holder by reference and must be joined before this function ends. The result
  // is therefore kept in a variable and checked only after the join; leaving early with a joinable
  // thread would end the program.
  std::thread release([&] {
    Sleep(kHeldForMs);
    holder.Close();
  });
  db::lockWaitMs = -1;
  const DWORD start = GetTickCount();
  const bool opened = db::OpenDatabase(path);
  const DWORD took = GetTickCount() - start;
  db::lockWaitMs = 0;
  release.join();
  EXPECT_TRUE(opened) << db::LastDatabaseError();
  // The clock starts after the thread does, so part of the 200 ms may already be over; the 20 ms
  // allow for that and for the tick steps.
  EXPECT_GE(took, kHeldForMs - 20);
  db::CloseDatabase();
}

TEST_F(OpenClose, LedgerOpenTakesAndReleasesTheWholeFileLock) {
  const std::string path = folder_.File("whole.EDB");
  CreateLedgerFile(path, 1);
  std::vector<std::string> calls;
  // Returning 0 lets the operation go ahead, so the hook only listens.
  db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t offset, int64_t length) -> DWORD {
    if (op == db::FileOperation::Lock || op == db::FileOperation::Unlock) {
      calls.push_back(std::string(op == db::FileOperation::Lock ? "lock " : "unlock ") + std::to_string(offset) + "+" +
                      std::to_string(length));
    }
    return 0;
  });
  ASSERT_TRUE(db::OpenDatabase(path));
  // Removed before the close, so the list holds just the locks taken by the open.
  db::SetFileFaultHook(nullptr);
  // One lock from offset 0 over 2^31-1 bytes and its matching unlock, in this order and with no
  // other lock between or after them.
  EXPECT_EQ(calls, (std::vector<std::string>{"lock 0+2147483647", "unlock 0+2147483647"}));
  db::CloseDatabase();
}

}  // namespace
