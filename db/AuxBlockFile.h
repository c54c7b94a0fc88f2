// The auxiliary block file: values of ByteSet and Memo fields as doubly
// linked chains of 512-byte blocks, a free list, and free blocks at the end
// of the file given back to the file system.
#pragma once

#include <cstdint>
#include <string>

#include "db/EncryptedFile.h"

namespace db {

constexpr int32_t kAuxBlockDataSize = 500;
constexpr int32_t kAuxLinkBytes = 12;

// Checks an open block file while holding it locked as a whole: the header
// (magic, block count >= 1, 0 <= free count < block count, 0 <= free head <
// block count) [-35], the version against the main file's [-36]. A file
// with fewer whole blocks than its block count is refused for a read-only
// opener [-37]; for any other opener the block count is lowered and written
// back. Lock failures give their code.
int32_t CheckAuxBlockFile(EncryptedFile& file, int32_t mainVersion, bool readOnly);

// Bound to the open block file of a database (nullptr = the database has
// none). Codes of every call: -59 for a missing file, a short read, a damaged
// chain or list (a block outside the file, a used count above 500 or 0 in a
// value, a cycle), and failures that are not the file layer's; the file
// layer's code otherwise.
class AuxBlockFile {
public:
    explicit AuxBlockFile(EncryptedFile* file) : file_(file) {}

    // Reads the value whose chain starts at first (0 = empty) into value.
    // On failure value is empty.
    int32_t ReadChain(int32_t first, std::string& value);

    // Writes length bytes (bytes nullptr = zeros) as a chain, reusing the
    // chain that starts at oldFirst (0 = none) and freeing what is left of
    // it; *newFirst receives the new first block (0 for an empty value).
    // Locks, the header and every block needed are taken before anything is
    // written, so a lock conflict or damage found leaves the old value as it
    // was; a write failure while the old chain is being rewritten leaves it
    // unreadable (-59 on the next read), never a mix of old and new bytes.
    int32_t WriteChain(const void* bytes, int32_t length, int32_t oldFirst, int32_t* newFirst);

    // Frees the chain that starts at first; 0 does nothing.
    int32_t FreeChain(int32_t first);

private:
    EncryptedFile* file_;
};

}  // namespace db
