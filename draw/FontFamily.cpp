/*
 * Looks up font families by name or generic kind and reads their names and design metrics. The
 * lookups write into handle_ and spread it with Adopt, and the family then stays alive until
 * Delete is called on a wrapper holding it.
 */
#include "draw/FontFamily.h"

#include "draw/FlatCall.h"
#include "draw/FontCollection.h"
#include "draw/TextConversion.h"

namespace draw {
namespace {
constexpr int kNameChars = LF_FACESIZE;  // what GdipGetFamilyName may write
constexpr LANGID kNeutralLanguage = 0;
}  // namespace

bool FontFamily::Delete() { return GDIP_DELETE(GdipDeleteFontFamily, handle_); }

bool FontFamily::CreateFromName(const GbkText& name, const FontCollection& collection) {
  // Held in a local so that the UTF-16 text lives until the call returns.
  ByteSet wide = ToUtf16(name);
  return Adopt(GDIP_CALL(GdipCreateFontFamilyFromName, Utf16Chars(wide), collection.GetNativeHandle(), &handle_),
               handle_);
}

GbkText FontFamily::GetName() {
  wchar_t name[kNameChars + 1] = {};  // one more, so it is always terminated
  if (GDIP_CALL(GdipGetFamilyName, handle_, name, kNeutralLanguage) != kStatusOk) return {};
  return Utf16ToText(name);
}

// ---- the remaining operations ----

bool FontFamily::CreateGenericSansSerif() {
  return Adopt(GDIP_CALL(GdipGetGenericFontFamilySansSerif, &handle_), handle_);
}
bool FontFamily::CreateGenericSerif() { return Adopt(GDIP_CALL(GdipGetGenericFontFamilySerif, &handle_), handle_); }
bool FontFamily::CreateGenericMonospace() {
  return Adopt(GDIP_CALL(GdipGetGenericFontFamilyMonospace, &handle_), handle_);
}
bool FontFamily::Clone(FontFamily& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneFontFamily, handle_, &received), copy, received);
}
bool FontFamily::IsStyleAvailable(int style) {
  // A failed call also reads as false, the same as a missing style.
  return GDIP_GET(BOOL, GdipIsStyleAvailable, handle_, style) != FALSE;
}
// Metrics are read as the 16-bit values GDI+ writes, then widened. They scale by the em height:
// ascent 1854 of em 2048 at size 16 is about 14.5.
int FontFamily::GetEmHeight(int style) { return GDIP_GET(UINT16, GdipGetEmHeight, handle_, style); }
int FontFamily::GetCellAscent(int style) { return GDIP_GET(UINT16, GdipGetCellAscent, handle_, style); }
int FontFamily::GetCellDescent(int style) { return GDIP_GET(UINT16, GdipGetCellDescent, handle_, style); }
int FontFamily::GetLineSpacing(int style) { return GDIP_GET(UINT16, GdipGetLineSpacing, handle_, style); }

}  // namespace draw
