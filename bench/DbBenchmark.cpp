// Times the database commands on ledger-shaped files against two references
// measured in the same run: the locking floor (the very file operations the
// step made, replayed bare) and SQLite doing the same work.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/DbFile.h"
#include "sqlite3.h"

namespace {

constexpr int kDefaultSizes[] = {1000, 10000, 100000};
// The field names are spelled as byte escapes, so the stored names do not depend on how the
// compiler reads the source file. RunSize creates the columns under these names, and the append,
// walk and find steps look them up by the same constants.
const char* const kTime = "\xCA\xD5\xC8\xEB\xCA\xB1\xBC\xE4";      // 收入时间
const char* const kCategory = "\xCA\xD5\xC8\xEB\xB7\xBD\xCA\xBD";  // 收入方式
const char* const kAmount = "\xCA\xD5\xC8\xEB\xBD\xF0\xB6\xEE";    // 收入金额
const char* const kRemark = "\xCA\xD5\xC8\xEB\xB1\xB8\xD7\xA2";    // 收入备注
constexpr double kFirstTime = 46000.0;               // an OleDate in 2025
constexpr double kSecondsPerDay = 86400.0;

// Reads the performance counter as seconds. The starting point is arbitrary, so a single value
// means nothing and just the difference of two calls is used. The frequency is fixed while Windows
// runs, so it is queried once, on the first call.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Measures the whole of work, including any opening and closing of files it does. Preparation that
// must not count belongs outside the callable, as RunSize does when it creates a database first.
double Seconds(const std::function<void()>& work) {
  const double start = Now();
  work();
  return Now() - start;
}

// Ends the process on the first failed step, because the timings after it would compare unequal
// work. std::exit skips RunSize's clean-up, so the bench files of a failed run stay in the temp
// folder.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "benchmark step failed: %s (code %d)\n", what, db::LastDatabaseError());
  std::exit(1);
}

// The entry time of record i: one entry per second.
double EntryTime(int i) { return kFirstTime + i / kSecondsPerDay; }

// The ledger's date-time text: "%d年%d月%d日" then the time of day, shortest form.
std::string DateTimeText(double oleDate) {
  // Adding half a second before truncating rounds to the nearest second. EntryTime divides by
  // 86400, which a double cannot hold exactly, and plain truncation could show a record one second
  // early. This rounding holds for dates that are not negative.
  const long long totalSeconds = static_cast<long long>(oleDate * kSecondsPerDay + 0.5);
  long long days = totalSeconds / 86400 - 25569 + 719468;  // to days since 0000-03-01
  const int secondsOfDay = static_cast<int>(totalSeconds % 86400);
  // The calendar is counted in 400-year eras of 146097 days with years starting on 1 March, so a
  // leap day is the last day of its year. For 46000.0, days is 739899, which gives era 5, dayOfEra
  // 9414, yearOfEra 25, dayOfYear 283 and monthIndex 9, hence day 9, month 12, year 2025.
  const long long era = days / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February belong to the March-based year that began before them, so they add one to
  // reach the calendar year.
  const long long year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2);
  const int hour = secondsOfDay / 3600, minute = secondsOfDay / 60 % 60, second = secondsOfDay % 60;
  char text[96];
  int length = std::snprintf(text, sizeof text, "%lld\xC4\xEA%u\xD4\xC2%u\xC8\xD5", year, month, day);
  // Trailing zero units are dropped. Record 3600 shows the hour alone, record 60 shows hour 0 and
  // minute 1, record 61 shows all three, and record 0 at midnight keeps the bare date. The find
  // steps compare this text for equality, so a change of form here must reach both sides, which it
  // does because both call this function.
  if (second) {
    std::snprintf(text + length, sizeof text - length, "%d\xCA\xB1%d\xB7\xD6%d\xC3\xEB", hour, minute, second);
  } else if (minute) {
    std::snprintf(text + length, sizeof text - length, "%d\xCA\xB1%d\xB7\xD6", hour, minute);
  } else if (hour) {
    std::snprintf(text + length, sizeof text - length, "%d\xCA\xB1", hour);
  }
  return text;
}

// The texts depend on i alone, so the database and SQLite are filled with the same values: two
// categories in turn, and a remark that differs from record to record.
std::string Category(int i) { return i % 2 ? "\xB9\xA4\xD7\xCA\xCA\xD5\xC8\xEB" : "\xC6\xE4\xCB\xFB"; }
std::string Remark(int i) { return "\xCE\xB4\xCC\xEE\xD0\xB4\xB1\xB8\xD7\xA2 " + std::to_string(i); }

