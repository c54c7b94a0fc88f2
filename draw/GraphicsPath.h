// GDI+ path wrapper: figures of lines, arcs, rectangles, ellipses and text.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class FontFamily;
class Graphics;
class Matrix;
class Pen;
class StringFormat;

// Points of a path with one GDI+ point type per point.
struct PathData {
  std::int32_t count = 0;
  std::vector<PointF> points;
  std::vector<std::uint8_t> types;
};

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

  // ---- the remaining operations ----
  // Empty Matrix arguments mean no transform; flatness defaults to 0.25.

  // One point per type byte: fewer points than types is InvalidParameter.
  bool CreateFromPoints(const std::vector<PointF>& points, const std::vector<std::uint8_t>& types,
                        std::optional<int> fillMode = std::nullopt);
  bool CreateFromPointsI(const std::vector<PointI>& points, const std::vector<std::uint8_t>& types,
                         std::optional<int> fillMode = std::nullopt);
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(GraphicsPath& copy);
  int GetFillMode();
  bool SetFillMode(int fillMode);
  // Fills the record with the path's points and types; false, the arrays
  // emptied, for a path without points.
  bool GetData(PathData& data);
  // Resize the array to `count` (default: the path's point count) and fill
  // it; false with the array unchanged when there are no points to read.
  bool GetTypes(std::vector<std::uint8_t>& types, std::optional<int> count = std::nullopt);
  bool GetPoints(std::vector<PointF>& points, std::optional<int> count = std::nullopt);
  bool StartFigure();
  bool CloseAllFigures();
  bool SetMarker();
  bool ClearMarkers();
  bool Reverse();
  // Zeros when the path has no points.
  PointF GetLastPoint();
  bool AddLineI(int x1, int y1, int x2, int y2);
  bool AddLines(const std::vector<PointF>& points);
  bool AddLinesI(const std::vector<PointI>& points);
  bool AddArcI(int x, int y, int width, int height, float startAngle, float sweepAngle);
  bool AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  bool AddBezierI(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  bool AddBeziers(const std::vector<PointF>& points);
  bool AddBeziersI(const std::vector<PointI>& points);
  bool AddCurve(const std::vector<PointF>& points);
  bool AddCurve2(const std::vector<PointF>& points, float tension);
  bool AddCurve3(const std::vector<PointF>& points, int offset, int segments, float tension);
  bool AddCurveI(const std::vector<PointI>& points);
  bool AddCurve2I(const std::vector<PointI>& points, float tension);
  bool AddCurve3I(const std::vector<PointI>& points, int offset, int segments, float tension);
  bool AddClosedCurve(const std::vector<PointF>& points);
  bool AddClosedCurve2(const std::vector<PointF>& points, float tension);
  bool AddClosedCurveI(const std::vector<PointI>& points);
  bool AddClosedCurve2I(const std::vector<PointI>& points, float tension);
  // One closed figure of four quarter-ellipse corners whose ellipses are
  // `percent` (clamped to 1..100) of the width and height. The status is
  // that of closing the figure.
  bool AddRoundedRectangle(float x, float y, float width, float height, int percent);
  bool AddRectangles(const std::vector<RectF>& rects);
  bool AddRectangleI(int x, int y, int width, int height);
  bool AddRectanglesI(const std::vector<RectI>& rects);
  bool AddEllipseI(int x, int y, int width, int height);
  bool AddPieI(int x, int y, int width, int height, float startAngle, float sweepAngle);
  bool AddPolygon(const std::vector<PointF>& points);
  bool AddPolygonI(const std::vector<PointI>& points);
  // Appends `other`; `connect` (default false) joins it to the last figure.
  bool AddPath(const GraphicsPath& other, std::optional<bool> connect = std::nullopt);
  bool AddStringI(const GbkText& text, const FontFamily& family, int emSize, const RectI& layout,
                  std::optional<int> style, const StringFormat& format);
  bool Transform(const Matrix& matrix);
  bool Flatten(const Matrix& matrix, std::optional<float> flatness = std::nullopt);
  bool Widen(const Pen& pen, const Matrix& matrix, std::optional<float> flatness = std::nullopt);
  bool Outline(const Matrix& matrix, std::optional<float> flatness = std::nullopt);
  // Warps the path from `source` onto the destination points (updated in
  // place); warp mode default 0 (perspective).
  bool Warp(std::vector<PointF>& destination, const RectF& source, const Matrix& matrix,
            std::optional<int> warpMode = std::nullopt, std::optional<float> flatness = std::nullopt);
  int GetPointCount();
  bool IsVisiblePoint(float x, float y, const Graphics& graphics);
  bool IsVisiblePointI(int x, int y, const Graphics& graphics);
  bool IsOutlineVisiblePoint(float x, float y, const Pen& pen, const Graphics& graphics);
  bool IsOutlineVisiblePointI(int x, int y, const Pen& pen, const Graphics& graphics);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpPath*
};

}  // namespace draw
