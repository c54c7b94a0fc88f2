// The cipher of protected database files: every byte's keystream depends on
// the password and the byte's file offset only, so any range can be ciphered
// on its own. Enciphering and deciphering are the same exclusive or.
//
// This is obfuscation, not strong encryption: the digest is unsalted MD5 and
// the keystream is fixed per password and offset. It is kept because stored
// files rely on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/PasswordDigest.h"
#include "db/Rc4.h"

namespace db {

class BlockCipher {
public:
    BlockCipher() = default;
    BlockCipher(const BlockCipher&) = delete;
    BlockCipher& operator=(const BlockCipher&) = delete;
    ~BlockCipher();

    // Keys the cipher with a password (nullptr or empty = none: ciphers
    // nothing) and the number of leading file bytes that stay plain. Earlier
    // key material is wiped first. Returns false when MD5 is unavailable
    // (the cipher is then unkeyed).
    bool SetPassword(const char* password, size_t length, int32_t plainPrefix);

    // Takes over another cipher's key and plain prefix (this one's is wiped first).
    void CopyKey(const BlockCipher& other);

    // True when a password is set.
    bool IsKeyed() const { return keyed_; }

    // The password's digest text (32 characters), empty when not keyed.
    const char* Digest() const { return digest_; }

    // Enciphers or deciphers length bytes in place that lie at file offset
    // offset (>= 0).
    void Apply(int64_t offset, uint8_t* data, size_t length) const;

    // Overwrites every key byte with zeros; the cipher is unkeyed afterwards.
    void Wipe();

private:
    bool keyed_ = false;
    int32_t plainPrefix_ = 0;
    char digest_[kPasswordDigestLength + 1] = {};
    Rc4State base_ = {};
};

}  // namespace db