// --- the locking floor: the recorded file operations, replayed bare ---------

struct FileOp {
  db::FileOperation operation;
  int64_t offset;
  int64_t length;
};

// Collects the offsets and lengths of the operations on one file while it is alive. The hook is a
// single global slot that holds a pointer to this object, so recorders must not overlap, and the
// object must stay where it was built until its destructor clears the slot.
class OpRecorder {
 public:
  explicit OpRecorder(const std::string& path) : path_(path) {
    db::SetFileFaultHook([this](db::FileOperation operation, const std::string& file, int64_t offset, int64_t length) -> DWORD {
      // Opens are left out because Replay opens its file before its clock starts. The path is
      // compared as an exact string, which is why callers pass the result of FullPathOf and not
      // the path they open with.
      if (operation != db::FileOperation::Open && file == path_) ops_.push_back({operation, offset, length});
      return 0;
    });
  }
  ~OpRecorder() { db::SetFileFaultHook(nullptr); }
  // The reference dies with the recorder, so callers copy the list before leaving the recorder's
  // scope.
  const std::vector<FileOp>& Ops() const { return ops_; }

 private:
  std::string path_;
  std::vector<FileOp> ops_;
};

// Repeats the operations in their recorded order on an existing file and returns the seconds
// taken. Offsets, lengths and order are reproduced but not contents: writes send whatever the
// shared buffer holds. The file is therefore no longer a usable database afterwards, and RunSize
// gives each replay a new one.
double Replay(const std::string& path, const std::vector<FileOp>& ops) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s for the replay\n", path.c_str());
    std::exit(1);
  }
  int64_t largest = 0;
  for (const FileOp& op : ops) largest = std::max(largest, op.length);
  // The extra byte leaves at least one element even when no operation has a length, so data()
  // points at real storage.
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(largest, 1 << 24)) + 1);
  const double start = Now();
  for (const FileOp& op : ops) {
    // The handle is opened without FILE_FLAG_OVERLAPPED, so the calls still block; the structure
    // just carries the position and saves a separate seek that would add to the floor. The 64-bit
    // offset is split in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(op.offset);
    at.OffsetHigh = static_cast<DWORD>(op.offset >> 32);
    DWORD done = 0;
    switch (op.operation) {
      case db::FileOperation::Read: ReadFile(file, buffer.data(), static_cast<DWORD>(op.length), &done, &at); break;
      case db::FileOperation::Write: WriteFile(file, buffer.data(), static_cast<DWORD>(op.length), &done, &at); break;
      case db::FileOperation::Lock:
        // LockFile returns at once instead of waiting when the range is taken, so the replay
        // cannot hang on a lock.
        LockFile(file, static_cast<DWORD>(op.offset), static_cast<DWORD>(op.offset >> 32), static_cast<DWORD>(op.length), 0);
        break;
      case db::FileOperation::Unlock:
        // Windows unlocks just a range that exactly matches a locked one, so the recorded offset
        // and length must be used unaltered.
        UnlockFile(file, static_cast<DWORD>(op.offset), static_cast<DWORD>(op.offset >> 32), static_cast<DWORD>(op.length), 0);
        break;
      case db::FileOperation::Size: {
        LARGE_INTEGER size;
        // The size is discarded; the call is made for its cost.
        GetFileSizeEx(file, &size);
        break;
      }
      case db::FileOperation::SetLength: {
        LARGE_INTEGER position;
        // For this operation the recorded offset is the new end of the file, not a place to read
        // or write.
        position.QuadPart = op.offset;
        SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        break;
      }
      case db::FileOperation::Open: break;
    }
  }
  // The clock stops before CloseHandle, so the floor has neither the open nor the close, while the
  // database steps it is compared with include both.
  const double elapsed = Now() - start;
  CloseHandle(file);
  return elapsed;
}

// FALSE lets the copy replace an existing target, which RunSize relies on when it restores the
// same file before each step.
void CopyTo(const std::string& from, const std::string& to) { CopyFileA(from.c_str(), to.c_str(), FALSE); }

// --- the database steps ------------------------------------------------------

