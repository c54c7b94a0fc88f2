/*
 * Forwards each pen operation to a GDI+ flat function on the native pen in handle_. Creators let
 * GDI+ write into handle_ and pass the status on to Adopt, so one of them has to succeed before
 * the other operations have a pen to work on. Calls that produce a further native object receive
 * it in a local pointer and give it to the target wrapper through Hand. Array getters share one
 * helper that asks for the count before the values.
 */
#include "draw/Pen.h"

#include "draw/Brush.h"
#include "draw/FlatCall.h"
#include "draw/Matrix.h"

namespace draw {
namespace {
// Stands in for a missing order: the new transform then acts before the one the pen already has.
constexpr int kPrepend = 0;
using flat::Count;
using flat::Data;

// An array getter: the count first, then the array resized and filled.
template <class CountCall, class FillCall>
int GetArray(std::vector<float>& array, CountCall countCall, FillCall fillCall) {
  INT count = 0;
  // A failed count leaves the caller's array as it was. A negative count must stop here too,
  // because assign would take it as a huge unsigned size.
  if (countCall(&count) != kStatusOk || count < 0) return 0;
  // The array needs its full length before GDI+ writes into it. For a count of 4 it becomes four
  // zeros, which fillCall then overwrites, and 4 is returned.
  array.assign(count, 0.0f);
  fillCall(Data(array), count);
  return count;
}
}  // namespace

bool Pen::Delete() { return GDIP_DELETE(GdipDeletePen, handle_); }

bool Pen::Create(Argb colour, float width, std::optional<int> unit) {
  return Adopt(GDIP_CALL(GdipCreatePen1, colour, width, unit.value_or(0), &handle_), handle_);
}

bool Pen::CreateFromBrush(const Brush& brush, float width, std::optional<int> unit) {
  return Adopt(GDIP_CALL(GdipCreatePen2, brush.GetNativeHandle(), width, unit.value_or(0), &handle_), handle_);
}

bool Pen::SetWidth(float width) { return GDIP_OK(GdipSetPenWidth, handle_, width); }

// ---- the remaining operations ----

bool Pen::Clone(Pen& copy) {
  // Starts as null so that a failed call has no stray pointer to hand over.
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipClonePen, handle_, &received), copy, received);
}
float Pen::GetWidth() { return GDIP_GET(float, GdipGetPenWidth, handle_); }
// 0 is also the world unit, so only lastGdiplusStatus, read before the next GDI+ call, tells a
// failure from a real 0.
int Pen::GetUnit() { return GDIP_GET(int, GdipGetPenUnit, handle_); }
// The cast drops the fraction: 2.9 becomes 2.
bool Pen::SetUnit(float unit) { return GDIP_OK(GdipSetPenUnit, handle_, static_cast<int>(unit)); }
bool Pen::SetLineCap(int startCap, int endCap, int dashCap) {
  // One call sets all three caps, so to change a single one use SetStartCap, SetEndCap or
  // SetDashCap, which leave the others alone. The digits belong to the exported name of the flat
  // function.
  return GDIP_OK(GdipSetPenLineCap197819, handle_, startCap, endCap, dashCap);
}
bool Pen::SetLineCap2(int startCap, int endCap, int dashCap) { return SetLineCap(startCap, endCap, dashCap); }
bool Pen::SetStartCap(int cap) { return GDIP_OK(GdipSetPenStartCap, handle_, cap); }
bool Pen::SetEndCap(int cap) { return GDIP_OK(GdipSetPenEndCap, handle_, cap); }
bool Pen::SetDashCap(int dashCap) { return GDIP_OK(GdipSetPenDashCap197819, handle_, dashCap); }
int Pen::GetStartCap() { return GDIP_GET(int, GdipGetPenStartCap, handle_); }
int Pen::GetEndCap() { return GDIP_GET(int, GdipGetPenEndCap, handle_); }
int Pen::GetDashCap() { return GDIP_GET(int, GdipGetPenDashCap197819, handle_); }
int Pen::GetDashCap2() { return GetDashCap(); }
bool Pen::SetLineJoin(int join) { return GDIP_OK(GdipSetPenLineJoin, handle_, join); }
int Pen::GetLineJoin() { return GDIP_GET(int, GdipGetPenLineJoin, handle_); }
bool Pen::SetCustomStartCap(const GdiplusObject& cap) {
  // Only the native handle is passed, so the wrapper's type is not checked: it must hold a custom
  // line cap and not some other GDI+ object.
  return GDIP_OK(GdipSetPenCustomStartCap, handle_, cap.GetNativeHandle());
}
bool Pen::GetCustomStartCap(GdiplusObject& cap) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipGetPenCustomStartCap, handle_, &received), cap, received);
}
bool Pen::SetCustomEndCap(const GdiplusObject& cap) {
  return GDIP_OK(GdipSetPenCustomEndCap, handle_, cap.GetNativeHandle());
}
bool Pen::GetCustomEndCap(GdiplusObject& cap) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipGetPenCustomEndCap, handle_, &received), cap, received);
}
bool Pen::SetMiterLimit(float limit) { return GDIP_OK(GdipSetPenMiterLimit, handle_, limit); }
float Pen::GetMiterLimit() { return GDIP_GET(float, GdipGetPenMiterLimit, handle_); }
// The flat API calls pen alignment "mode"; GetAlignment reads the same setting.
bool Pen::SetAlignment(int alignment) { return GDIP_OK(GdipSetPenMode, handle_, alignment); }
int Pen::GetAlignment() { return GDIP_GET(int, GdipGetPenMode, handle_); }
bool Pen::SetTransform(const Matrix& matrix) { return GDIP_OK(GdipSetPenTransform, handle_, matrix.GetNativeHandle()); }
// The handle goes in by value, so GDI+ fills an existing matrix and creates none: `matrix` must
// have been created beforehand, unlike the target of Clone or GetBrushFill.
bool Pen::GetTransform(Matrix& matrix) { return GDIP_OK(GdipGetPenTransform, handle_, matrix.GetNativeHandle()); }
bool Pen::ResetTransform() { return GDIP_OK(GdipResetPenTransform, handle_); }
bool Pen::MultiplyTransform(const Matrix& matrix, std::optional<int> order) {
  return GDIP_OK(GdipMultiplyPenTransform, handle_, matrix.GetNativeHandle(), order.value_or(kPrepend));
}
bool Pen::RotateTransform(float angle, std::optional<int> order) {
  // The order matters once a transform is set. With a scale of (2, 1) in place, a 90 degree
  // rotation takes (1, 0) to (0, 1) when prepended, since it rotates first, but to (0, 2) when
  // appended.
  return GDIP_OK(GdipRotatePenTransform, handle_, angle, order.value_or(kPrepend));
}
bool Pen::ScaleTransform(float sx, float sy, std::optional<int> order) {
  return GDIP_OK(GdipScalePenTransform, handle_, sx, sy, order.value_or(kPrepend));
}
bool Pen::TranslateTransform(float dx, float dy, std::optional<int> order) {
  return GDIP_OK(GdipTranslatePenTransform, handle_, dx, dy, order.value_or(kPrepend));
}
Argb Pen::GetColor() { return GDIP_GET(Argb, GdipGetPenColor, handle_); }
bool Pen::SetColor(Argb colour) { return GDIP_OK(GdipSetPenColor, handle_, colour); }
bool Pen::SetBrushFill(const Brush& brush) { return GDIP_OK(GdipSetPenBrushFill, handle_, brush.GetNativeHandle()); }
bool Pen::GetBrushFill(Brush& brush) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipGetPenBrushFill, handle_, &received), brush, received);
}
int Pen::GetFillType() { return GDIP_GET(int, GdipGetPenFillType, handle_); }
bool Pen::SetDashStyle(int style) { return GDIP_OK(GdipSetPenDashStyle, handle_, style); }
int Pen::GetDashStyle() { return GDIP_GET(int, GdipGetPenDashStyle, handle_); }
float Pen::GetDashOffset() { return GDIP_GET(float, GdipGetPenDashOffset, handle_); }
bool Pen::SetDashOffset(float offset) { return GDIP_OK(GdipSetPenDashOffset, handle_, offset); }
int Pen::GetDashPattern(std::vector<float>& pattern) {
  return GetArray(
      pattern, [&](INT* count) { return GDIP_CALL(GdipGetPenDashCount, handle_, count); },
      [&](float* values, INT count) { GDIP_CALL(GdipGetPenDashArray, handle_, values, count); });
}
bool Pen::SetDashPattern(const std::vector<float>& pattern) {
  // GDI+ measures dashes and gaps in pen widths: {2, 1} on a pen of width 3 draws 6 and skips 3.
  return GDIP_OK(GdipSetPenDashArray, handle_, Data(pattern), Count(pattern));
}
bool Pen::SetCompoundArray(const std::vector<float>& positions) {
  // Positions are fractions of the pen width, rising from 0 to 1. On a width of 10, {0, 0.3, 0.7,
  // 1} draws two stripes, 0 to 3 and 7 to 10.
  return GDIP_OK(GdipSetPenCompoundArray, handle_, Data(positions), Count(positions));
}
int Pen::GetCompoundArray(std::vector<float>& positions) {
  return GetArray(
      positions, [&](INT* count) { return GDIP_CALL(GdipGetPenCompoundCount, handle_, count); },
      [&](float* values, INT count) { GDIP_CALL(GdipGetPenCompoundArray, handle_, values, count); });
}

}  // namespace draw
