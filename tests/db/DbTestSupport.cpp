/*
 * Gives the database tests known files to work on and a second process to compete with. A fixture
 * deriving from DatabaseTest gets a scratch folder and a fatal-error catcher as members, builds
 * its input with CreateLedgerFile, and checks the result in a byte image from ReadWholeFile and
 * Int32At. HelperProcess starts this same program again and talks to it through two named events:
 * the helper sets "ready", the test sets "release". The fault hook, the lock wait, the registry
 * and the fatal-error handler are shared by the whole process, so DatabaseTest resets the first
 * three around each test.
 */
#include "DbTestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "db/DatabaseRegistry.h"
#include "db/DbFile.h"
#include "runtime/FatalError.h"

namespace dbtest {

const char* const kIncomeTime = "\xCA\xD5\xC8\xEB\xCA\xB1\xBC\xE4";
const char* const kIncomeCategory = "\xCA\xD5\xC8\xEB\xB7\xBD\xCA\xBD";
const char* const kIncomeAmount = "\xCA\xD5\xC8\xEB\xBD\xF0\xB6\xEE";
const char* const kIncomeRemark = "\xCA\xD5\xC8\xEB\xB1\xB8\xD7\xA2";

// Order and widths fix the byte offsets the tests use. After a 4-byte record id come 8 + 50 + 4 +
// 200 bytes, which makes 266 per record, with the amount at 62 and the remark at 66.
std::vector<db::FieldInf> IncomeFields() {
  return {
      {kIncomeTime, static_cast<int32_t>(db::FieldType::DateTime), 0},
      {kIncomeCategory, static_cast<int32_t>(db::FieldType::Text), 50},
      {kIncomeAmount, static_cast<int32_t>(db::FieldType::Int), 0},
      {kIncomeRemark, static_cast<int32_t>(db::FieldType::Text), 200},
  };
}

namespace {
// Keeps folders apart within one process; the process id in the name keeps parallel processes
// apart.
std::atomic<int> scratchCounter{0};

// Works depth first, because RemoveDirectoryA only removes an empty folder.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(search, &found));
    // An open search handle keeps the folder in use, so it is closed before the removal below.
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

// Leaves the runtime by exception instead of returning. A null text becomes "", since a
// std::string cannot be built from null.
[[noreturn]] void ThrowFatalError(int code, const char* text) { throw FatalErrorThrown{code, text ? text : ""}; }
}  // namespace

ScratchFolder::ScratchFolder() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  char name[64];
  std::snprintf(name, sizeof name, "qldb_%lu_%d", GetCurrentProcessId(), scratchCounter++);
  // GetTempPathA ends its result with a backslash, so none is added here.
  path_ = std::string(temp) + name;
  CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

// Sharing both reading and writing lets a test take an image while the database still has the file
// open. A file that cannot be opened gives an empty vector, and a short read is cut to the bytes
// that arrived.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

// Replaces the whole file. Share mode 0 makes the open fail while another handle exists, so close
// the database first.
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(written, bytes.size());
}

// Gives 0 when the four bytes do not all lie inside the image.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t value = 0;
  if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Grows a short image with zero bytes first: offset 16 in an empty vector gives 20 bytes.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value);
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

FatalErrorCatcher::FatalErrorCatcher() { runtime::SetFatalErrorHandler(ThrowFatalError); }
// Clears the handler rather than restoring an earlier one, so catchers must not overlap.
FatalErrorCatcher::~FatalErrorCatcher() { runtime::SetFatalErrorHandler(nullptr); }

void DatabaseTest::SetUp() {
  db::SetFileFaultHook(nullptr);
  db::lockWaitMs = 0;
  ASSERT_EQ(db::DatabaseRegistry::Instance().Count(), 0u) << "a previous test left a database open";
}

void DatabaseTest::TearDown() {
  // Must precede CloseAll: a hook left by a failed assertion may refer to locals of the finished
  // test. Closing here also comes before folder_ is destroyed, so the files can be deleted.
  db::SetFileFaultHook(nullptr);
  db::lockWaitMs = 0;
  db::DatabaseRegistry::Instance().CloseAll();
}

// Record i, counted from 1, holds i in all four fields, so tests can tell which record they see.
// The file is left closed, and callers open it themselves.
void CreateLedgerFile(const std::string& path, int records) {
  ASSERT_TRUE(db::CreateDatabase(path, IncomeFields())) << db::LastDatabaseError();
  ASSERT_TRUE(db::OpenDatabase(path)) << db::LastDatabaseError();
  for (int i = 1; i <= records; ++i) {
    ASSERT_TRUE(db::AppendBlankRecord());
    ASSERT_TRUE(db::WriteField(kIncomeTime, db::FieldValue::DateTime(45000.0 + i)));
    ASSERT_TRUE(db::WriteField(kIncomeCategory, db::FieldValue::Text("cat" + std::to_string(i))));
    ASSERT_TRUE(db::WriteField(kIncomeAmount, db::FieldValue::Int(i)));
    ASSERT_TRUE(db::WriteField(kIncomeRemark, db::FieldValue::Text("remark " + std::to_string(i))));
  }
  db::CloseDatabase();
}

std::string EventName(DWORD processId, const std::string& suffix) {
  return "Local\\quenlark_dbtest_" + std::to_string(processId) + "_" + suffix;
}

HelperProcess::HelperProcess(const std::string& name, const std::vector<std::string>& args) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" --helper=" + name;
  for (const std::string& arg : args) command += " \"" + arg + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // CreateProcessA takes a writable, zero-terminated buffer.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &info_)) {
    ADD_FAILURE() << "cannot start helper " << name << ": " << GetLastError();
    return;
  }
  // The events exist before the helper runs, so neither side can miss a signal.
  for (const char* suffix : {"ready", "release"}) {
    // Manual reset keeps a signal set until someone waits for it. The handles stay in events_ so
    // that the event outlives the short-lived handles opened by WaitForSignal and Signal.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, EventName(info_.dwProcessId, suffix).c_str());
    events_.push_back(event);
  }
  ResumeThread(info_.hThread);
}

HelperProcess::~HelperProcess() {
  if (info_.hProcess) {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) Kill();
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  for (HANDLE event : events_) CloseHandle(event);
}

bool HelperProcess::WaitForSignal(const std::string& suffix, DWORD timeoutMs) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, EventName(info_.dwProcessId, suffix).c_str());
  // Waiting on the process too ends the wait early when the helper exits without signalling. If
  // both are set, the lower index wins and the result is true.
  HANDLE waits[2] = {event, info_.hProcess};
  const DWORD result = WaitForMultipleObjects(2, waits, FALSE, timeoutMs);
  CloseHandle(event);
  return result == WAIT_OBJECT_0;
}

void HelperProcess::Signal(const std::string& suffix) {
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, EventName(info_.dwProcessId, suffix).c_str());
  SetEvent(event);
  CloseHandle(event);
}

int HelperProcess::Wait(DWORD timeoutMs) {
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return static_cast<int>(code);
}

void HelperProcess::Kill() {
  TerminateProcess(info_.hProcess, 99);
  // TerminateProcess only starts the termination; waiting lets the system close the helper's files
  // and drop its locks before the test goes on.
  WaitForSingleObject(info_.hProcess, 5000);
}

}  // namespace dbtest
