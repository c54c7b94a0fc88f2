// GBK byte-string helpers of our own (not the ANSI code page's): a lead byte
// is 0x81 to 0xFE and takes the next byte with it; case folding is ASCII only.
#pragma once

#include <cstddef>
#include <string>

namespace db {

inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Position of the last single byte equal to c that is not the trail byte of
// a double-byte character, or std::string::npos.
size_t FindLastSingleByte(const std::string& text, char c, size_t from = 0);

// Equal up to ASCII letter case; double-byte characters compare exactly.
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace db
