// Byte-range locks between real processes: the header and record locks, the
// nesting of the lock list, the exclusive lock, concurrent appenders and
// processes that die holding locks.
#include <map>

#include "DbTestSupport.h"
#include "db/DatabaseRegistry.h"

namespace {

using namespace dbtest;

// Tests byte-range locks by letting helper processes hold or probe bytes of a database file while
// this process works on it. A holder signals "ready" once it has its byte, so a test waits for
// that before it expects a conflict. It then sends "release" and waits for the exit before it
// expects the byte to be free. HeldElsewhere gives the opposite view, starting a short-lived probe
// to see what another process finds of the locks taken here.
constexpr DWORD kHelperTimeoutMs = 20000;

class Locking : public DatabaseTest {
 protected:
  void OpenLedger(int records) {
    path_ = folder_.File("locks.EDB");
    CreateLedgerFile(path_, records);
    ASSERT_TRUE(db::OpenDatabase(path_));
    database_ = db::DatabaseRegistry::Instance().Current();
  }
  // True when another process finds the byte locked.
  bool HeldElsewhere(int64_t offset) {
    HelperProcess probe("probe", {path_, std::to_string(offset)});
    const int code = probe.Wait(kHelperTimeoutMs);
    // Exit code 1 means locked and 0 free. Another code fails the test and is returned as not
    // locked.
    EXPECT_TRUE(code == 0 || code == 1) << "probe failed with " << code;
    return code == 1;
  }
  // Records count from 0, and a record lock shows on the first byte of the record.
  int64_t RecordByte(int64_t record) { return database_->DataStart() + record * database_->RecordSize(); }
  std::string path_;
  db::RecordDatabase* database_ = nullptr;
};

bool IsConflict(int32_t code) { return code == -12 || code == -13; }

TEST_F(Locking, AHeldHeaderByteFailsAppendsAtOnceAndCountsAfterTwoSeconds) {
  OpenLedger(2);
  HelperProcess holder("hold-byte", {path_, "16"});
  ASSERT_TRUE(holder.WaitForSignal("ready", kHelperTimeoutMs));
  DWORD start = GetTickCount();
  // Appending gives up at once when the header byte is held, while counting below keeps trying for
  // about two seconds.
  EXPECT_FALSE(db::AppendBlankRecord());
  EXPECT_TRUE(IsConflict(db::LastDatabaseError())) << db::LastDatabaseError();
  EXPECT_LT(GetTickCount() - start, 1000u) << "no wait for appending";

  start = GetTickCount();
  // This 0 is a failure, not an empty file, which holds two records. The caller tells them apart
  // by LastDatabaseError.
  EXPECT_EQ(db::GetRecordCount(), 0);
  const DWORD waited = GetTickCount() - start;
  EXPECT_TRUE(IsConflict(db::LastDatabaseError())) << db::LastDatabaseError();
  EXPECT_GE(waited, 1950u);
  EXPECT_LT(waited, 3500u);
  EXPECT_FALSE(db::SkipRecords(1));
  EXPECT_TRUE(IsConflict(db::LastDatabaseError()));

  holder.Signal("release");
  EXPECT_EQ(holder.Wait(kHelperTimeoutMs), 0);
  EXPECT_EQ(db::GetRecordCount(), 2);
  EXPECT_TRUE(db::AppendBlankRecord());
  db::CloseDatabase();
}

TEST_F(Locking, OpeningWhileAnotherProcessHoldsAByteFailsAtOnce) {
  path_ = folder_.File("busy.EDB");
  CreateLedgerFile(path_, 2);
  HelperProcess holder("hold-byte", {path_, "16"});
  ASSERT_TRUE(holder.WaitForSignal("ready", kHelperTimeoutMs));
  const DWORD start = GetTickCount();
  EXPECT_FALSE(db::OpenDatabase(path_)) << "the whole-file lock of the opening cannot be had";
  EXPECT_TRUE(IsConflict(db::LastDatabaseError())) << db::LastDatabaseError();
  EXPECT_LT(GetTickCount() - start, 1000u);
  // A failed opening leaves no entry in the registry, so the retry below starts from nothing.
  EXPECT_EQ(db::DatabaseRegistry::Instance().Count(), 0u);
  holder.Signal("release");
  EXPECT_EQ(holder.Wait(kHelperTimeoutMs), 0);
  ASSERT_TRUE(db::OpenDatabase(path_)) << db::LastDatabaseError();
  EXPECT_EQ(db::GetRecordCount(), 2);
  db::CloseDatabase();
}

TEST_F(Locking, NestedRecordLocksHoldUntilTheLastUnlock) {
  OpenLedger(5);
  EXPECT_EQ(database_->LockRecord(3, true), 0);
  EXPECT_EQ(database_->LockRecord(3, true), 0);
  EXPECT_TRUE(HeldElsewhere(RecordByte(3)));
  // Two locks need two unlocks: the first leaves the byte held, the second frees it, and a third
  // finds nothing to release and gives -29.
  EXPECT_EQ(database_->LockRecord(3, false), 0);
  EXPECT_TRUE(HeldElsewhere(RecordByte(3)));
  EXPECT_EQ(database_->LockRecord(3, false), 0);
  EXPECT_FALSE(HeldElsewhere(RecordByte(3)));
  EXPECT_EQ(database_->LockRecord(3, false), -29);
  EXPECT_EQ(database_->LockRecord(-1, true), -28);
  EXPECT_EQ(database_->LockRecord(-1, false), -29);
  db::CloseDatabase();
}

TEST_F(Locking, WholeFileLockRecordsBytesAndHandsThemBackOnRelease) {
  OpenLedger(5);
  ASSERT_EQ(database_->LockByte(db::kWholeFileOffset, true), 0);
  int fileLocks = 0;
  db::SetFileFaultHook([&](db::FileOperation op, const std::string&, int64_t, int64_t) -> DWORD {
    fileLocks += op == db::FileOperation::Lock;
    return 0;
  });
  // The whole-file lock already covers the record, so the request goes into the list without
  // touching the file. When the whole-file lock goes, that entry has to become a real lock on the
  // byte of record 2, or others could take the record.
  EXPECT_EQ(database_->LockRecord(2, true), 0);
  EXPECT_EQ(fileLocks, 0) << "recorded without a file lock";
  db::SetFileFaultHook(nullptr);
  EXPECT_EQ(database_->LockByte(db::kWholeFileOffset, false), 0);
  EXPECT_TRUE(HeldElsewhere(RecordByte(2)));
  EXPECT_FALSE(HeldElsewhere(RecordByte(1)));
  EXPECT_EQ(database_->HeldLockCount(), 1u);
  db::CloseDatabase();
}

TEST_F(Locking, AFailedWholeFileLockRestoresTheHeldBytes) {
  OpenLedger(5);
  ASSERT_EQ(database_->LockRecord(1, true), 0);
  HelperProcess holder("hold-byte", {path_, std::to_string(RecordByte(3))});
  ASSERT_TRUE(holder.WaitForSignal("ready", kHelperTimeoutMs));
  // Windows refuses an exclusive range that overlaps one already held, even through the same
  // handle, so the lock on record 1 has to be given back before the whole file can be locked. When
  // record 3 then blocks the request, record 1 must be locked again.
  EXPECT_TRUE(IsConflict(database_->LockByte(db::kWholeFileOffset, true)));
  EXPECT_TRUE(IsConflict(database_->LockExclusive()));
  EXPECT_EQ(database_->ExclusiveDepth(), 0);
  holder.Signal("release");
  EXPECT_EQ(holder.Wait(kHelperTimeoutMs), 0);
  EXPECT_EQ(database_->HeldLockCount(), 1u);
  EXPECT_TRUE(HeldElsewhere(RecordByte(1))) << "record 1 is locked again";
  EXPECT_FALSE(HeldElsewhere(RecordByte(2))) << "nothing of the failed locks stays";
  EXPECT_EQ(database_->LockRecord(1, false), 0);
  db::CloseDatabase();
}

TEST_F(Locking, ExclusiveLockLeavesHeldRecordsToTheirHolder) {
  OpenLedger(6);
  ASSERT_EQ(database_->LockRecord(1, true), 0);
  ASSERT_EQ(database_->LockRecord(4, true), 0);
  // The ranges around records 1 and 4 are locked, so those two keep their own locks and outlast
  // the exclusive one.
  ASSERT_EQ(database_->LockExclusive(), 0) << "the held bytes are cut out of the ranges";
  EXPECT_TRUE(HeldElsewhere(RecordByte(2)));
  EXPECT_TRUE(HeldElsewhere(0));
  EXPECT_EQ(database_->LockExclusive(), 0);  // nested
  EXPECT_EQ(database_->UnlockExclusive(), 0);
  EXPECT_TRUE(HeldElsewhere(RecordByte(5)));
  EXPECT_EQ(database_->UnlockExclusive(), 0);
  EXPECT_FALSE(HeldElsewhere(RecordByte(2)));
  EXPECT_TRUE(HeldElsewhere(RecordByte(1)));
  EXPECT_TRUE(HeldElsewhere(RecordByte(4)));
  EXPECT_EQ(database_->UnlockExclusive(), 0) << "never fails at depth 0";
  db::CloseDatabase();
  EXPECT_FALSE(HeldElsewhere(RecordByte(4))) << "closing releases every lock";
}

TEST_F(Locking, TwoProcessesAppendingEndWithEveryRecordOnce) {
  constexpr int kPerProcess = 60;
  path_ = folder_.File("concurrent.EDB");
  ASSERT_TRUE(db::CreateDatabase(path_, IncomeFields()));
  HelperProcess first("append", {path_, std::to_string(kPerProcess), "1"});
  HelperProcess second("append", {path_, std::to_string(kPerProcess), "2"});
  ASSERT_TRUE(first.WaitForSignal("ready", kHelperTimeoutMs));
  ASSERT_TRUE(second.WaitForSignal("ready", kHelperTimeoutMs));
  // Both helpers are ready before either is released, so their appends can overlap instead of
  // running one after the other.
  first.Signal("release");
  second.Signal("release");
  EXPECT_EQ(first.Wait(kHelperTimeoutMs * 3), 0);
  EXPECT_EQ(second.Wait(kHelperTimeoutMs * 3), 0);

  ASSERT_TRUE(db::OpenDatabase(path_));
  const int32_t count = db::GetRecordCount();
  ASSERT_EQ(count, 2 * kPerProcess);
  std::map<int64_t, int> entries;
  std::map<int32_t, int> ids;
  const std::vector<uint8_t> image = ReadWholeFile(path_);
  db::GoToFirstRecord();
  for (int32_t r = 0; r < count; ++r, db::SkipRecords(1)) {
    // RecordId is read from the file image: the first at byte 404, the next ones 266 bytes apart,
    // so record 2 has it at 404 + 532 = 936.
    ++ids[Int32At(image, 404 + 266 * r)];
    // The amount identifies the record: 200017 gives tag 2 and number 17, so the category must be
    // P2-17 and the time 2 * 1000 + 17 = 2017. A record mixed from two writers would fail one of
    // these checks.
    const int64_t amount = db::ReadField(kIncomeAmount).AsInteger();
    const int tag = static_cast<int>(amount / 100000);
    const int number = static_cast<int>(amount % 100000);
    const std::string text = "P" + std::to_string(tag) + "-" + std::to_string(number);
    EXPECT_EQ(db::ReadField(kIncomeCategory).AsBytes(), text) << "record " << r << " is not torn";
    EXPECT_EQ(db::ReadField(kIncomeRemark).AsBytes(), text + " remark") << "record " << r;
    EXPECT_EQ(db::ReadField(kIncomeTime).AsFloating(), tag * 1000.0 + number) << "record " << r;
    ++entries[amount];
  }
  EXPECT_EQ(entries.size(), static_cast<size_t>(2 * kPerProcess));
  for (const auto& [amount, times] : entries) EXPECT_EQ(times, 1) << amount;
  EXPECT_EQ(ids.size(), static_cast<size_t>(count)) << "distinct RecordIds";
  // 120 distinct ids with lowest 1 and highest 120 leave no gaps.
  EXPECT_EQ(ids.begin()->first, 1);
  EXPECT_EQ(ids.rbegin()->first, count);
  db::CloseDatabase();
}

TEST_F(Locking, AProcessKilledHoldingLocksLeavesAUsableFile) {
  constexpr int kBefore = 5;
  for (const char* stage : {"append", "write"}) {
    path_ = folder_.File(std::string("killed-") + stage + ".EDB");
    ASSERT_TRUE(db::CreateDatabase(path_, IncomeFields()));
    HelperProcess victim("die-in", {path_, std::to_string(kBefore), stage});
    ASSERT_TRUE(victim.WaitForSignal("ready", kHelperTimeoutMs)) << stage;
    // The victim gets no chance to unlock; Windows drops the locks of a process when it ends.
    victim.Kill();

    ASSERT_TRUE(db::OpenDatabase(path_)) << stage << ": " << db::LastDatabaseError();
    const int32_t count = db::GetRecordCount();
    // Dying during the append leaves the count at 5, while in the write stage the new record is
    // already counted.
    EXPECT_EQ(count, std::string(stage) == "append" ? kBefore : kBefore + 1) << stage;
    // Appending needs the header lock, so it would fail if a lock of the dead process remained.
    EXPECT_TRUE(db::AppendBlankRecord()) << stage << ": " << db::LastDatabaseError();
    EXPECT_TRUE(db::WriteField(kIncomeAmount, db::FieldValue::Int(42)));
    EXPECT_EQ(db::GetRecordCount(), count + 1);
    db::GoToFirstRecord();
    // The records finished before the kill carry tag 7 and numbers 0 to 4, and must read back
    // whole at either stage.
    for (int i = 0; i < kBefore; ++i, db::SkipRecords(1)) {
      const std::string text = "P7-" + std::to_string(i);
      EXPECT_EQ(db::ReadField(kIncomeAmount).AsInteger(), 700000 + i) << stage << " record " << i;
      EXPECT_EQ(db::ReadField(kIncomeCategory).AsBytes(), text) << stage << " record " << i;
      EXPECT_EQ(db::ReadField(kIncomeRemark).AsBytes(), text + " remark") << stage << " record " << i;
    }
    db::CloseDatabase();
  }
}

}  // namespace
