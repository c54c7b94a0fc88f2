#include "draw/GraphicsPath.h"

#include "draw/FlatCall.h"
#include "draw/FontFamily.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/StringFormat.h"
#include "draw/TextConversion.h"

namespace draw {

bool GraphicsPath::Delete() { return GDIP_DELETE(GdipDeletePath, handle_); }

bool GraphicsPath::Create(std::optional<int> fillMode) {
  return Adopt(GDIP_CALL(GdipCreatePath, fillMode.value_or(0), &handle_), handle_);
}

bool GraphicsPath::Reset() { return GDIP_OK(GdipResetPath, handle_); }

bool GraphicsPath::CloseFigure() { return GDIP_OK(GdipClosePathFigure, handle_); }

bool GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
  return GDIP_OK(GdipAddPathLine, handle_, x1, y1, x2, y2);
}

bool GraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle) {
  return GDIP_OK(GdipAddPathArc, handle_, x, y, width, height, startAngle, sweepAngle);
}

bool GraphicsPath::AddRectangle(float x, float y, float width, float height) {
  return GDIP_OK(GdipAddPathRectangle, handle_, x, y, width, height);
}

bool GraphicsPath::AddEllipse(float x, float y, float width, float height) {
  return GDIP_OK(GdipAddPathEllipse, handle_, x, y, width, height);
}

bool GraphicsPath::AddString(const GbkText& text, const FontFamily& family, int emSize, const RectF& layout,
                             std::optional<int> style, const StringFormat& format) {
  ByteSet wide = ToUtf16(text);
  return GDIP_OK(GdipAddPathString, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), family.GetNativeHandle(),
                 style.value_or(0), static_cast<float>(emSize), &layout, format.GetNativeHandle());
}

RectF GraphicsPath::GetWorldBounds(const Matrix& matrix, const Pen& pen) {
  RectF bounds;
  GDIP_CALL(GdipGetPathWorldBounds, handle_, &bounds, matrix.GetNativeHandle(), pen.GetNativeHandle());
  return bounds;
}

}  // namespace draw
