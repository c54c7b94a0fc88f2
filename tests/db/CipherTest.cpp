// MD5, RC4, the password digest and the offset-keyed block cipher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/BlockCipher.h"
#include "db/Md5.h"
#include "db/PasswordDigest.h"
#include "db/Rc4.h"

namespace {

std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t k = 0; k < n; ++k) {
        s += digits[p[k] >> 4];
        s += digits[p[k] & 15];
    }
    return s;
}

// The last text has 80 bytes, more than one 64-byte MD5 block, so the digest has to carry over
// into a second.
TEST(Md5, PublishedVectors) {
    struct Case { const char* text; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        uint8_t digest[db::kMd5Size];
        ASSERT_TRUE(db::ComputeMd5(c.text, std::strlen(c.text), digest));
        EXPECT_EQ(Hex(digest, sizeof digest), c.digest) << c.text;
    }
}

TEST(Rc4, PublishedVectors) {
    struct Case { const char* key; const char* plain; const char* cipher; };
    const Case cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        db::Rc4State state;
        db::Rc4Schedule(state, reinterpret_cast<const uint8_t*>(c.key), std::strlen(c.key));
        std::vector<uint8_t> data(c.plain, c.plain + std::strlen(c.plain));
        db::Rc4Xor(state, data.data(), data.size());
        EXPECT_EQ(Hex(data.data(), data.size()), c.cipher) << c.key;
    }
}

TEST(Rc4, KeystreamAtOffsetsAndCopiedState) {
    // 40-bit key 0x0102030405, keystream bytes 0 to 15 and 16 to 31.
    const uint8_t key[] = {1, 2, 3, 4, 5};
    db::Rc4State base;
    db::Rc4Schedule(base, key, sizeof key);
    // Drawing keystream moves the state on, so a copy is used and base stays at byte 0 for the
    // second half.
    db::Rc4State copy = base;
    // XOR with zeros leaves the keystream itself in the buffer.
    uint8_t stream[16] = {};
    db::Rc4Xor(copy, stream, sizeof stream);
    EXPECT_EQ(Hex(stream, 16), "b2396305f03dc027ccc3524a0a1118a8");
    copy = base;
    // Skipping 16 bytes must land exactly where producing 16 bytes would, so the next ones are
    // bytes 16 to 31.
    db::Rc4Skip(copy, 16);
    std::memset(stream, 0, sizeof stream);
    db::Rc4Xor(copy, stream, sizeof stream);
    EXPECT_EQ(Hex(stream, 16), "6982944f18fc82d589c403a47a0d0919");
    db::Rc4Wipe(copy);
    // Covers the whole structure, so every member has to be zero, not just the permutation.
    const uint8_t zeros[sizeof copy] = {};
    EXPECT_EQ(std::memcmp(&copy, zeros, sizeof copy), 0);
}

// The order of the bytes is reversed, not that of the digits: the MD5 of "abc" ends in e1 7f 72,
// so the digest starts 72 7f e1. The buffer needs one more char for the closing zero.
TEST(PasswordDigest, IsTheReversedMd5InHex) {
    struct Case { const char* password; const char* digest; };
    const Case cases[] = {
        {"", "7e42f8ec980980e904b2008fd98c1dd4"},
        {"abc", "7269577a5a1776cfb121f55e3dc4078e"},
    };
    for (const Case& c : cases) {
        char digest[db::kPasswordDigestLength + 1];
        ASSERT_TRUE(db::PasswordDigest(c.password, std::strlen(c.password), digest));
        EXPECT_STREQ(digest, c.digest);
    }
    // The case of the hex digits is ignored, but one differing digit is a mismatch.
    EXPECT_TRUE(db::DigestsMatch("727FE1287D3F96D6B04FD23C98500190", "7269577a5a1776cfb121f55e3dc4078e"));
    EXPECT_FALSE(db::DigestsMatch("727fe1287d3f96d6b04fd23c98500191", "7269577a5a1776cfb121f55e3dc4078e"));
}

// One byte at a time, straight from the description of the keystream.
uint8_t ReferenceKeystreamByte(const std::string& password, const char* digest, int64_t offset) {
    // The file is keyed in blocks of 4096 bytes: offset 4097 is byte 1 of block 1.
    int64_t block = offset / 4096;
    db::Rc4State seeds;
    db::Rc4Schedule(seeds, reinterpret_cast<const uint8_t*>(password.data()), password.size());
    // A stream keyed with the password supplies 4 seed bytes per block, so block 1 uses its bytes
    // 4 to 7.
    db::Rc4Skip(seeds, static_cast<size_t>(4 * block));
    uint8_t key[40];
    for (int k = 0; k < 4; ++k) key[k] = db::Rc4NextByte(seeds);
    std::memcpy(key + 4, digest, 32);
    uint32_t seed;
    std::memcpy(&seed, key, 4);
    // The 40-byte key is the seed, the 32 digest characters, and the block number XOR the seed.
    // For block 0 the last four bytes therefore equal the first four.
    uint32_t mixed = static_cast<uint32_t>(block) ^ seed;
    std::memcpy(key + 36, &mixed, 4);
    db::Rc4State stream;
    db::Rc4Schedule(stream, key, sizeof key);
    // The first 36 bytes of the block's stream are thrown away, so offset 4097 uses byte 37,
    // counted from 0.
    db::Rc4Skip(stream, static_cast<size_t>(36 + offset % 4096));
    return db::Rc4NextByte(stream);
}

