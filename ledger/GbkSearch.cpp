/*
 * Compares the needle's bytes at each character boundary of the text, stepping over whole
 * characters in between.
 */
#include "ledger/GbkSearch.h"

#include <windows.h>

namespace ledger {

namespace {
constexpr UINT GbkCodePage = 936;
}

int FindGbkText(std::string_view text, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return -1;
  size_t i = 0;
  while (i + needle.size() <= text.size()) {
    if (text.compare(i, needle.size(), needle) == 0) return static_cast<int>(i) + 1;
    // A lead byte that ends the text has no partner and counts as one byte.
    bool lead = IsDBCSLeadByteEx(GbkCodePage, static_cast<BYTE>(text[i])) && i + 1 < text.size();
    i += lead ? 2 : 1;
  }
  return -1;
}

}  // namespace ledger
