/*
 * Walks GBK text forward from a character boundary, stepping over two-byte characters whole so
 * that a trail byte is not mistaken for ASCII.
 */
#include "db/Gbk.h"

namespace db {

namespace {
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

size_t FindLastSingleByte(const std::string& text, char c, size_t from) {
  size_t found = std::string::npos;
  // Searching 0x81 0x5C 0x5C for 0x5C gives 2, since index 1 is a trail byte.
  for (size_t i = from; i < text.size(); ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      ++i;  // skip the trail byte
    } else if (text[i] == c) {
      found = i;
    }
  }
  return found;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsGbkLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace db
