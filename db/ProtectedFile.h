// Password-protected database files: the cipher on a file, and the
// password check when a protected main file is opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/BlockCipher.h"
#include "db/EncryptedFile.h"
#include "db/RecordFormat.h"

namespace db {

// The password cipher as the file layer applies it.
class PasswordCipher : public FileCipher {
public:
    // Keys with a password (length >= 1). False when MD5 is unavailable.
    bool SetPassword(const char* password, size_t length, int32_t plainPrefix) {
        return cipher_.SetPassword(password, length, plainPrefix) && cipher_.IsKeyed();
    }
    void CopyKey(const PasswordCipher& other) { cipher_.CopyKey(other.cipher_); }
    const char* Digest() const { return cipher_.Digest(); }

    void Encipher(int64_t offset, uint8_t* bytes, uint32_t length) override { cipher_.Apply(offset, bytes, length); }
    void Decipher(int64_t offset, uint8_t* bytes, uint32_t length) override { cipher_.Apply(offset, bytes, length); }

private:
    BlockCipher cipher_;  // wiped when the cipher goes away
};

// Re-keys file with a password: an empty one removes the cipher. The old
// cipher and its key are destroyed (and wiped). False when the platform
// cannot compute the digest (the file then has no cipher).
bool SetFilePassword(EncryptedFile& file, const char* password, size_t length, int32_t plainPrefix);

// Checks the password of a protected main file whose header was read plain
// and leaves file keyed and header deciphered on success. With a non-empty
// password, one attempt; with prompt, up to three answers of the password
// prompt; otherwise none. Every failure, a cancelled prompt included, is
// -78 and leaves the file without cipher.
int32_t OpenProtectedMainFile(EncryptedFile& file, const std::string& password, bool prompt, DatabaseHeader& header);

}  // namespace db
