// Shared fixtures of the database tests: scratch folders, file images,
// the ledger's field list and helper processes of this test program.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/Database.h"

namespace dbtest {

// Byte escapes of the income field names (GBK).
extern const char* const kIncomeTime;      // 收入时间
extern const char* const kIncomeCategory;  // 收入方式
extern const char* const kIncomeAmount;    // 收入金额
extern const char* const kIncomeRemark;    // 收入备注

std::vector<db::FieldInf> IncomeFields();

// The bytes of a value as it lies in memory (little-endian here).
template <typename T>
std::vector<uint8_t> BytesOf(T value) {
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// A fresh folder under the temporary folder, removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset);
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);

// Fatal runtime errors become this exception while a FatalErrorCatcher lives.
struct FatalErrorThrown {
  int code;
  std::string text;
};
class FatalErrorCatcher {
 public:
  FatalErrorCatcher();
  ~FatalErrorCatcher();
};

// Every database of the registry is closed at the start and end of each test.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScratchFolder folder_;
  FatalErrorCatcher catcher_;
};

// Creates the ledger's income file with `records` entries whose amounts are 1, 2, ...
void CreateLedgerFile(const std::string& path, int records);

// A helper process of this test program, started with "--helper=name args".
class HelperProcess {
 public:
  HelperProcess(const std::string& name, const std::vector<std::string>& args);
  ~HelperProcess();  // terminates it when still running
  // Waits for the named event the helper sets (see EventName); false on time-out.
  bool WaitForSignal(const std::string& suffix, DWORD timeoutMs);
  void Signal(const std::string& suffix);
  // Waits for the end; the exit code, or -1 on time-out.
  int Wait(DWORD timeoutMs);
  void Kill();
  DWORD Id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_ = {};
  std::vector<HANDLE> events_;
};

// The event name both sides use: unique per helper process id and suffix.
std::string EventName(DWORD processId, const std::string& suffix);

// Runs the helper named in the command line, or returns false when there is none.
bool RunHelperFromCommandLine(int argc, char** argv, int* exitCode);

}  // namespace dbtest
