/*
 * Cuts out the value using the 1-based positions FindGbkText gives, treating a start position
 * below 1 as not found.
 */
#include "ledger/TextBetweenMarkers.h"

#include "ledger/GbkSearch.h"

namespace ledger {

std::string TextBetweenMarkers(std::string_view page, std::string_view startMarker,
                               std::string_view endMarker) {
  int p = FindGbkText(page, startMarker);
  if (p < 1) return {};
  size_t s = static_cast<size_t>(p) + startMarker.size();  // 1-based
  if (s > page.size()) return {};
  // With page "ab_12</p>" and marker "ab_", p is 1, s is 4, the tail is "12</p>", q is 3 and two
  // bytes, "12", are returned.
  std::string_view tail = page.substr(s - 1);
  int q = FindGbkText(tail, endMarker);
  if (q - 1 <= 0) return {};
  return std::string(tail.substr(0, static_cast<size_t>(q - 1)));
}

}  // namespace ledger
