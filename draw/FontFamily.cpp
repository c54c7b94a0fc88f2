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
  ByteSet wide = ToUtf16(name);
  return Adopt(GDIP_CALL(GdipCreateFontFamilyFromName, Utf16Chars(wide), collection.GetNativeHandle(), &handle_),
               handle_);
}

GbkText FontFamily::GetName() {
  wchar_t name[kNameChars + 1] = {};  // one more, so it is always terminated
  if (GDIP_CALL(GdipGetFamilyName, handle_, name, kNeutralLanguage) != kStatusOk) return {};
  return Utf16ToText(name);
}

}  // namespace draw
