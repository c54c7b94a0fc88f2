// The digest of a database password as stored in a protected file's header.
#pragma once

#include <cstddef>

namespace db {

constexpr size_t kPasswordDigestLength = 32;

// Writes the 32 lower-case hexadecimal characters of the password's MD5
// digest, digest bytes taken last to first, and a NUL into out (33 bytes).
// Returns false when MD5 is unavailable (out then holds an empty text).
bool PasswordDigest(const char* password, size_t length, char out[kPasswordDigestLength + 1]);

// True when two digest texts of 32 characters are equal ignoring ASCII case.
bool DigestsMatch(const char* a, const char* b);

}  // namespace db
