/*
 * Hashes a buffer in one pass with a temporary CryptoAPI provider, releasing the hash before the
 * provider it belongs to.
 */
#include "db/Md5.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>

namespace db {

bool ComputeMd5(const void* data, size_t length, uint8_t digest[kMd5Size]) {
    std::memset(digest, 0, kMd5Size);
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, which plain hashing does not need.
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return false;
    bool ok = false;
    HCRYPTHASH hash = 0;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        DWORD size = kMd5Size;
        ok = CryptHashData(hash, static_cast<const BYTE*>(data), static_cast<DWORD>(length), 0) &&
             CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == kMd5Size;
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    // Clears whatever a failed call may have left in digest.
    if (!ok) std::memset(digest, 0, kMd5Size);
    return ok;
}

}  // namespace db
