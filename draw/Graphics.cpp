#include "draw/Graphics.h"

#include "draw/Brush.h"
#include "draw/FlatCall.h"
#include "draw/Font.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Pen.h"
#include "draw/StringFormat.h"
#include "draw/TextConversion.h"

namespace draw {
namespace {
constexpr Argb kOpaqueWhite = 0xFFFFFFFF;
constexpr int kPixelUnit = 2;
constexpr int kReplaceClip = 0;
}  // namespace

bool Graphics::Delete() { return GDIP_DELETE(GdipDeleteGraphics, handle_); }

bool Graphics::CreateFromHdc(HDC dc, std::optional<HANDLE> device) {
  int status = device ? GDIP_CALL(GdipCreateFromHDC2, dc, *device, &handle_) : GDIP_CALL(GdipCreateFromHDC, dc, &handle_);
  return Adopt(status, handle_);
}

bool Graphics::CreateFromImage(const Image& image) {
  return Adopt(GDIP_CALL(GdipGetImageGraphicsContext, image.GetNativeHandle(), &handle_), handle_);
}

bool Graphics::SetCompositingQuality(int quality) { return GDIP_OK(GdipSetCompositingQuality, handle_, quality); }

bool Graphics::SetSmoothingMode(int mode) { return GDIP_OK(GdipSetSmoothingMode, handle_, mode); }

bool Graphics::SetTextRenderingHint(int hint) { return GDIP_OK(GdipSetTextRenderingHint, handle_, hint); }

bool Graphics::SetInterpolationMode(int mode) { return GDIP_OK(GdipSetInterpolationMode, handle_, mode); }

bool Graphics::SetPixelOffsetMode(int mode) { return GDIP_OK(GdipSetPixelOffsetMode, handle_, mode); }

bool Graphics::DrawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
  return GDIP_OK(GdipDrawLine, handle_, pen.GetNativeHandle(), x1, y1, x2, y2);
}

bool Graphics::DrawRectangle(const Pen& pen, float x, float y, float width, float height) {
  return GDIP_OK(GdipDrawRectangle, handle_, pen.GetNativeHandle(), x, y, width, height);
}

bool Graphics::DrawPath(const Pen& pen, const GraphicsPath& path) {
  return GDIP_OK(GdipDrawPath, handle_, pen.GetNativeHandle(), path.GetNativeHandle());
}

bool Graphics::Clear(std::optional<Argb> colour) {
  return GDIP_OK(GdipGraphicsClear, handle_, colour.value_or(kOpaqueWhite));
}

bool Graphics::FillRectangle(const Brush& brush, float x, float y, float width, float height) {
  return GDIP_OK(GdipFillRectangle, handle_, brush.GetNativeHandle(), x, y, width, height);
}

bool Graphics::FillPath(const Brush& brush, const GraphicsPath& path) {
  return GDIP_OK(GdipFillPath, handle_, brush.GetNativeHandle(), path.GetNativeHandle());
}

bool Graphics::DrawString(const GbkText& text, const Font& font, const Brush& brush, const RectF& layout,
                          const StringFormat& format) {
  ByteSet wide = ToUtf16(text);
  return GDIP_OK(GdipDrawString, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), font.GetNativeHandle(),
                 &layout, format.GetNativeHandle(), brush.GetNativeHandle());
}

bool Graphics::MeasureString(const GbkText& text, const Font& font, const RectF& layout, const StringFormat& format,
                             RectF& bounds) {
  ByteSet wide = ToUtf16(text);
  return GDIP_OK(GdipMeasureString, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), font.GetNativeHandle(),
                 &layout, format.GetNativeHandle(), &bounds, nullptr, nullptr);
}

bool Graphics::DrawImage(const Image& image, float x, float y) {
  return GDIP_OK(GdipDrawImage, handle_, image.GetNativeHandle(), x, y);
}

bool Graphics::DrawImageRect(const Image& image, float x, float y, float width, float height,
                             std::optional<int> sourceUnit) {
  float sourceWidth = static_cast<float>(image.GetWidth());
  float sourceHeight = static_cast<float>(image.GetHeight());
  return GDIP_OK(GdipDrawImageRectRect, handle_, image.GetNativeHandle(), x, y, width, height, 0.0f, 0.0f,
                 sourceWidth, sourceHeight, sourceUnit.value_or(kPixelUnit), nullptr, nullptr, nullptr);
}

bool Graphics::DrawImagePointRect(const Image& image, float x, float y, float sourceX, float sourceY,
                                  float sourceWidth, float sourceHeight, std::optional<int> sourceUnit) {
  return GDIP_OK(GdipDrawImagePointRect, handle_, image.GetNativeHandle(), x, y, sourceX, sourceY, sourceWidth,
                 sourceHeight, sourceUnit.value_or(kPixelUnit));
}

bool Graphics::SetClipPath(const GraphicsPath& path, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipPath, handle_, path.GetNativeHandle(), combineMode.value_or(kReplaceClip));
}

bool Graphics::SetClipRect(float x, float y, float width, float height, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipRect, handle_, x, y, width, height, combineMode.value_or(kReplaceClip));
}

bool Graphics::ResetClip() { return GDIP_OK(GdipResetClip, handle_); }

}  // namespace draw