TEST(BlockCipher, MatchesThePerByteReferenceAcrossBlocks) {
    const std::string password = "secret";
    db::BlockCipher cipher;
    ASSERT_TRUE(cipher.SetPassword(password.data(), password.size(), 4));
    char digest[db::kPasswordDigestLength + 1];
    ASSERT_TRUE(db::PasswordDigest(password.data(), password.size(), digest));
    struct Range { int64_t offset; size_t length; };
    // The ranges start and stop around block edges: {4090, 20} crosses 4096 after 6 bytes, {4000,
    // 8400} touches blocks 0 to 3, and {2, 3} straddles the end of the 4 leading bytes that stay
    // plain.
    const Range ranges[] = {
        {0, 12}, {4090, 20}, {4000, 8400}, {8191, 2}, {3 * 4096 + 5, 300}, {2, 3},
    };
    for (const Range& r : ranges) {
        std::vector<uint8_t> data(r.length, 0);
        cipher.Apply(r.offset, data.data(), data.size());
        for (size_t k = 0; k < r.length; ++k) {
            int64_t at = r.offset + static_cast<int64_t>(k);
            uint8_t expected = at < 4 ? 0 : ReferenceKeystreamByte(password, digest, at);
            ASSERT_EQ(data[k], expected) << "offset " << at;
        }
    }
}

// XOR with the same keystream undoes itself, and the keystream depends on the file offset, not on
// how calls are divided. Pieces cut anywhere must therefore restore what one call enciphered. The
// cuts split the 4 plain bytes and straddle the edge at 4096.
TEST(BlockCipher, AnySplitDeciphersWhatWasEnciphered) {
    db::BlockCipher cipher;
    ASSERT_TRUE(cipher.SetPassword("pw", 2, 4));
    std::vector<uint8_t> plain(10000);
    for (size_t k = 0; k < plain.size(); ++k) plain[k] = static_cast<uint8_t>(k * 7 + 1);
    std::vector<uint8_t> data = plain;
    cipher.Apply(0, data.data(), data.size());
    EXPECT_EQ(std::memcmp(data.data(), plain.data(), 4), 0);
    EXPECT_NE(std::memcmp(data.data() + 4, plain.data() + 4, 16), 0);
    const size_t cuts[] = {0, 3, 4, 4095, 4097, 8200, 10000};
    for (size_t c = 0; c + 1 < std::size(cuts); ++c)
        cipher.Apply(static_cast<int64_t>(cuts[c]), data.data() + cuts[c], cuts[c + 1] - cuts[c]);
    EXPECT_EQ(data, plain);
}

// Without a password the cipher is unkeyed and Apply leaves the data as it was. A one-character
// password keys it until Wipe, which also empties the digest.
TEST(BlockCipher, WithoutPasswordCiphersNothingAndWipeUnkeys) {
    db::BlockCipher cipher;
    ASSERT_TRUE(cipher.SetPassword(nullptr, 0, 4));
    EXPECT_FALSE(cipher.IsKeyed());
    uint8_t data[16] = {1, 2, 3};
    cipher.Apply(0, data, sizeof data);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[8], 0);
    ASSERT_TRUE(cipher.SetPassword("x", 1, 0));
    EXPECT_TRUE(cipher.IsKeyed());
    cipher.Wipe();
    EXPECT_FALSE(cipher.IsKeyed());
    EXPECT_STREQ(cipher.Digest(), "");
}

TEST(BlockCipher, KeyMaterialIsZeroedWhenDestroyedOrReKeyed) {
    // The object is built in storage owned by the test, so its bytes can still be examined after
    // the destructor has run.
    alignas(db::BlockCipher) unsigned char storage[sizeof(db::BlockCipher)];
    auto* cipher = new (storage) db::BlockCipher();
    ASSERT_TRUE(cipher->SetPassword("hunter2", 7, 4));
    char digest[db::kPasswordDigestLength + 1];
    ASSERT_TRUE(db::PasswordDigest("hunter2", 7, digest));
    db::Rc4State keyed;
    db::Rc4Schedule(keyed, reinterpret_cast<const uint8_t*>("hunter2"), 7);
    // Looks for the first 8 digest characters or the first 16 bytes of the password's RC4
    // permutation at any position in the object.
    auto holdsKey = [&] {
        auto end = storage + sizeof storage;
        bool hasDigest = std::search(storage, end, digest, digest + 8) != end;
        bool hasState = std::search(storage, end, keyed.permutation, keyed.permutation + 16) != end;
        return hasDigest || hasState;
    };
    // Shows that the search can find the key; without this the later checks could pass on a wrong
    // pattern.
    ASSERT_TRUE(holdsKey());
    ASSERT_TRUE(cipher->SetPassword(nullptr, 0, 4));
    EXPECT_FALSE(holdsKey());
    ASSERT_TRUE(cipher->SetPassword("hunter2", 7, 4));
    ASSERT_TRUE(holdsKey());
    cipher->~BlockCipher();
    EXPECT_FALSE(holdsKey());
}

}  // namespace
