// The twelve commands: argument decoding, the clear-then-set protocol of
// LastDatabaseError, and the fatal runtime errors of misuse.
#include "db/Database.h"
#include "db/DatabaseRegistry.h"
#include "db/FieldCodec.h"
#include "runtime/FatalError.h"

namespace db {

namespace {

constexpr const char* kNoCurrentDatabaseText = "未指定当前数据库或者指定数据库未打开";
constexpr const char* kNoSuchFieldText = "指定字段不存在";
constexpr const char* kConditionNotLogicalText = "用作进行条件判断的子语句参数只能接受逻辑型数据";

// Share mode counted from 1; any other value denies reading and writing.
ShareMode ShareModeFromArgument(int32_t value) {
  // The default of 1 in OpenOptions shares fully; 0, 4 and negative values all take the default
  // branch, the strictest mode.
  switch (value) {
    case 1: return ShareMode::DenyNone;
    case 2: return ShareMode::DenyRead;
    case 3: return ShareMode::DenyWrite;
    default: return ShareMode::DenyReadWrite;
  }
}

// Stores the outcome and gives the logical result.
bool Finish(int32_t code) {
  SetLastDatabaseError(code);
  return code == kOk;
}

// May be null. Each command fetches the pointer anew, so none is kept across a close between two
// commands.
RecordDatabase* Current() { return DatabaseRegistry::Instance().Current(); }

// The 0-based field of the argument, or -1.
int32_t FieldOf(const RecordDatabase& database, const FieldRef& field) {
  if (field.ByName()) return database.FieldNumber(field.Name());
  const int32_t number = field.Number();
  // With 5 fields, numbers 1 to 5 become 0 to 4, while 0 and 6 become -1, which the callers test
  // for as a negative number.
  return number >= 1 && number <= database.FieldCount() ? number - 1 : -1;
}

// A condition that cannot yield a logical value ends the program.
const Condition& CheckedCondition(const Condition& condition) {
  // An empty std::function would throw when called, so it is stopped here, before the database
  // tries it on a record.
  if (!condition) runtime::FatalRuntimeError(kErrExpressionType, kConditionNotLogicalText);
  return condition;
}

}  // namespace

// Copies the options into a request, translating only the share mode, and leaves the rest to the
// registry, whose code becomes the result.
bool OpenDatabase(const std::string& path, const OpenOptions& options) {
  SetLastDatabaseError(kOk);
  OpenRequest request;
  request.path = path;
  request.alias = options.alias;
  request.readOnly = options.readOnly;
  request.share = ShareModeFromArgument(options.shareMode);
  request.password = options.password;
  request.indexNames = options.indexNames;
  return Finish(DatabaseRegistry::Instance().Open(request));
}

void CloseDatabase() {
  SetLastDatabaseError(kOk);
  // No result is taken from the registry here, so this command itself stores nothing but kOk.
  DatabaseRegistry::Instance().CloseCurrent();
}

void CloseDatabase(const std::string& name) {
  SetLastDatabaseError(kOk);
  DatabaseRegistry::Instance().CloseNamed(name);
}

void GoToFirstRecord() {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  if (!database) {
    SetLastDatabaseError(kErrNoCurrentDatabase);
    return;
  }
  // The record count is not consulted, so an empty database is also placed at 0 and this command
  // stores no error for it.
  database->SetCurrentRecord(0);
}

int32_t GetRecordCount() {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  if (!database) {
    SetLastDatabaseError(kErrNoCurrentDatabase);
    return 0;
  }
  int32_t count = 0;
  int32_t nextId = 1;
  // The call delivers the next record id along with the count; only the count is used here.
  const int32_t code = database->ReadRecordCount(&count, &nextId);
  SetLastDatabaseError(code);
  // A result of 0 can mean an empty database or a failure, so a caller has to look at
  // LastDatabaseError to tell them apart.
  return code == kOk ? count : 0;
}

bool SkipRecords(int32_t count) {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  return Finish(database ? database->Skip(count) : kErrNoCurrentDatabase);
}

FieldValue ReadField(const FieldRef& field) {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  if (!database) runtime::FatalRuntimeError(kErrNoCurrentDatabase, kNoCurrentDatabaseText);
  const int32_t number = FieldOf(*database, field);
  if (number < 0) runtime::FatalRuntimeError(kErrNoSuchField, kNoSuchFieldText);
  const FieldDescriptor& descriptor = database->Descriptor(number);
  std::string stored;
  const int32_t code = database->ReadFieldBytes(number, stored);
  SetLastDatabaseError(code);
  // The zero value follows the field's type, so the caller gets the expected kind even after a
  // failed read.
  return code == kOk ? DecodeField(descriptor, stored) : ZeroValueOf(descriptor.type);
}

bool WriteField(const FieldRef& field, const FieldValue& value) {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  // This command reports -66 here, while the other commands that report a missing current database
  // use -67 for it; code that tests for that case must know both.
  if (!database) return Finish(kErrDatabaseNotOpen);
  const int32_t number = FieldOf(*database, field);
  if (number < 0) return Finish(kErrNoSuchField);
  std::string stored;
  // Encoding comes first, so a value the field cannot take is refused before WriteFieldBytes is
  // called. Success is 0, so any other code takes this exit.
  if (int32_t code = EncodeField(database->Descriptor(number), value, stored)) return Finish(code);
  return Finish(database->WriteFieldBytes(number, stored));
}

bool AppendBlankRecord() {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  return Finish(database ? database->AppendBlank() : kErrNoCurrentDatabase);
}

bool FindRecord(const Condition& condition) {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  if (!database) return Finish(kErrNoCurrentDatabase);
  bool found = false;
  const int32_t code = database->Find(CheckedCondition(condition), &found);
  // The condition may run ReadField, which stores codes of its own, so the outcome of the search
  // is stored after Find has returned.
  SetLastDatabaseError(code);
  return code == kOk && found;
}

bool DeleteRecords() {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  return Finish(database ? database->DeleteCurrent() : kErrNoCurrentDatabase);
}

bool DeleteRecords(const Condition& condition) {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  // The condition is checked only when a database is current: without one, an empty condition
  // gives -67 instead of ending the program.
  return Finish(database ? database->DeleteWhere(CheckedCondition(condition)) : kErrNoCurrentDatabase);
}

bool PackDatabase() {
  SetLastDatabaseError(kOk);
  RecordDatabase* database = Current();
  return Finish(database ? database->Pack() : kErrNoCurrentDatabase);
}

}  // namespace db
