// Finding by a condition, deleting and packing, and packs that fail part-way.
#include <algorithm>
#include <map>
#include <string>

#include "DbTestSupport.h"
#include "db/DatabaseRegistry.h"

namespace {

using namespace dbtest;
using db::FieldValue;

// Works on one ledger file, path_, through the registry's current database. Helpers that go
// through Current() need that database open, while RecordIds reads the file itself and also works
// after closing.
class FindDeletePack : public DatabaseTest {
 protected:
  // Opens a ledger file of `records` entries whose amounts are 1, 2, ...
  void OpenLedger(int records) {
    path_ = folder_.File("fdp.EDB");
    CreateLedgerFile(path_, records);
    ASSERT_TRUE(db::OpenDatabase(path_));
  }
  int64_t Current() { return db::DatabaseRegistry::Instance().Current()->CurrentRecord(); }
  // Takes positions outside the file as well: tests set -1 (before the first record) and the
  // record count (past the last).
  void SetCurrent(int64_t record) { db::DatabaseRegistry::Instance().Current()->SetCurrentRecord(record); }
  // The condition has no record argument; it reads whatever record is current, so the search has
  // to move the current record to each candidate before calling it. The amount is captured by
  // value because the condition outlives this call.
  static db::Condition AmountIs(int32_t amount) {
    return [amount] { return db::ReadField(kIncomeAmount).AsInteger() == amount; };
  }
  // RecordIds of the file in record order.
  std::vector<int32_t> RecordIds() {
    const std::vector<uint8_t> image = ReadWholeFile(path_);
    std::vector<int32_t> ids;
    // The header takes 116 + 72 * 4 = 404 bytes and a record 266, with its id first. The loop goes
    // by file length, not by the stored count, so records left behind the count would show up too.
    // A deleted record appears as its negated id.
    for (size_t at = 404; at + 266 <= image.size(); at += 266) ids.push_back(Int32At(image, at));
    return ids;
  }
  std::string path_;
};

TEST_F(FindDeletePack, FindStartsAtTheCurrentRecordAndReadsTheCandidate) {
  OpenLedger(5);
  const struct {
    int64_t from;
    int32_t amount;
    bool found;
    // Expected position afterwards: the match, or the starting record when nothing is found. From
    // 2, amount 3 matches at once because the current record is itself a candidate; from 3 it is
    // missed because the search does not wrap around.
    int64_t current;
  } cases[] = {
      {-1, 1, true, 0}, {0, 3, true, 2}, {2, 3, true, 2}, {3, 3, false, 3}, {5, 1, false, 5}, {1, 99, false, 1},
  };
  for (const auto& c : cases) {
    SetCurrent(c.from);
    EXPECT_EQ(db::FindRecord(AmountIs(c.amount)), c.found) << c.from << " " << c.amount;
    EXPECT_EQ(db::LastDatabaseError(), 0);
    EXPECT_EQ(Current(), c.current) << c.from << " " << c.amount;
  }
  int evaluations = 0;
  SetCurrent(1);
  EXPECT_FALSE(db::FindRecord([&] {
    ++evaluations;
    return false;
  }));
  // Five records searched from position 1 leave candidates 1, 2, 3 and 4.
  EXPECT_EQ(evaluations, 4) << "once per candidate from the current record on";
  EXPECT_EQ(db::DatabaseRegistry::Instance().Current()->HeldLockCount(), 0u);
  db::CloseDatabase();
}

TEST_F(FindDeletePack, FindOnAnEmptyDatabaseFindsNothing) {
  OpenLedger(0);
  // A condition that accepts everything still finds nothing, and an empty file is not an error.
  EXPECT_FALSE(db::FindRecord([] { return true; }));
  EXPECT_EQ(db::LastDatabaseError(), 0);
  try {
    // A default-constructed condition is a programming error, not a failed search. The fixture's
    // catcher_ turns the fatal error into an exception, so the test can go on and compare its
    // text.
    db::FindRecord(db::Condition());
    ADD_FAILURE() << "a condition without a value must be fatal";
  } catch (const FatalErrorThrown& error) {
    EXPECT_EQ(error.text,
              "\xD3\xC3\xD7\xF7\xBD\xF8\xD0\xD0\xCC\xF5\xBC\xFE\xC5\xD0\xB6\xCF\xB5\xC4\xD7\xD3\xD3\xEF\xBE\xE4\xB2\xCE\xCA\xFD"
              "\xD6\xBB\xC4\xDC\xBD\xD3\xCA\xDC\xC2\xDF\xBC\xAD\xD0\xCD\xCA\xFD\xBE\xDD");
  }
  db::CloseDatabase();
}

TEST_F(FindDeletePack, DeletingMarksRecordsAndKeepsTheCount) {
  OpenLedger(4);
  EXPECT_FALSE(db::FindRecord(AmountIs(42)));
  EXPECT_TRUE(db::DeleteRecords()) << "deletes the current record 0 although nothing was found";
  // Deleting the same record again succeeds and leaves its id at -1; the sign is not flipped back.
  EXPECT_TRUE(db::DeleteRecords());
  EXPECT_EQ(RecordIds(), (std::vector<int32_t>{-1, 2, 3, 4}));
  // Positions -1 and 4 lie just outside the valid range 0 to 3, and both give error -60.
  SetCurrent(-1);
  EXPECT_FALSE(db::DeleteRecords());
  EXPECT_EQ(db::LastDatabaseError(), -60);
  SetCurrent(4);
  EXPECT_FALSE(db::DeleteRecords());
  EXPECT_EQ(db::LastDatabaseError(), -60);
  SetCurrent(1);
  // Amounts 1 and 3 are odd. Record 0 is already marked and keeps -1, so only id 3 changes.
  EXPECT_TRUE(db::DeleteRecords([] { return db::ReadField(kIncomeAmount).AsInteger() % 2 == 1; }));
  EXPECT_EQ(Current(), 1) << "the current record is restored";
  EXPECT_EQ(RecordIds(), (std::vector<int32_t>{-1, 2, -3, 4}));
  EXPECT_TRUE(db::FindRecord(AmountIs(3))) << "deleted records are still candidates";
  // The search above left record 2 current, yet record 1 gets deleted too, as the empty file after
  // packing shows. A conditional delete therefore covers the whole file, unlike FindRecord, which
  // starts at the current record.
  EXPECT_TRUE(db::DeleteRecords([] { return true; }));
  EXPECT_EQ(db::GetRecordCount(), 4);
  EXPECT_TRUE(db::PackDatabase());
  EXPECT_EQ(db::GetRecordCount(), 0);
  db::CloseDatabase();
  // Only the header remains: packing also shortens the file.
  EXPECT_EQ(ReadWholeFile(path_).size(), 404u);
}

TEST_F(FindDeletePack, PackKeepsLiveRecordsInOrderWithTheirIds) {
  OpenLedger(6);
  // Ascending order matters, since the second search starts where the first one stopped.
  for (int amount : {2, 5}) {
    ASSERT_TRUE(db::FindRecord(AmountIs(amount)));
    ASSERT_TRUE(db::DeleteRecords());
  }
  // A position other than 0 shows that packing itself moves the current record to the first one.
  SetCurrent(3);
  ASSERT_TRUE(db::PackDatabase());
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(db::GetRecordCount(), 4);
  db::GoToFirstRecord();
  std::vector<int64_t> amounts;
  for (int i = 0; i < 4; ++i, db::SkipRecords(1)) amounts.push_back(db::ReadField(kIncomeAmount).AsInteger());
  EXPECT_EQ(amounts, (std::vector<int64_t>{1, 3, 4, 6}));
  db::CloseDatabase();
  EXPECT_EQ(RecordIds(), (std::vector<int32_t>{1, 3, 4, 6}));
  const std::vector<uint8_t> image = ReadWholeFile(path_);
  EXPECT_EQ(image.size(), 404u + 4 * 266);
  EXPECT_EQ(Int32At(image, 16), 4);
  // Six appends used ids 1 to 6. Packing must not lower the counter, or a new record could get the
  // id of an existing one.
  EXPECT_EQ(Int32At(image, 20), 7) << "the next record id is unchanged";
}

TEST_F(FindDeletePack, PackWithoutDeletionsWritesNothing) {
  OpenLedger(3);
  const std::vector<uint8_t> before = ReadWholeFile(path_);
  int writes = 0;
  // Returning 0 lets the operation proceed, so this hook only counts. SetLength is included
  // because cutting the file would change it without a write.
  db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
    writes += op == db::FileOperation::Write || op == db::FileOperation::SetLength;
    return 0;
  });
  EXPECT_TRUE(db::PackDatabase());
  // The hook refers to a local variable, so it is removed as soon as the pack is done.
  db::SetFileFaultHook(nullptr);
  EXPECT_EQ(writes, 0);
  db::CloseDatabase();
  EXPECT_EQ(ReadWholeFile(path_), before);
}

