// The open index files of a database, kept up to date by the record commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/Companions.h"
#include "db/IndexFile.h"

namespace db {

// Opens every named index (full names) against the database being opened.
// Codes of OpenIndexFile.
int32_t OpenIndexSet(const std::vector<std::string>& names, const CompanionOpenRequest& request, RecordDatabase& database,
                     std::unique_ptr<IndexSet>& indexes);

// The raw key of a record for an index: the stored bytes of its fields in
// part order. False when a part lies outside the record.
bool BuildRawKey(const IndexDescriptor& index, const std::vector<FieldDescriptor>& fields, const uint8_t* record,
                 int32_t recordSize, uint8_t* key);

// Empties an index and inserts every record of the database, deleted ones
// included. Holds the database's exclusive lock throughout and releases it
// on every path. Codes: -27, -28, -52, -65, -62, -45, the insertions',
// the file layer's, -41.
int32_t RebuildIndex(RecordDatabase& database, const std::vector<FieldDescriptor>& fields, OpenIndex& index);

}  // namespace db
