// Searching GBK text by whole characters.
#pragma once

#include <string_view>

namespace ledger {

// Returns the 1-based byte position of the first occurrence of `needle` in
// `text` that starts on a character boundary, or -1 when there is none (an
// empty needle never occurs). A trail byte of a double-byte character is never
// taken as the start of a match.
int FindGbkText(std::string_view text, std::string_view needle);

}  // namespace ledger
