/*
 * Checks a name by walking the GBK text one character at a time: ASCII bytes are tested singly,
 * others are taken in pairs and judged by lead byte, and the first character has extra limits.
 */
#include "db/Identifier.h"

namespace db {

namespace {

constexpr unsigned char kFullWidthLead = 0xA3;
constexpr unsigned char kHiraganaLead = 0xA4;
constexpr unsigned char kKatakanaLead = 0xA5;
constexpr unsigned char kSymbolLead = 0xA9;

bool InRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

bool IsFullWidthDigit(unsigned char lead, unsigned char trail) { return lead == kFullWidthLead && InRange(trail, 0xB0, 0xB9); }

bool IsAsciiNameByte(unsigned char c) {
  return InRange(c, 'A', 'Z') || InRange(c, 'a', 'z') || InRange(c, '0', '9') || c == '_';
}

// A lead byte that makes any two-byte character a name character.
bool IsIdeographLead(unsigned char lead) { return InRange(lead, 0x81, 0xA0) || lead >= 0xAA; }

bool IsNameCharacter(unsigned char lead, unsigned char trail) {
  if (IsIdeographLead(lead)) return true;
  switch (lead) {
    case kFullWidthLead:
      return InRange(trail, 0xB0, 0xB9) || InRange(trail, 0xC1, 0xDA) || InRange(trail, 0xE1, 0xFA) || trail == 0xDF;
    case kHiraganaLead: return InRange(trail, 0xA1, 0xF3);
    case kKatakanaLead: return InRange(trail, 0xA1, 0xF6);
    case kSymbolLead: return trail == 0x60;
    default: return false;
  }
}

}  // namespace

bool IsValidIdentifier(const std::string& text) {
  if (text.empty()) return false;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (InRange(byte(0), '0', '9') || byte(0) == '.') return false;
  // Full-width digits are refused only at the start: 0xA3 0xB1 0x41 fails, while 0x41 0xA3 0xB1
  // passes.
  if (text.size() >= 2 && IsFullWidthDigit(byte(0), byte(1))) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = byte(i);
    if (c < 0x80) {
      if (!IsAsciiNameByte(c)) return false;
      continue;
    }
    // Without this the string's terminating null would be taken as the trail byte. Only ideograph
    // leads pass: a final 0xB0 is accepted, a final 0xA3 is not.
    if (i + 1 == text.size()) return IsIdeographLead(c);  // a lone lead byte at the end
    if (!IsNameCharacter(c, byte(i + 1))) return false;
    ++i;
  }
  return true;
}

}  // namespace db