void AppendEntries(const std::string& path, int records) {
  // The calls below name no file: they act on the database opened here until CloseDatabase.
  Check(db::OpenDatabase(path), "open for appending");
  for (int i = 0; i < records; ++i) {
    // The blank record is appended first and its fields are then filled by four separate writes,
    // the five operations named in the row label. The writes carry no record number, so nothing
    // may move the current record between them.
    Check(db::AppendBlankRecord(), "append");
    Check(db::WriteField(kTime, db::FieldValue::DateTime(EntryTime(i))), "write time");
    Check(db::WriteField(kCategory, db::FieldValue::Text(Category(i))), "write category");
    // The amounts run from 0.5 to 999.5 and repeat after 1000 records. They are handed over as
    // Double although RunSize declares the field as Int, while SqlAppend truncates the same number
    // itself.
    Check(db::WriteField(kAmount, db::FieldValue::Double(i % 1000 + 0.5)), "write amount");
    Check(db::WriteField(kRemark, db::FieldValue::Text(Remark(i))), "write remark");
  }
  db::CloseDatabase();
}

// What a list refresh does: every record's four fields as values, then skip.
size_t WalkEntries(const std::string& path) {
  // The summed lengths make use of the values read. SqlWalk sums the same four lengths in the same
  // way, so both walks carry the same formatting cost.
  size_t bytes = 0;
  Check(db::OpenDatabase(path), "open for walking");
  db::GoToFirstRecord();
  // The count is taken once and bounds the loop, so the result of the last skip, which leaves the
  // final record, needs no check.
  const int32_t count = db::GetRecordCount();
  for (int32_t i = 0; i < count; ++i) {
    bytes += DateTimeText(db::ReadField(kTime).AsFloating()).size();
    bytes += db::ReadField(kCategory).AsBytes().size();
    bytes += std::to_string(db::ReadField(kAmount).AsInteger()).size();
    bytes += db::ReadField(kRemark).AsBytes().size();
    db::SkipRecords(1);
  }
  db::CloseDatabase();
  return bytes;
}

// The predicate formats the current record's time and compares texts, so the cost grows with the
// number of records tested. Entries lie one second apart and their texts all differ, so just one
// record can match.
void FindByTimeText(const std::string& path, const std::string& text) {
  Check(db::OpenDatabase(path), "open for finding");
  Check(db::FindRecord([&] { return DateTimeText(db::ReadField(kTime).AsFloating()) == text; }), "find");
  db::CloseDatabase();
}

// Deletes the middle record (reached by one skip) and packs.
void DeleteAndPack(const std::string& path, int records) {
  Check(db::OpenDatabase(path), "open for packing");
  db::GoToFirstRecord();
  // From the first record, a skip of records / 2 lands on zero-based record 500 of 1000, the
  // 501st. SqlDeleteAndPack removes the same one as rowid 501.
  Check(db::SkipRecords(records / 2), "skip to the middle");
  Check(db::DeleteRecords(), "delete");
  Check(db::PackDatabase(), "pack");
  db::CloseDatabase();
}

// --- SQLite doing the same work ---------------------------------------------

void SqlCheck(int code, sqlite3* connection, const char* what) {
  // Three codes count as success because the helper serves different calls: prepare and exec
  // return SQLITE_OK, while a step returns SQLITE_ROW or SQLITE_DONE.
  if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return;
  std::fprintf(stderr, "sqlite failed: %s: %s\n", what, sqlite3_errmsg(connection));
  std::exit(1);
}