TEST_F(FindDeletePack, RecordsLargerThanAChunkAreReadOneByOne) {
  path_ = folder_.File("big.EDB");
  std::vector<db::FieldInf> fields;
  // 170 fields of 1000 bytes plus the 4-byte id make 170004, more than the 616 * 266 = 163856
  // bytes of a full ledger chunk.
  for (int i = 0; i < 170; ++i) fields.push_back({"T" + std::to_string(i), 10, 1000});  // 170004-byte records
  ASSERT_TRUE(db::CreateDatabase(path_, fields));
  ASSERT_TRUE(db::OpenDatabase(path_));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(db::AppendBlankRecord());
    ASSERT_TRUE(db::WriteField("T169", FieldValue::Text("r" + std::to_string(i))));
  }
  // The last appended record is current, so this deletes "r2".
  ASSERT_TRUE(db::DeleteRecords());
  std::vector<int64_t> readLengths;
  db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t offset, int64_t length) -> DWORD {
    // Offsets below 116 + 72 * 170 = 12356 belong to the header and are left out. The deleted
    // record is read as well, hence three lengths.
    if (op == db::FileOperation::Read && offset >= 116 + 72 * 170) readLengths.push_back(length);
    return 0;
  });
  ASSERT_TRUE(db::PackDatabase());
  db::SetFileFaultHook(nullptr);
  EXPECT_EQ(readLengths, (std::vector<int64_t>{170004, 170004, 170004}));
  EXPECT_EQ(db::GetRecordCount(), 2);
  db::SkipRecords(1);
  EXPECT_EQ(db::ReadField("T169").AsBytes(), "r1");
  db::CloseDatabase();
}

