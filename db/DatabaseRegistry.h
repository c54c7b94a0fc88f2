// The process-wide list of open databases and which one is current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/RecordDatabase.h"

namespace db {

class DatabaseRegistry {
 public:
  static DatabaseRegistry& Instance();

  // Opens and appends a database and makes it current. Returns a code
  // (-38 when its full path is open already); on failure nothing changes.
  int32_t Open(const OpenRequest& request);

  // The current database, or nullptr.
  RecordDatabase* Current();

  // Closes the current database; there is none current afterwards.
  void CloseCurrent();

  // Closes the newest database whose alias, title or full path (searched
  // in this order) equals name; nothing when none does.
  void CloseNamed(const std::string& name);

  // Closes every open database (as at program end).
  void CloseAll();

  size_t Count() const { return databases_.size(); }

  ~DatabaseRegistry();

 private:
  DatabaseRegistry() = default;
  void CloseAt(size_t position);

  std::vector<std::unique_ptr<RecordDatabase>> databases_;  // oldest first
  int32_t current_ = -1;                                     // -1: none
};

}  // namespace db
