/*
 * Turns a password into its stored digest text and compares two such texts.
 */
#include "db/PasswordDigest.h"

#include <windows.h>

#include "db/Md5.h"

namespace db {

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool PasswordDigest(const char* password, size_t length, char out[kPasswordDigestLength + 1]) {
    uint8_t digest[kMd5Size];
    out[0] = '\0';
    // With length 0 the password pointer is not used, so it may be null.
    if (!ComputeMd5(length > 0 ? password : "", length, digest)) return false;
    for (size_t k = 0; k < kMd5Size; ++k) {
        // Bytes go in reverse: a last byte of 0x3A becomes the first two characters, "3a".
        uint8_t b = digest[kMd5Size - 1 - k];
        out[2 * k] = kHexDigits[b >> 4];
        out[2 * k + 1] = kHexDigits[b & 15];
    }
    out[kPasswordDigestLength] = '\0';
    SecureZeroMemory(digest, sizeof digest);
    return true;
}

// Both texts must have 32 readable characters; a NUL does not end the comparison.
bool DigestsMatch(const char* a, const char* b) {
    for (size_t k = 0; k < kPasswordDigestLength; ++k)
        if (LowerAscii(a[k]) != LowerAscii(b[k])) return false;
    return true;
}

}  // namespace db