// Live RecordIds of the file with how often each appears; each live
// record must be whole (its amount and remark belong to its id).
std::map<int32_t, int> LiveIds(const std::string& path) {
  // Counting appearances, instead of collecting a set, lets the caller notice a record that a
  // broken-off pack left in two places.
  std::map<int32_t, int> ids;
  // The count comes from the library, and the database is closed again before the image is taken.
  // Callers must have closed it themselves beforehand.
  EXPECT_TRUE(db::OpenDatabase(path)) << db::LastDatabaseError();
  const int32_t count = db::GetRecordCount();
  db::CloseDatabase();
  const std::vector<uint8_t> image = ReadWholeFile(path);
  EXPECT_EQ(image.size(), 404u + 266u * count);
  for (int32_t r = 0; r < count; ++r) {
    const size_t at = 404 + 266 * static_cast<size_t>(r);
    const int32_t id = Int32At(image, at);
    // Deleted records have negative ids and are not checked further.
    if (id <= 0) continue;
    ++ids[id];
    // Amount and id were equal when the ledger was created, so a difference here means bytes of
    // two records got mixed.
    EXPECT_EQ(Int32At(image, at + 62), id) << "record " << r << " is whole";
    const std::string remark = "remark " + std::to_string(id);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + at + 66)), remark) << "record " << r;
  }
  return ids;
}

