/*
 * Creates GDI+ fonts from a family, an installed family name, a GDI font or a LOGFONTA, and reads
 * back their properties. A creation call writes the new font into handle_, then Adopt copies it to
 * the root's handle and turns the status into true or false. Methods that produce another object
 * take it in a local pointer and pass it through Hand into the receiving wrapper.
 */
#include "draw/Font.h"

#include "draw/FlatCall.h"
#include "draw/FontCollection.h"
#include "draw/FontFamily.h"
#include "draw/Graphics.h"

namespace draw {

bool Font::Delete() { return GDIP_DELETE(GdipDeleteFont, handle_); }

bool Font::CreateFromFamily(const FontFamily& family, float emSize, std::optional<int> style,
                            std::optional<int> unit) {
  return Adopt(
      GDIP_CALL(GdipCreateFont, family.GetNativeHandle(), emSize, style.value_or(0), unit.value_or(0), &handle_),
      handle_);
}

bool Font::Create(const GbkText& familyName, float emSize, std::optional<int> style, std::optional<int> unit) {
  FontFamily family;
  {
    // An empty collection has handle 0, which makes GDI+ search the installed fonts.
    FontCollection installed;
    family.CreateFromName(familyName, installed);
  }
  int status =
      GDIP_CALL(GdipCreateFont, family.GetNativeHandle(), emSize, style.value_or(0), unit.value_or(0), &handle_);
  bool created = Adopt(status, handle_);
  family.Delete();
  // Deleting the family may have replaced the shared status, so the font's own result is put back.
  lastGdiplusStatus.store(status);
  return created;
}

bool Font::CreateFromHdc(HDC dc, HFONT font) {
  LOGFONTA description{};
  int status;
  if (font && GetObjectA(font, sizeof(description), &description))
    status = GDIP_CALL(GdipCreateFontFromLogfontA, dc, &description, &handle_);
  else
    status = GDIP_CALL(GdipCreateFontFromDC, dc, &handle_);
  return Adopt(status, handle_);
}

bool Font::GetFamily(FontFamily& family) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipGetFamily, handle_, &received), family, received);
}

int Font::GetStyle() { return GDIP_GET(int, GdipGetFontStyle, handle_); }

float Font::GetSize() { return GDIP_GET(float, GdipGetFontSize, handle_); }

// ---- the remaining operations ----

bool Font::CreateFromStockFont() {
  LOGFONTA description{};
  // A failure here returns before GDI+ is called, so lastGdiplusStatus still holds an older
  // result.
  if (!GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description)) return false;
  // GDI+ reads the LOGFONTA in relation to a device context; the screen's is borrowed and given
  // back whatever the status.
  HDC screen = GetDC(nullptr);
  int status = GDIP_CALL(GdipCreateFontFromLogfontA, screen, &description, &handle_);
  ReleaseDC(nullptr, screen);
  return Adopt(status, handle_);
}

bool Font::CreateFromDc(HDC dc) { return Adopt(GDIP_CALL(GdipCreateFontFromDC, dc, &handle_), handle_); }

bool Font::CreateFromLogfont(HDC dc, const LOGFONTA* logfont) {
  int status = logfont ? GDIP_CALL(GdipCreateFontFromLogfontA, dc, logfont, &handle_)
                       : GDIP_CALL(GdipCreateFontFromDC, dc, &handle_);
  return Adopt(status, handle_);
}

bool Font::Clone(Font& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneFont, handle_, &received), copy, received);
}

int Font::GetUnit() { return GDIP_GET(int, GdipGetFontUnit, handle_); }

float Font::GetHeight(const Graphics& graphics) {
  return GDIP_GET(float, GdipGetFontHeight, handle_, graphics.GetNativeHandle());
}

float Font::GetHeightGivenDpi(float dpi) { return GDIP_GET(float, GdipGetFontHeightGivenDPI, handle_, dpi); }

bool Font::GetLogFont(const Graphics& graphics, ByteSet& logfont) {
  // GDI+ writes a whole LOGFONTA of 60 bytes, so a 59-byte buffer is refused before it can be
  // overrun.
  if (logfont.size() < sizeof(LOGFONTA)) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  return GDIP_OK(GdipGetLogFontA, handle_, graphics.GetNativeHandle(), reinterpret_cast<LOGFONTA*>(logfont.data()));
}

}  // namespace draw
