/*
 * Wraps a GDI+ string format, the set of layout options used when text is drawn or measured. A
 * creator puts the native format into handle_, and the setters and getters then work on that one
 * object. Tab stops are read in two steps, count and then values, because their number is known
 * only to GDI+.
 */
#include "draw/StringFormat.h"

#include "draw/FlatCall.h"

namespace draw {

bool StringFormat::Delete() { return GDIP_DELETE(GdipDeleteStringFormat, handle_); }

bool StringFormat::Create(std::optional<int> flags, std::optional<int> language) {
  return Adopt(GDIP_CALL(GdipCreateStringFormat, flags.value_or(0), language.value_or(0), &handle_), handle_);
}

bool StringFormat::SetAlignment(int alignment) { return GDIP_OK(GdipSetStringFormatAlign, handle_, alignment); }

bool StringFormat::SetLineAlignment(int alignment) {
  // Places the lines as a block across the reading direction, vertically for horizontal text;
  // SetAlignment works along the line.
  return GDIP_OK(GdipSetStringFormatLineAlign, handle_, alignment);
}

bool StringFormat::SetTrimming(int trimming) { return GDIP_OK(GdipSetStringFormatTrimming, handle_, trimming); }

// ---- the remaining operations ----

bool StringFormat::CreateGenericDefault() {
  return Adopt(GDIP_CALL(GdipStringFormatGetGenericDefault, &handle_), handle_);
}
bool StringFormat::CreateGenericTypographic() {
  // The typographic format omits the extra space GDI+ otherwise leaves around text, so measured
  // widths come out tighter.
  return Adopt(GDIP_CALL(GdipStringFormatGetGenericTypographic, &handle_), handle_);
}
bool StringFormat::Clone(StringFormat& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneStringFormat, handle_, &received), copy, received);
}
bool StringFormat::SetFlags(int flags) { return GDIP_OK(GdipSetStringFormatFlags, handle_, flags); }
int StringFormat::GetFlags() { return GDIP_GET(INT, GdipGetStringFormatFlags, handle_); }
int StringFormat::GetAlignment() { return GDIP_GET(int, GdipGetStringFormatAlign, handle_); }
int StringFormat::GetLineAlignment() { return GDIP_GET(int, GdipGetStringFormatLineAlign, handle_); }
int StringFormat::GetTrimming() { return GDIP_GET(int, GdipGetStringFormatTrimming, handle_); }
bool StringFormat::SetHotkeyPrefix(int mode) { return GDIP_OK(GdipSetStringFormatHotkeyPrefix, handle_, mode); }
int StringFormat::GetHotkeyPrefix() { return GDIP_GET(INT, GdipGetStringFormatHotkeyPrefix, handle_); }
bool StringFormat::SetTabStops(float firstOffset, const std::vector<float>& tabStops) {
  return GDIP_OK(GdipSetStringFormatTabStops, handle_, firstOffset, flat::Count(tabStops), flat::Data(tabStops));
}
int StringFormat::GetTabStops(float& firstOffset, std::vector<float>& tabStops) {
  INT count = 0;
  // On this exit both `firstOffset` and `tabStops` keep their old values. A negative count would
  // become a huge size in assign.
  if (GDIP_CALL(GdipGetStringFormatTabStopCount, handle_, &count) != kStatusOk || count < 0) return 0;
  tabStops.assign(count, 0.0f);
  GDIP_CALL(GdipGetStringFormatTabStops, handle_, count, &firstOffset, flat::Data(tabStops));
  return count;
}
bool StringFormat::SetDigitSubstitution(int method, std::optional<int> language) {
  // GDI+ takes the language before the method, the reverse of this signature. Both are integers,
  // so a swap would compile unnoticed.
  return GDIP_OK(GdipSetStringFormatDigitSubstitution, handle_, language.value_or(0), method);
}
bool StringFormat::GetDigitSubstitution(int& method, int& language) {
  // GDI+ writes a 16-bit LANGID, so it cannot be given the address of the caller's int; the value
  // is widened afterwards.
  LANGID read = 0;
  int status = GDIP_CALL(GdipGetStringFormatDigitSubstitution, handle_, &read, &method);
  // Assigned before the status is tested, so `language` changes on failure too.
  language = read;
  return status == kStatusOk;
}
bool StringFormat::SetMeasurableCharacterRanges(const std::vector<CharacterRange>& ranges) {
  // The vector goes to GDI+ as an array, so CharacterRange must stay two 32-bit integers in this
  // order. In "Hello world", {6, 5} marks "world".
  return GDIP_OK(GdipSetStringFormatMeasurableCharacterRanges, handle_, flat::Count(ranges), flat::Data(ranges));
}
int StringFormat::GetMeasurableCharacterRangeCount() {
  return GDIP_GET(INT, GdipGetStringFormatMeasurableCharacterRangeCount, handle_);
}

}  // namespace draw