TEST_F(FindDeletePack, APackFailingPartWayLosesAndDuplicatesNothing) {
  constexpr int kRecords = 1400;  // 616 records per chunk: three chunks
  path_ = folder_.File("packfail.EDB");
  CreateLedgerFile(path_, kRecords);
  const std::vector<uint8_t> original = ReadWholeFile(path_);
  // One deletion per chunk: positions 9, 699 and 1299 fall in 0-615, 616-1231 and 1232-1399.
  const std::vector<int> deleted = {10, 700, 1300};
  const struct {
    const char* what;
    int failingWrite;   // which write of the pack fails, counted from 1
    int64_t minLength;  // only writes at least this long count (chunks), else any
  } cases[] = {
      {"first chunk write", 1, 1000},
      {"second chunk write", 2, 1000},
      {"third chunk write", 3, 1000},
      {"record count write", 4, 0},
  };
  for (const auto& c : cases) {
    // Each case starts from the same undamaged image; the database is closed at this point, which
    // the exclusive open needs.
    WriteWholeFile(path_, original);
    ASSERT_TRUE(db::OpenDatabase(path_));
    for (int amount : deleted) {
      ASSERT_TRUE(db::FindRecord(AmountIs(amount)));
      ASSERT_TRUE(db::DeleteRecords());
    }
    int writes = 0;
    db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t, int64_t length) -> DWORD {
      if (op != db::FileOperation::Write || length < c.minLength) return 0;
      // Exactly one write fails, because the counter passes the chosen number once. Smaller writes
      // are let through uncounted.
      return ++writes == c.failingWrite ? ERROR_WRITE_FAULT : 0;
    });
    EXPECT_FALSE(db::PackDatabase()) << c.what;
    EXPECT_EQ(db::LastDatabaseError(), -11) << c.what;
    // Removed before closing, so the close and the later checks run without faults.
    db::SetFileFaultHook(nullptr);
    db::CloseDatabase();

    const std::map<int32_t, int> ids = LiveIds(path_);
    // 1400 - 3 = 1397 distinct ids show that nothing is lost; the loop below shows that nothing is
    // doubled and no deleted record came back.
    EXPECT_EQ(ids.size(), static_cast<size_t>(kRecords - deleted.size())) << c.what;
    for (const auto& [id, times] : ids) {
      EXPECT_EQ(times, 1) << c.what << ": record " << id;
      EXPECT_TRUE(std::find(deleted.begin(), deleted.end(), id) == deleted.end()) << c.what << ": " << id;
    }
    // A later pack finishes the work.
    ASSERT_TRUE(db::OpenDatabase(path_));
    EXPECT_TRUE(db::PackDatabase()) << c.what;
    EXPECT_EQ(db::GetRecordCount(), kRecords - 3) << c.what;
    db::CloseDatabase();
    EXPECT_EQ(LiveIds(path_).size(), static_cast<size_t>(kRecords - 3)) << c.what;
  }
}

TEST_F(FindDeletePack, ADenyReadWriteDatabaseTakesNoLocks) {
  path_ = folder_.File("nolocks.EDB");
  CreateLedgerFile(path_, 3);
  ASSERT_TRUE(db::OpenDatabase(path_, {"", false, 4, "", {}}));
  int locks = 0;
  // Installed after opening, so only the operations below are counted.
  db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
    locks += op == db::FileOperation::Lock || op == db::FileOperation::Unlock;
    return 0;
  });
  ASSERT_TRUE(db::FindRecord(AmountIs(2)));
  ASSERT_TRUE(db::DeleteRecords());
  // A deleted record stays current and readable until the pack.
  EXPECT_EQ(db::ReadField(kIncomeAmount).AsInteger(), 2);
  EXPECT_TRUE(db::AppendBlankRecord());
  EXPECT_TRUE(db::DeleteRecords([] { return false; }));
  EXPECT_TRUE(db::PackDatabase());
  // Three records plus the blank one make four; the condition deletes none, and the pack drops the
  // one deleted earlier.
  EXPECT_EQ(db::GetRecordCount(), 3);
  db::SetFileFaultHook(nullptr);
  EXPECT_EQ(locks, 0);
  db::CloseDatabase();
}

}  // namespace
