/*
 * Wraps a native GDI+ matrix: operations pass the held handle to a flat GDI+ function and return
 * its outcome as a bool, or the value asked for. One of the create functions, or a Clone into this
 * object, must have supplied a handle before the others can succeed. Operations that combine
 * transformations take an order, prepend when omitted, which decides whether the new step acts on
 * points before or after what the matrix already does.
 */
#include "draw/Matrix.h"

#include "draw/FlatCall.h"

namespace draw {
namespace {
constexpr int kPrepend = 0;
constexpr int kElementCount = 6;
constexpr int kOffsetX = 4;
constexpr int kOffsetY = 5;
constexpr std::size_t kDestinationPoints = 3;
using flat::Count;
using flat::Data;

// GDI+ reads three destination points; fewer is refused before the call.
template <class Point>
bool ThreeGiven(const std::vector<Point>& points) {
  if (points.size() >= kDestinationPoints) return true;
  // No GDI+ call is made on this path, so the status is stored here for whoever reads it
  // afterwards.
  lastGdiplusStatus.store(kStatusInvalidParameter);
  return false;
}
}  // namespace

bool Matrix::Delete() { return GDIP_DELETE(GdipDeleteMatrix, handle_); }

bool Matrix::Create() { return Adopt(GDIP_CALL(GdipCreateMatrix, &handle_), handle_); }

bool Matrix::CreateFromElements(float m11, float m12, float m21, float m22, float dx, float dy) {
  return Adopt(GDIP_CALL(GdipCreateMatrix2, m11, m12, m21, m22, dx, dy, &handle_), handle_);
}

// The matrix maps the rectangle's upper-left, upper-right and lower-left corners to the first
// three points. A 10 x 10 rectangle at the origin with (0,0), (20,0), (0,10) gives a matrix that
// doubles x.
bool Matrix::CreateFromRect(const RectF& rect, std::vector<PointF>& points) {
  if (!ThreeGiven(points)) return false;
  return Adopt(GDIP_CALL(GdipCreateMatrix3, &rect, Data(points), &handle_), handle_);
}

bool Matrix::CreateFromRectI(const RectI& rect, std::vector<PointI>& points) {
  if (!ThreeGiven(points)) return false;
  return Adopt(GDIP_CALL(GdipCreateMatrix3I, &rect, Data(points), &handle_), handle_);
}

bool Matrix::Clone(Matrix& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneMatrix, handle_, &received), copy, received);
}

bool Matrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy) {
  return GDIP_OK(GdipSetMatrixElements, handle_, m11, m12, m21, m22, dx, dy);
}

bool Matrix::GetElements(std::vector<float>& elements) {
  // GDI+ writes six floats without knowing the vector's length, so it is sized first.
  elements.assign(kElementCount, 0.0f);
  return GDIP_OK(GdipGetMatrixElements, handle_, elements.data());
}

bool Matrix::Multiply(const Matrix& other, std::optional<int> order) {
  return GDIP_OK(GdipMultiplyMatrix, handle_, other.GetNativeHandle(), order.value_or(kPrepend));
}

// On a matrix that scales by 2, prepending a move of 5 takes x = 0 to 10, while appending it gives
// 5.
bool Matrix::Translate(float dx, float dy, std::optional<int> order) {
  return GDIP_OK(GdipTranslateMatrix, handle_, dx, dy, order.value_or(kPrepend));
}

float Matrix::GetOffsetX() {
  float elements[kElementCount] = {};
  GDIP_CALL(GdipGetMatrixElements, handle_, elements);
  return elements[kOffsetX];
}

float Matrix::GetOffsetY() {
  float elements[kElementCount] = {};
  GDIP_CALL(GdipGetMatrixElements, handle_, elements);
  return elements[kOffsetY];
}

bool Matrix::Rotate(float angle, std::optional<int> order) {
  return GDIP_OK(GdipRotateMatrix, handle_, angle, order.value_or(kPrepend));
}

// Moves the centre to the origin, runs the step, then moves it back. Prepended steps act on points
// in reverse order of the calls, hence the flipped sign. Either way, a turn of 90 degrees about
// (10,0) takes (11,0) through (1,0) and (0,1) to (10,1).
template <class Step>
bool Matrix::AboutCentre(const PointF& centre, int order, Step step) {
  float sign = order == kPrepend ? 1.0f : -1.0f;
  GDIP_CALL(GdipTranslateMatrix, handle_, sign * centre.x, sign * centre.y, order);
  step(order);
  return GDIP_OK(GdipTranslateMatrix, handle_, -sign * centre.x, -sign * centre.y, order);
}

bool Matrix::RotateAt(float angle, const PointF& centre, std::optional<int> order) {
  return AboutCentre(centre, order.value_or(kPrepend),
                     [&](int o) { GDIP_CALL(GdipRotateMatrix, handle_, angle, o); });
}

// A matrix that flattens the plane, such as a scale by 0, has no inverse, and the call fails.
bool Matrix::Invert() { return GDIP_OK(GdipInvertMatrix, handle_); }

bool Matrix::Scale(float sx, float sy, std::optional<int> order) {
  return GDIP_OK(GdipScaleMatrix, handle_, sx, sy, order.value_or(kPrepend));
}

bool Matrix::ScaleAt(float sx, float sy, const PointF& centre, std::optional<int> order) {
  return AboutCentre(centre, order.value_or(kPrepend),
                     [&](int o) { GDIP_CALL(GdipScaleMatrix, handle_, sx, sy, o); });
}

// On an identity matrix, shearX 0.5 takes (0,10) to (5,10): x grows by shearX times y.
bool Matrix::Shear(float shearX, float shearY, std::optional<int> order) {
  return GDIP_OK(GdipShearMatrix, handle_, shearX, shearY, order.value_or(kPrepend));
}

bool Matrix::Reset() { return GDIP_OK(GdipSetMatrixElements, handle_, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f); }

bool Matrix::TransformPoints(std::vector<PointF>& points) {
  return GDIP_OK(GdipTransformMatrixPoints, handle_, Data(points), Count(points));
}

bool Matrix::TransformPointsI(std::vector<PointI>& points) {
  return GDIP_OK(GdipTransformMatrixPointsI, handle_, Data(points), Count(points));
}

// Unlike TransformPoints, this leaves out the translation, as suits directions and distances; the
// vector is likewise overwritten in place.
bool Matrix::TransformVectors(std::vector<PointF>& points) {
  return GDIP_OK(GdipVectorTransformMatrixPoints, handle_, Data(points), Count(points));
}

bool Matrix::TransformVectorsI(std::vector<PointI>& points) {
  return GDIP_OK(GdipVectorTransformMatrixPointsI, handle_, Data(points), Count(points));
}

bool Matrix::IsInvertible() { return GDIP_GET(BOOL, GdipIsMatrixInvertible, handle_) != FALSE; }

bool Matrix::IsIdentity() { return GDIP_GET(BOOL, GdipIsMatrixIdentity, handle_) != FALSE; }

bool Matrix::IsEqual(const Matrix& other) {
  return GDIP_GET(BOOL, GdipIsMatrixEqual, handle_, other.GetNativeHandle()) != FALSE;
}

}  // namespace draw
