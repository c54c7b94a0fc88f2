// The reader's acceptance checks of a main file, in their order, with the
// corrections an opener for writing makes (record count, file length).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/EncryptedFile.h"
#include "db/RecordFormat.h"

namespace db {

struct MainFileLayout {
  DatabaseHeader header = {};
  std::vector<FieldDescriptor> descriptors;
  int64_t dataStart = 0;
  bool needsAuxiliary = false;  // a ByteSet or Memo field exists
};

// Reads and checks the open main file. Codes: -22 (not a database file),
// -78 (password), -23 (version), -48 (read-only and short), -45, or the file
// layer's code of a failed correction. Every check runs before anything is
// written, so a refused file is left unchanged.
int32_t ReadMainFile(EncryptedFile& file, bool readOnly, const std::string& password, bool prompt, MainFileLayout& layout);

}  // namespace db
