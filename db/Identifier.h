// The name rule of field names and aliases.
#pragma once

#include <string>

namespace db {

// True when the GBK text is a valid name: not empty; not starting with an
// ASCII digit, "." or a full-width digit; every character an ASCII letter,
// digit or "_", a Chinese character, a full-width digit, letter or low line,
// a hiragana or katakana, or 0xA9 0x60. A lone lead byte at the end is accepted.
// The length is not limited here.
bool IsValidIdentifier(const std::string& text);

}  // namespace db
