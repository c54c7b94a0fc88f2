// MD5 digest (RFC 1321) from the platform's CryptoAPI.
#pragma once

#include <cstddef>
#include <cstdint>

namespace db {

constexpr size_t kMd5Size = 16;

// Computes the MD5 digest of length bytes into digest. Returns false when
// the platform's cryptographic provider cannot be had (digest zeroed then).
bool ComputeMd5(const void* data, size_t length, uint8_t digest[kMd5Size]);

}  // namespace db
