// GDI+ pen wrapper.
#pragma once

#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class Brush;
class Matrix;

class Pen : public GdiplusObject {
 public:
  Pen() = default;
  DRAW_MOVABLE(Pen)
  ~Pen() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  // Creators do not delete a pen already held. The unit defaults to 0 (world).
  bool Delete();
  bool Create(Argb colour, float width, std::optional<int> unit = std::nullopt);
  bool CreateFromBrush(const Brush& brush, float width, std::optional<int> unit = std::nullopt);
  bool SetWidth(float width);

  // ---- the remaining operations ----
  // Custom caps have no class here: any wrapper holding a native custom
  // line cap is taken (and filled). Orders default to 0 (prepend). Array
  // getters resize the array to the count GDI+ reports and return it, 0
  // when the count cannot be read.

  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(Pen& copy);
  float GetWidth();
  // 0 when the call fails.
  int GetUnit();
  // The unit is truncated toward zero.
  bool SetUnit(float unit);
  bool SetLineCap(int startCap, int endCap, int dashCap);
  bool SetLineCap2(int startCap, int endCap, int dashCap);
  bool SetStartCap(int cap);
  bool SetEndCap(int cap);
  bool SetDashCap(int dashCap);
  int GetStartCap();
  int GetEndCap();
  int GetDashCap();
  int GetDashCap2();
  bool SetLineJoin(int join);
  int GetLineJoin();
  bool SetCustomStartCap(const GdiplusObject& cap);
  // `cap` receives a new native cap (0 on failure); what it held is kept.
  bool GetCustomStartCap(GdiplusObject& cap);
  bool SetCustomEndCap(const GdiplusObject& cap);
  bool GetCustomEndCap(GdiplusObject& cap);
  bool SetMiterLimit(float limit);
  float GetMiterLimit();
  bool SetAlignment(int alignment);
  int GetAlignment();
  bool SetTransform(const Matrix& matrix);
  // GDI+ fills the native matrix of `matrix`.
  bool GetTransform(Matrix& matrix);
  bool ResetTransform();
  bool MultiplyTransform(const Matrix& matrix, std::optional<int> order = std::nullopt);
  bool RotateTransform(float angle, std::optional<int> order = std::nullopt);
  bool ScaleTransform(float sx, float sy, std::optional<int> order = std::nullopt);
  bool TranslateTransform(float dx, float dy, std::optional<int> order = std::nullopt);
  Argb GetColor();
  bool SetColor(Argb colour);
  bool SetBrushFill(const Brush& brush);
  // `brush` receives a new native brush (0 on failure); what it held is kept.
  bool GetBrushFill(Brush& brush);
  int GetFillType();
  bool SetDashStyle(int style);
  int GetDashStyle();
  float GetDashOffset();
  bool SetDashOffset(float offset);
  int GetDashPattern(std::vector<float>& pattern);
  bool SetDashPattern(const std::vector<float>& pattern);
  bool SetCompoundArray(const std::vector<float>& positions);
  int GetCompoundArray(std::vector<float>& positions);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpPen*
};

}  // namespace draw
