/*
 * Keeps the open databases in the order of opening, with an index to the current one. Open
 * compares full paths to refuse a second opening, and appends only after RecordDatabase::Open has
 * succeeded, so a failure changes neither list nor index. The closing methods all end in CloseAt,
 * which erases the entry and corrects current_. A pointer from Current is valid until that
 * database is closed.
 */
#include "db/DatabaseRegistry.h"

#include "db/DatabaseError.h"
#include "db/Gbk.h"

namespace db {

DatabaseRegistry& DatabaseRegistry::Instance() {
  static DatabaseRegistry registry;
  return registry;
}

DatabaseRegistry::~DatabaseRegistry() { CloseAll(); }

void DatabaseRegistry::CloseAll() {
  while (!databases_.empty()) CloseAt(databases_.size() - 1);
}

int32_t DatabaseRegistry::Open(const OpenRequest& request) {
  if (request.path.empty()) return kErrFileNotFound;
  std::string path = request.path;
  AppendDefaultExtension(path, kMainExtension);
  const std::string fullPath = FullPathOf(path);
  for (const auto& open : databases_) {
    if (EqualsIgnoreCase(open->FullPath(), fullPath)) return kErrAlreadyOpen;
  }
  auto database = std::make_unique<RecordDatabase>();
  if (int32_t code = database->Open(request)) return code;
  databases_.push_back(std::move(database));
  current_ = static_cast<int32_t>(databases_.size()) - 1;
  return kOk;
}

RecordDatabase* DatabaseRegistry::Current() {
  return current_ >= 0 && current_ < static_cast<int32_t>(databases_.size()) ? databases_[current_].get() : nullptr;
}

void DatabaseRegistry::CloseCurrent() {
  if (Current()) CloseAt(static_cast<size_t>(current_));
}

void DatabaseRegistry::CloseNamed(const std::string& name) {
  using Key = const std::string& (RecordDatabase::*)() const;
  // The key is the outer loop, so an alias match on an old database wins over a title match on a
  // newer one. Empty values are passed over.
  for (Key key : {static_cast<Key>(&RecordDatabase::Alias), static_cast<Key>(&RecordDatabase::Title),
                  static_cast<Key>(&RecordDatabase::FullPath)}) {
    for (size_t i = databases_.size(); i-- > 0;) {
      const std::string& value = (databases_[i].get()->*key)();
      if (!value.empty() && EqualsIgnoreCase(value, name)) {
        CloseAt(i);
        return;
      }
    }
  }
}

void DatabaseRegistry::CloseAt(size_t position) {
  databases_[position]->Close();
  databases_.erase(databases_.begin() + static_cast<std::ptrdiff_t>(position));
  const int32_t closed = static_cast<int32_t>(position);
  // Erasing moves later entries down by one. With current_ at 2, closing position 0 makes it 1,
  // closing 2 makes it -1, and closing 3 leaves it.
  if (closed == current_) {
    current_ = -1;
  } else if (closed < current_) {
    --current_;
  }
}

}  // namespace db
