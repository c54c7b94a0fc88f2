// GDI+ matrix wrapper: a 3 x 2 affine transform (m11, m12, m21, m22, dx, dy).
// Operations that take a transform accept an empty one for none.
#pragma once

#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class Matrix : public GdiplusObject {
 public:
  Matrix() = default;
  DRAW_MOVABLE(Matrix)
  ~Matrix() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  // Orders are 0 (prepend, the default) or 1 (append). Creators do not
  // delete a matrix already held.
  bool Delete();
  // The identity.
  bool Create();
  bool CreateFromElements(float m11, float m12, float m21, float m22, float dx, float dy);
  // Maps `rect` onto the parallelogram of three destination points
  // (upper-left, upper-right, lower-left); fewer than three points give
  // InvalidParameter without calling GDI+.
  bool CreateFromRect(const RectF& rect, std::vector<PointF>& points);
  bool CreateFromRectI(const RectI& rect, std::vector<PointI>& points);
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(Matrix& copy);
  bool SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
  // `elements` is replaced by the six elements.
  bool GetElements(std::vector<float>& elements);
  bool Multiply(const Matrix& other, std::optional<int> order = std::nullopt);
  bool Translate(float dx, float dy, std::optional<int> order = std::nullopt);
  // The translation part; 0 when the elements cannot be read.
  float GetOffsetX();
  float GetOffsetY();
  bool Rotate(float angle, std::optional<int> order = std::nullopt);
  // Rotation (or scaling) about `centre`; the status of the last step.
  bool RotateAt(float angle, const PointF& centre, std::optional<int> order = std::nullopt);
  bool Invert();
  bool Scale(float sx, float sy, std::optional<int> order = std::nullopt);
  bool ScaleAt(float sx, float sy, const PointF& centre, std::optional<int> order = std::nullopt);
  bool Shear(float shearX, float shearY, std::optional<int> order = std::nullopt);
  // Back to the identity.
  bool Reset();
  // Transform the caller's points in place (vectors: without translation).
  bool TransformPoints(std::vector<PointF>& points);
  bool TransformPointsI(std::vector<PointI>& points);
  bool TransformVectors(std::vector<PointF>& points);
  bool TransformVectorsI(std::vector<PointI>& points);
  bool IsInvertible();
  bool IsIdentity();
  bool IsEqual(const Matrix& other);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  // Translate, then `step`, then translate back, in the order's sense.
  template <class Step>
  bool AboutCentre(const PointF& centre, int order, Step step);

  void* handle_ = nullptr;  // GpMatrix*
};

}  // namespace draw
