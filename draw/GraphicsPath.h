// GDI+ path wrapper: figures of lines, arcs, rectangles, ellipses and text.
#pragma once

#include <optional>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class FontFamily;
class Matrix;
class Pen;
class StringFormat;

class GraphicsPath : public GdiplusObject {
 public:
  GraphicsPath() = default;
  DRAW_MOVABLE(GraphicsPath)
  ~GraphicsPath() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  bool Delete();
  // Fill mode default 0 (alternate); a path already held is not deleted.
  bool Create(std::optional<int> fillMode = std::nullopt);
  bool Reset();
  bool CloseFigure();
  bool AddLine(float x1, float y1, float x2, float y2);
  bool AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
  bool AddRectangle(float x, float y, float width, float height);
  bool AddEllipse(float x, float y, float width, float height);
  // The outline of `text` in `family` at the whole em size `emSize`; style
  // default 0 (regular); an empty `format` uses GDI+'s default.
  bool AddString(const GbkText& text, const FontFamily& family, int emSize, const RectF& layout,
                 std::optional<int> style, const StringFormat& format);
  // Bounds after `matrix` (empty: none) and widened by `pen` (empty: not
  // widened); zeros when the call fails.
  RectF GetWorldBounds(const Matrix& matrix, const Pen& pen);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpPath*
};

}  // namespace draw
