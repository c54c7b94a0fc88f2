// The twelve database commands, the record-file database's public face.
// They act on the process's current database, never throw and never return
// a handle; each clears and then sets the calling thread's LastDatabaseError,
// and a logical result is true exactly when that code is 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/DatabaseError.h"
#include "db/FieldValue.h"
#include "db/RecordFormat.h"

namespace db {

// One field of a table to create.
struct FieldInf {
  std::string name;  // GBK, at most 16 bytes; an empty name ends the list
  int32_t type = 0;  // FieldType code
  int32_t width = 0; // text fields only, 1 to 1024
};

// Optional arguments of OpenDatabase; the defaults are the absent ones.
struct OpenOptions {
  std::string alias;                     // empty: none
  bool readOnly = false;
  int32_t shareMode = 1;                 // counted from 1: 1 DenyNone, 2 DenyRead, 3 DenyWrite, else DenyReadWrite
  std::string password;                  // empty: none; "?" asks the user
  std::vector<std::string> indexNames;   // empty names are skipped; at most ten
};

// A field argument: a name (matched ASCII-case-insensitively) or a number from 1.
class FieldRef {
 public:
  FieldRef(const char* name) : name_(name ? name : ""), byName_(true) {}
  FieldRef(std::string name) : name_(std::move(name)), byName_(true) {}
  FieldRef(int32_t number) : number_(number) {}
  bool ByName() const { return byName_; }
  const std::string& Name() const { return name_; }
  int32_t Number() const { return number_; }

 private:
  std::string name_;
  int32_t number_ = 0;
  bool byName_ = false;
};

// A condition evaluated once per candidate record; ReadField inside it
// reads the candidate.
using Condition = std::function<bool()>;

// Creates (or replaces) an empty database file, and its block file when a
// field is a Memo or ByteSet. Codes: -3, -16 to -20, the file layer's, -2, -50.
bool CreateDatabase(const std::string& path, const std::vector<FieldInf>& fields);

// Opens a database file and makes it the current database.
// Codes: -3, -24, -38, file-layer codes, -21, -22, -23, -48, -78, -35 to -37, -30 to -34.
bool OpenDatabase(const std::string& path, const OpenOptions& options = {});

// Closes the current database (it leaves none current).
void CloseDatabase();

// Closes the newest database whose alias, else title, else full path equals
// name (ASCII-case-insensitive); nothing when none matches.
void CloseDatabase(const std::string& name);

// Current record = 0. Code -67 without a current database.
void GoToFirstRecord();

// The record count (deleted records included); 0 on failure.
int32_t GetRecordCount();

// Moves the current record by count. Codes: -67, -25, -26, lock codes, -65.
bool SkipRecords(int32_t count = 1);

// The current record's field as its value kind; the zero value on failure.
// A missing current database or field is a fatal runtime error.
FieldValue ReadField(const FieldRef& field);

// Writes the current record's field. Codes: -66, -61, -72, -60, lock codes, -47.
bool WriteField(const FieldRef& field, const FieldValue& value);

// Appends a blank record and makes it current. Codes: -67, -27, lock codes, -65, -10, -63.
bool AppendBlankRecord();

// Moves to the first record at or after the current one for which the
// condition holds; false with code 0 when none does.
bool FindRecord(const Condition& condition);

// Marks the current record deleted, or with a condition every record for
// which it holds.
bool DeleteRecords();
bool DeleteRecords(const Condition& condition);

// Removes the deleted records from the file; the current record becomes 0.
bool PackDatabase();

}  // namespace db
