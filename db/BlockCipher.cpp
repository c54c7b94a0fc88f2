/*
 * Enciphers and deciphers byte ranges of a file in 4096-byte blocks with RC4. SetPassword or
 * CopyKey must supply the key state first; without it Apply leaves the data as it is. For each
 * block, Apply takes a 4-byte seed from the password's own keystream, joins it with the password
 * digest and the block number into a block key, and runs a fresh RC4 stream from that key.
 */
#include "db/BlockCipher.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace db {

namespace {
constexpr int64_t kBlockSize = 4096;
constexpr size_t kSeedSize = 4;
constexpr size_t kBlockKeySize = kSeedSize + kPasswordDigestLength + 4;
constexpr size_t kBlockKeyDiscard = 36;

void PutInt32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
}  // namespace

BlockCipher::~BlockCipher() { Wipe(); }

void BlockCipher::Wipe() {
    SecureZeroMemory(digest_, sizeof digest_);
    Rc4Wipe(base_);
    keyed_ = false;
    plainPrefix_ = 0;
}

bool BlockCipher::SetPassword(const char* password, size_t length, int32_t plainPrefix) {
    // Wipe also resets plainPrefix_, so the prefix has to be stored after it.
    Wipe();
    plainPrefix_ = plainPrefix;
    if (password == nullptr || length == 0) return true;
    if (!PasswordDigest(password, length, digest_)) {
        Wipe();
        return false;
    }
    Rc4Schedule(base_, reinterpret_cast<const uint8_t*>(password), length);
    keyed_ = true;
    return true;
}

void BlockCipher::CopyKey(const BlockCipher& other) {
    Wipe();
    keyed_ = other.keyed_;
    plainPrefix_ = other.plainPrefix_;
    std::memcpy(digest_, other.digest_, sizeof digest_);
    base_ = other.base_;
}

void BlockCipher::Apply(int64_t offset, uint8_t* data, size_t length) const {
    if (!keyed_) return;
    if (offset < plainPrefix_) {
        // With a prefix of 112, offset 100 and length 50, plain is 12: ciphering starts at offset
        // 112 with 38 bytes left.
        size_t plain = static_cast<size_t>(std::min<int64_t>(plainPrefix_ - offset, static_cast<int64_t>(length)));
        data += plain;
        length -= plain;
        offset += static_cast<int64_t>(plain);
    }
    if (length == 0) return;

    int64_t block = offset / kBlockSize;
    size_t inBlock = static_cast<size_t>(offset % kBlockSize);

    // Seeds: the keystream of the base state, 4 bytes per block from block 0.
    Rc4State seeds = base_;
    // Offset 10000 lies in block 2 at byte 1808, so 8 seed bytes are skipped here; each later
    // block takes the next 4.
    Rc4Skip(seeds, kSeedSize * static_cast<size_t>(block));

    while (length > 0) {
        uint8_t key[kBlockKeySize];
        for (size_t k = 0; k < kSeedSize; ++k) key[k] = Rc4NextByte(seeds);
        uint32_t seed = static_cast<uint32_t>(key[0]) | static_cast<uint32_t>(key[1]) << 8 |
                        static_cast<uint32_t>(key[2]) << 16 | static_cast<uint32_t>(key[3]) << 24;
        std::memcpy(key + kSeedSize, digest_, kPasswordDigestLength);
        PutInt32(key + kSeedSize + kPasswordDigestLength, static_cast<uint32_t>(block) ^ seed);

        Rc4State stream;
        Rc4Schedule(stream, key, kBlockKeySize);
        // The first 36 bytes of a block's stream are never used; inBlock then moves on to the
        // range's first byte.
        Rc4Skip(stream, kBlockKeyDiscard + inBlock);
        size_t piece = std::min(length, static_cast<size_t>(kBlockSize) - inBlock);
        Rc4Xor(stream, data, piece);
        SecureZeroMemory(key, sizeof key);
        Rc4Wipe(stream);

        data += piece;
        length -= piece;
        ++block;
        // Only the first block of a range can start part-way.
        inBlock = 0;
    }
    Rc4Wipe(seeds);
}

}  // namespace db