// Lets SQL call the formatter that the database steps use, so both searches do the same conversion
// for a tested row.
void TimeTextFunction(sqlite3_context* context, int, sqlite3_value** values) {
  const std::string text = DateTimeText(sqlite3_value_double(values[0]));
  // SQLITE_TRANSIENT makes SQLite copy the bytes before this returns; text is destroyed right
  // after.
  sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Opens the file, creating it if it is absent. The caller owns the connection and must finalize
// its statements before closing it.
sqlite3* OpenSql(const std::string& path) {
  sqlite3* connection = nullptr;
  SqlCheck(sqlite3_open(path.c_str(), &connection), connection, "open");
  // No flushes, like the record file; each statement its own transaction.
  SqlCheck(sqlite3_exec(connection, "PRAGMA synchronous=OFF; PRAGMA journal_mode=TRUNCATE;", nullptr, nullptr, nullptr),
           connection, "pragmas");
  // A function registered this way belongs to one connection and is not stored in the file, so it
  // is registered again at each opening.
  SqlCheck(sqlite3_create_function(connection, "time_text", 1, SQLITE_UTF8, nullptr, TimeTextFunction, nullptr, nullptr),
           connection, "function");
  return connection;
}

// Fills a new table one autocommitted INSERT at a time, with no surrounding transaction. The file
// must not hold the table yet, so RunSize deletes it beforehand. Rowids follow insertion order
// from 1, which makes record i rowid i + 1.
void SqlAppend(const std::string& path, int records) {
  sqlite3* connection = OpenSql(path);
  SqlCheck(sqlite3_exec(connection, "CREATE TABLE ledger(time REAL, category TEXT, amount INTEGER, remark TEXT)", nullptr,
                        nullptr, nullptr),
           connection, "create");
  sqlite3_stmt* insert = nullptr;
  SqlCheck(sqlite3_prepare_v2(connection, "INSERT INTO ledger VALUES(?, ?, ?, ?)", -1, &insert, nullptr), connection, "prepare");
  for (int i = 0; i < records; ++i) {
    const std::string category = Category(i), remark = Remark(i);
    sqlite3_bind_double(insert, 1, EntryTime(i));
    sqlite3_bind_text(insert, 2, category.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, static_cast<int>(i % 1000 + 0.5));
    sqlite3_bind_text(insert, 4, remark.c_str(), -1, SQLITE_TRANSIENT);
    SqlCheck(sqlite3_step(insert), connection, "insert");
    // A statement that has been stepped must be reset before new values can be bound in the next
    // pass.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(connection);
}

// Reads in rowid order, which is the order of insertion and so the order in which WalkEntries
// meets the records.
size_t SqlWalk(const std::string& path) {
  sqlite3* connection = OpenSql(path);
  sqlite3_stmt* select = nullptr;
  SqlCheck(sqlite3_prepare_v2(connection, "SELECT time, category, amount, remark FROM ledger ORDER BY rowid", -1, &select, nullptr),
           connection, "prepare");
  size_t bytes = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    bytes += DateTimeText(sqlite3_column_double(select, 0)).size();
    // strlen is enough because SqlAppend binds non-null text without zero bytes. The pointer is
    // valid until the next step, so the length is taken at once.
    bytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
    bytes += std::to_string(sqlite3_column_int(select, 2)).size();
    bytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(select, 3)));
  }
  sqlite3_finalize(select);
  sqlite3_close(connection);
  return bytes;
}

// The condition is on a computed value and the table has no index, so SQLite calls time_text row
// by row until LIMIT 1 stops it at the first match. For the last record's text that means the
// whole table.
long long SqlFindRow(sqlite3* connection, const std::string& text) {
  sqlite3_stmt* find = nullptr;
  SqlCheck(sqlite3_prepare_v2(connection, "SELECT rowid FROM ledger WHERE time_text(time) = ? LIMIT 1", -1, &find, nullptr),
           connection, "prepare");
  sqlite3_bind_text(find, 1, text.c_str(), -1, SQLITE_TRANSIENT);
  SqlCheck(sqlite3_step(find), connection, "find");
  const long long row = sqlite3_column_int64(find, 0);
  sqlite3_finalize(find);
  return row;
}

void SqlFind(const std::string& path, const std::string& text) {
  sqlite3* connection = OpenSql(path);
  SqlFindRow(connection, text);
  sqlite3_close(connection);
}

// Works on the SQLite file itself, not on a copy, so the steps that need the full table must run
// before it. VACUUM rebuilds the file without the freed space, the counterpart of PackDatabase; it
// cannot run inside a transaction, hence the separate exec.
void SqlDeleteAndPack(const std::string& path, int records) {
  sqlite3* connection = OpenSql(path);
  const std::string remove = "DELETE FROM ledger WHERE rowid = " + std::to_string(records / 2 + 1);
  SqlCheck(sqlite3_exec(connection, remove.c_str(), nullptr, nullptr, nullptr), connection, "delete");
  SqlCheck(sqlite3_exec(connection, "VACUUM", nullptr, nullptr, nullptr), connection, "vacuum");
  sqlite3_close(connection);
}

// --- the table -----------------------------------------------------------------

void PrintRow(const char* step, int records, double ours, double floor, double sql) {
  // The ratios are ours divided by each reference, so 0.500 against a floor of 0.200 prints 2.50.
  // A reference of zero prints 0.00 instead of dividing. The widths must match the header printed
  // in main.
  std::printf("| %-26s | %7d | %9.3f | %9.3f | %6.2f | %9.3f | %6.2f |\n", step, records, ours, floor,
              floor > 0 ? ours / floor : 0.0, sql, sql > 0 ? ours / sql : 0.0);
  std::fflush(stdout);
}

