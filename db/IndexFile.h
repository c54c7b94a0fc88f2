// Index files: the 224-byte header on page 0 and the opening checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/EncryptedFile.h"
#include "db/IndexDescriptor.h"
#include "db/RecordFormat.h"

namespace db {

constexpr int32_t kIndexHeaderSize = 224;
constexpr int32_t kMinIndexPageSize = 512;
constexpr int32_t kMaxIndexKeyLength = 80;
constexpr int32_t kIndexPartNameBytes = 17;
constexpr int32_t kMaxIndexFiles = 10;
constexpr char kIndexMagic[4] = {'W', 'E', 'N', 'X'};

// Header field offsets.
constexpr int32_t kIxVersion = 4;
constexpr int32_t kIxCollation = 16;
constexpr int32_t kIxKeyFlags = 20;
constexpr int32_t kIxPageCount = 24;
constexpr int32_t kIxFreeCount = 28;
constexpr int32_t kIxFreeHead = 32;
constexpr int32_t kIxRoot = 36;
constexpr int32_t kIxPageSize = 40;
constexpr int32_t kIxKeyLength = 44;
constexpr int32_t kIxPartCount = 48;
constexpr int32_t kIxPartNames = 52;
constexpr int32_t kIxPartTypes = 188;

int32_t GetHeaderInt(const uint8_t* header, int32_t offset);
void SetHeaderInt(uint8_t* header, int32_t offset, int32_t value);

// Checks a header image against the database, in the order of opening:
// magic, counts and sizes [-31], file length div page size below the page
// count [-49], version [-32], then each part: type 10 to 12, empty name or
// a name used twice [-31], no such field [-43], another type [-54],
// another size [-53]; the sum of the part sizes [-31]. Part counts above
// eight, page sizes whose entry counts would not fit 16 bits, unknown
// collations and Chinese collations without sort tables are refused [-31].
// Fills index on success.
int32_t CheckIndexHeader(const uint8_t* header, int64_t fileLength, int32_t mainVersion,
                         const std::vector<FieldDescriptor>& fields, IndexDescriptor& index);

// An open index file of a database.
struct OpenIndex {
    std::unique_ptr<EncryptedFile> file;
    IndexDescriptor descriptor;
    std::string fullPath;
    std::string title;  // full path without directory and extension
};

// Opens and checks one index file named by the opener: the default
// extension "ENX", a name without a backslash taken from the main file's
// directory; opened plain with the database's access and sharing [-30],
// locked as a whole while checked [its code]; a path already among
// openPaths [-33]; CheckIndexHeader's codes.
int32_t OpenIndexFile(const std::string& name, const std::string& mainFullPath, FileAccess access, ShareMode share,
                      int32_t mainVersion, const std::vector<FieldDescriptor>& fields,
                      const std::vector<std::string>& openPaths, OpenIndex& out);

}  // namespace db
