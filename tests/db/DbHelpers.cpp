// Helper processes started by the multi-process tests (this same program
// with "--helper=name args"), and the test program's main.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "DbTestSupport.h"
#include "db/DatabaseRegistry.h"
#include "db/DbFile.h"

namespace dbtest {

namespace {

constexpr DWORD kHelperWaitMs = 20000;
constexpr DWORD kRetryForMs = 20000;

HANDLE OwnEvent(const std::string& suffix) {
  return CreateEventA(nullptr, TRUE, FALSE, EventName(GetCurrentProcessId(), suffix).c_str());
}

void SignalReady() { SetEvent(OwnEvent("ready")); }
void WaitForRelease() { WaitForSingleObject(OwnEvent("release"), kHelperWaitMs); }

bool IsConflict(int32_t code) { return code == db::kErrLockViolation || code == db::kErrSharingViolation; }

// Repeats a command while it fails with a lock conflict.
bool Retry(const std::function<bool()>& command) {
  const DWORD start = GetTickCount();
  while (!command()) {
    if (!IsConflict(db::LastDatabaseError()) || GetTickCount() - start > kRetryForMs) return false;
    Sleep(1 + GetTickCount() % 5);
  }
  return true;
}

// hold-byte path offset: locks one byte of the file until released.
int HoldByte(const std::vector<std::string>& args) {
  db::DbFile file;
  if (file.Open(args[0], db::FileAccess::ReadWrite, db::ShareMode::DenyNone) != db::FileCause::None) return 2;
  if (file.Lock(std::atoll(args[1].c_str()), 1) != db::FileCause::None) return 3;
  SignalReady();
  WaitForRelease();
  return 0;
}

// probe path offset: 0 when the byte could be locked (and is let go), 1 when held elsewhere.
int ProbeByte(const std::vector<std::string>& args) {
  db::DbFile file;
  if (file.Open(args[0], db::FileAccess::ReadWrite, db::ShareMode::DenyNone) != db::FileCause::None) return 2;
  const int64_t offset = std::atoll(args[1].c_str());
  if (file.Lock(offset, 1) != db::FileCause::None) return 1;
  file.Unlock(offset, 1);
  return 0;
}

// Writes the four ledger fields of entry (tag, number) into the current record.
bool WriteEntry(int tag, int number) {
  const std::string text = "P" + std::to_string(tag) + "-" + std::to_string(number);
  return Retry([&] { return db::WriteField(kIncomeTime, db::FieldValue::DateTime(tag * 1000.0 + number)); }) &&
         Retry([&] { return db::WriteField(kIncomeCategory, db::FieldValue::Text(text)); }) &&
         Retry([&] { return db::WriteField(kIncomeAmount, db::FieldValue::Int(tag * 100000 + number)); }) &&
         Retry([&] { return db::WriteField(kIncomeRemark, db::FieldValue::Text(text + " remark")); });
}

// append path count tag: appends count entries, retrying lock conflicts.
int AppendEntries(const std::vector<std::string>& args) {
  const int count = std::atoi(args[1].c_str());
  const int tag = std::atoi(args[2].c_str());
  if (!Retry([&] { return db::OpenDatabase(args[0]); })) return 2;
  SignalReady();
  WaitForRelease();
  for (int i = 0; i < count; ++i) {
    if (!Retry(db::AppendBlankRecord)) return 3;
    if (!WriteEntry(tag, i)) return 4;
  }
  db::CloseDatabase();
  return 0;
}

// die-in path count stage: appends count entries, then blocks for ever inside
// the next operation (stage "append": while writing the new record count,
// holding the header and record locks; "write": while writing a field,
// holding the record lock), waiting to be terminated.
int DieInOperation(const std::vector<std::string>& args) {
  const int count = std::atoi(args[1].c_str());
  const bool inAppend = args[2] == "append";
  if (!db::OpenDatabase(args[0])) return 2;
  for (int i = 0; i < count; ++i) {
    if (!db::AppendBlankRecord() || !WriteEntry(7, i)) return 3;
  }
  db::RecordDatabase* database = db::DatabaseRegistry::Instance().Current();
  const int64_t newRecord = database->DataStart() + static_cast<int64_t>(count) * database->RecordSize();
  db::SetFileFaultHook([=](db::FileOperation operation, const std::string&, int64_t offset, int64_t) -> DWORD {
    const bool stop = operation == db::FileOperation::Write &&
                      (inAppend ? offset == db::kRecordCountOffset : offset > newRecord);
    if (stop) {
      SignalReady();
      Sleep(INFINITE);
    }
    return 0;
  });
  if (!db::AppendBlankRecord()) return 4;
  WriteEntry(7, count);
  return 5;  // not reached: the test terminates the process
}

const std::map<std::string, std::function<int(const std::vector<std::string>&)>>& Helpers() {
  static const std::map<std::string, std::function<int(const std::vector<std::string>&)>> helpers = {
      {"hold-byte", HoldByte},
      {"probe", ProbeByte},
      {"append", AppendEntries},
      {"die-in", DieInOperation},
  };
  return helpers;
}

}  // namespace

bool RunHelperFromCommandLine(int argc, char** argv, int* exitCode) {
  constexpr const char* kFlag = "--helper=";
  if (argc < 2 || std::strncmp(argv[1], kFlag, std::strlen(kFlag)) != 0) return false;
  const auto found = Helpers().find(argv[1] + std::strlen(kFlag));
  if (found == Helpers().end()) {
    *exitCode = 100;
    return true;
  }
  *exitCode = found->second(std::vector<std::string>(argv + 2, argv + argc));
  return true;
}

}  // namespace dbtest

int main(int argc, char** argv) {
  int exitCode = 0;
  if (dbtest::RunHelperFromCommandLine(argc, argv, &exitCode)) return exitCode;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