// Runs the four steps for one size and prints a row for each. The file main is filled by the
// append step and stays unchanged afterwards, serving as the source for the later copies, so the
// append must come first.
void RunSize(const std::string& folder, int records) {
  const std::string base = folder + "\\bench" + std::to_string(records);
  const std::string main = base + ".EDB", copy = base + "-rec.EDB", replay = base + "-replay.EDB";
  const std::string sql = base + ".sqlite";
  const std::vector<db::FieldInf> fields = {
      {kTime, static_cast<int32_t>(db::FieldType::DateTime), 0},
      {kCategory, static_cast<int32_t>(db::FieldType::Text), 50},
      {kAmount, static_cast<int32_t>(db::FieldType::Int), 0},
      {kRemark, static_cast<int32_t>(db::FieldType::Text), 200},
  };
  DeleteFileA(sql.c_str());
  // The last record's text makes the find steps scan the furthest. With 1000 records it is 999
  // seconds after midnight, that is 0 hours, 16 minutes and 39 seconds.
  const std::string lastText = DateTimeText(EntryTime(records - 1));

  // Append: timed on one file, recorded on another, replayed on a third.
  Check(db::CreateDatabase(main, fields), "create");
  const double append = Seconds([&] { AppendEntries(main, records); });
  Check(db::CreateDatabase(copy, fields), "create copy");
  std::vector<FileOp> ops;
  {
    // The block ends the recorder before the replay and the SQLite run, so the hook is active for
    // the recorded pass alone. Recording on a second file keeps its cost out of the time already
    // measured on main.
    OpRecorder recorder(db::FullPathOf(copy));
    AppendEntries(copy, records);
    ops = recorder.Ops();
  }
  Check(db::CreateDatabase(replay, fields), "create replay");
  const double appendFloor = Replay(replay, ops);
  const double appendSql = Seconds([&] { SqlAppend(sql, records); });
  PrintRow("append (1 + 4 writes)", records, append, appendFloor, appendSql);

  // Runs one step twice, first timed without the hook and then recorded on a separate copy, and
  // replays the recording. With changes set, the timed run also gets a copy, so that main keeps
  // its full set of records.
  const auto measure = [&](const char* step, const std::function<void(const std::string&)>& ours,
                           const std::function<void()>& sqlWork, bool changes) {
    if (changes) CopyTo(main, copy);
    const std::string& target = changes ? copy : main;
    const double time = Seconds([&] { ours(target); });
    // The previous replay may have overwritten this file with meaningless bytes, so it is restored
    // from main to have the size and layout the recorded offsets expect.
    CopyTo(main, replay);
    std::vector<FileOp> recorded;
    {
      const std::string recordedPath = base + "-rec2.EDB";
      CopyTo(main, recordedPath);
      OpRecorder recorder(db::FullPathOf(recordedPath));
      ours(recordedPath);
      recorded = recorder.Ops();
      DeleteFileA(recordedPath.c_str());
    }
    const double floor = Replay(replay, recorded);
    const double sqlTime = Seconds(sqlWork);
    PrintRow(step, records, time, floor, sqlTime);
  };
  measure("walk, read 4 fields", [&](const std::string& p) { WalkEntries(p); }, [&] { SqlWalk(sql); }, false);
  measure("find by time text (last)", [&](const std::string& p) { FindByTimeText(p, lastText); },
          [&] { SqlFind(sql, lastText); }, false);
  // This step must stay last, because its SQLite half removes a row from the one file the earlier
  // steps read.
  measure("delete middle + pack", [&](const std::string& p) { DeleteAndPack(p, records); },
          [&] { SqlDeleteAndPack(sql, records); }, true);
  for (const std::string& file : {main, copy, replay, sql}) DeleteFileA(file.c_str());
}

}  // namespace

// Arguments are record counts, so passing 5000 20000 runs two sizes in that order; without
// arguments the default sizes are used.
int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes.assign(std::begin(kDefaultSizes), std::end(kDefaultSizes));
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps two runs at the same time in separate folders. GetTempPathA returns a
  // path ending in a backslash, so the name is appended directly.
  const std::string folder = std::string(temp) + "quenlark_bench_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  std::printf("seconds; floor = the same file operations replayed bare; SQLite %s (synchronous=OFF, autocommit)\n",
              sqlite3_libversion());
  std::printf("| %-26s | %7s | %9s | %9s | %6s | %9s | %6s |\n", "step", "records", "ours", "floor", "x floor", "sqlite",
              "x sqlite");
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", "----------------------------", "---------", "-----------", "-----------",
              "--------", "-----------", "--------");
  for (int records : sizes) RunSize(folder, records);
  // Windows removes a directory this way just when it is empty, so this depends on RunSize having
  // deleted its files.
  RemoveDirectoryA(folder.c_str());
  return 0;
}
