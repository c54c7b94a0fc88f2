// Cutting a value out of a page of GBK text.
#pragma once

#include <string>
#include <string_view>

namespace ledger {

// Returns the bytes of `page` that follow the first occurrence of
// `startMarker` up to, not including, the first `endMarker` after it. The
// result is empty when the start marker does not occur, when nothing follows
// it, or when no end marker follows it. Markers match whole characters only.
std::string TextBetweenMarkers(std::string_view page, std::string_view startMarker,
                               std::string_view endMarker);

}  // namespace ledger
