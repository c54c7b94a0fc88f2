#include "draw/StringFormat.h"

#include "draw/FlatCall.h"

namespace draw {

bool StringFormat::Delete() { return GDIP_DELETE(GdipDeleteStringFormat, handle_); }

bool StringFormat::Create(std::optional<int> flags, std::optional<int> language) {
  return Adopt(GDIP_CALL(GdipCreateStringFormat, flags.value_or(0), language.value_or(0), &handle_), handle_);
}

bool StringFormat::SetAlignment(int alignment) { return GDIP_OK(GdipSetStringFormatAlign, handle_, alignment); }

bool StringFormat::SetLineAlignment(int alignment) {
  return GDIP_OK(GdipSetStringFormatLineAlign, handle_, alignment);
}

bool StringFormat::SetTrimming(int trimming) { return GDIP_OK(GdipSetStringFormatTrimming, handle_, trimming); }

}  // namespace draw
