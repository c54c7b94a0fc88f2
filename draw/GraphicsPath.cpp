#include "draw/GraphicsPath.h"

#include "draw/FlatCall.h"
#include "draw/FontFamily.h"
#include "draw/Graphics.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/StringFormat.h"
#include "draw/TextConversion.h"

namespace draw {
namespace {
constexpr int kAlternate = 0;
constexpr float kDefaultFlatness = 0.25f;
constexpr int kPerspectiveWarp = 0;
constexpr int kMinPercent = 1;
constexpr int kMaxPercent = 100;
// Sweep of one rounded-rectangle corner in degrees; four of them make the full 360 turn.
constexpr float kQuarter = 90.0f;
using flat::Count;
using flat::Data;

// The native path-data block GdipGetPathData fills.
struct NativePathData {
  // The field order and types have to match GDI+'s own path-data record, because the block crosses
  // the API as an untyped pointer and the compiler can't check it.
  INT count;
  PointF* points;
  BYTE* types;
};

// Guards the two creating calls that take parallel arrays. The native count is taken from `types`,
// so 5 points with 4 types pass and the fifth point is ignored, while 3 points with 4 types would
// make GDI+ read past the end of the points.
template <class Point>
bool PointPerType(const std::vector<Point>& points, const std::vector<std::uint8_t>& types) {
  if (points.size() >= types.size()) return true;
  // No GDI+ call is made on this way out, so the status is stored by hand; otherwise callers would
  // see the result of some earlier call.
  lastGdiplusStatus.store(kStatusInvalidParameter);
  return false;
}
}  // namespace

bool GraphicsPath::Delete() { return GDIP_DELETE(GdipDeletePath, handle_); }

bool GraphicsPath::Create(std::optional<int> fillMode) {
  return Adopt(GDIP_CALL(GdipCreatePath, fillMode.value_or(0), &handle_), handle_);
}

// GDI+ also puts the fill mode back to alternate when it empties a path, so a winding path needs
// SetFillMode again afterwards.
bool GraphicsPath::Reset() { return GDIP_OK(GdipResetPath, handle_); }

// Closes just the current figure with a line back to its start; the next segment added then begins
// a new figure.
bool GraphicsPath::CloseFigure() { return GDIP_OK(GdipClosePathFigure, handle_); }

bool GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
  return GDIP_OK(GdipAddPathLine, handle_, x1, y1, x2, y2);
}

// Angles are in degrees, clockwise from the positive x axis, and the rectangle bounds the whole
// ellipse the arc is cut from. If a figure is open, GDI+ joins its last point to the start of the
// arc with a line.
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
  // lstrlenW counts UTF-16 units up to the first zero, so text behind an embedded zero is not
  // added. The count is taken from the converted text because a two-byte GBK character becomes a
  // single unit.
  return GDIP_OK(GdipAddPathString, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), family.GetNativeHandle(),
                 style.value_or(0), static_cast<float>(emSize), &layout, format.GetNativeHandle());
}

RectF GraphicsPath::GetWorldBounds(const Matrix& matrix, const Pen& pen) {
  RectF bounds;
  // The status is not returned, so a caller who must tell an empty path from a failed call has to
  // look at lastGdiplusStatus.
  GDIP_CALL(GdipGetPathWorldBounds, handle_, &bounds, matrix.GetNativeHandle(), pen.GetNativeHandle());
  return bounds;
}

// ---- the remaining operations ----

bool GraphicsPath::CreateFromPoints(const std::vector<PointF>& points, const std::vector<std::uint8_t>& types,
                                    std::optional<int> fillMode) {
  if (!PointPerType(points, types)) return false;
  // The count comes from `types`, which PointPerType has just shown to be no longer than `points`.
  return Adopt(GDIP_CALL(GdipCreatePath2, Data(points), Data(types), Count(types), fillMode.value_or(kAlternate),
                         &handle_),
               handle_);
}

bool GraphicsPath::CreateFromPointsI(const std::vector<PointI>& points, const std::vector<std::uint8_t>& types,
                                     std::optional<int> fillMode) {
  if (!PointPerType(points, types)) return false;
  return Adopt(GDIP_CALL(GdipCreatePath2I, Data(points), Data(types), Count(types), fillMode.value_or(kAlternate),
                         &handle_),
               handle_);
}

bool GraphicsPath::Clone(GraphicsPath& copy) {
  // The clone lands in a local first, so `copy` is only changed through Hand, which gets the
  // status along with the pointer.
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipClonePath, handle_, &received), copy, received);
}

int GraphicsPath::GetFillMode() { return GDIP_GET(int, GdipGetPathFillMode, handle_); }
bool GraphicsPath::SetFillMode(int fillMode) { return GDIP_OK(GdipSetPathFillMode, handle_, fillMode); }

// Works in two steps: ask for the point count, size both arrays to it, then let GDI+ write
// straight into them. If the count can't be read, the record is left as it was.
bool GraphicsPath::GetData(PathData& data) {
  INT count = 0;
  if (GDIP_CALL(GdipGetPointCount, handle_, &count) != kStatusOk) return false;
  data.points.assign(count, PointF{});
  data.types.assign(count, 0);
  // Both arrays have already been resized to zero here, so there is no storage to offer GDI+ and
  // the second call is skipped.
  if (count == 0) return false;
  // The block only borrows the vectors' storage. Neither vector may be resized between this line
  // and the call, or GDI+ would write through stale pointers.
  NativePathData block{count, data.points.data(), data.types.data()};
  if (GDIP_CALL(GdipGetPathData, handle_, static_cast<void*>(&block)) != kStatusOk) return false;
  data.count = block.count;
  return true;
}

bool GraphicsPath::GetTypes(std::vector<std::uint8_t>& types, std::optional<int> count) {
  // An explicit count is used as given and is not compared with the path's own count; zero or a
  // negative value ends the call before the array is touched.
  int n = count ? *count : GetPointCount();
  if (n <= 0) return false;
  types.assign(n, 0);
  return GDIP_OK(GdipGetPathTypes, handle_, types.data(), n);
}

bool GraphicsPath::GetPoints(std::vector<PointF>& points, std::optional<int> count) {
  // Uses the same rule as GetTypes, so calling both with the same count gives arrays whose entries
  // match index by index.
  int n = count ? *count : GetPointCount();
  if (n <= 0) return false;
  points.assign(n, PointF{});
  return GDIP_OK(GdipGetPathPoints, handle_, points.data(), n);
}

// Begins a new figure without closing the current one, which stays open and is stroked without a
// joining line.
bool GraphicsPath::StartFigure() { return GDIP_OK(GdipStartPathFigure, handle_); }
// Closes every figure still open, where CloseFigure deals with the current one alone.
bool GraphicsPath::CloseAllFigures() { return GDIP_OK(GdipClosePathFigures, handle_); }
bool GraphicsPath::SetMarker() { return GDIP_OK(GdipSetPathMarker, handle_); }
bool GraphicsPath::ClearMarkers() { return GDIP_OK(GdipClearPathMarkers, handle_); }
// Reverses the order of the points, so what GetLastPoint reports afterwards is the former first
// point.
bool GraphicsPath::Reverse() { return GDIP_OK(GdipReversePath, handle_); }
PointF GraphicsPath::GetLastPoint() { return GDIP_GET(PointF, GdipGetPathLastPoint, handle_); }

bool GraphicsPath::AddLineI(int x1, int y1, int x2, int y2) { return GDIP_OK(GdipAddPathLineI, handle_, x1, y1, x2, y2); }
bool GraphicsPath::AddLines(const std::vector<PointF>& points) {
  return GDIP_OK(GdipAddPathLine2, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddLinesI(const std::vector<PointI>& points) {
  return GDIP_OK(GdipAddPathLine2I, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddArcI(int x, int y, int width, int height, float startAngle, float sweepAngle) {
  return GDIP_OK(GdipAddPathArcI, handle_, x, y, width, height, startAngle, sweepAngle);
}
bool GraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
  return GDIP_OK(GdipAddPathBezier, handle_, x1, y1, x2, y2, x3, y3, x4, y4);
}
bool GraphicsPath::AddBezierI(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return GDIP_OK(GdipAddPathBezierI, handle_, x1, y1, x2, y2, x3, y3, x4, y4);
}
// The curves share end points, so n curves take 3n + 1 points: 4 points give one curve and 7 give
// two, with points[3] ending the first and starting the second.
bool GraphicsPath::AddBeziers(const std::vector<PointF>& points) {
  return GDIP_OK(GdipAddPathBeziers, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddBeziersI(const std::vector<PointI>& points) {
  return GDIP_OK(GdipAddPathBeziersI, handle_, Data(points), Count(points));
}
// The spline passes through every point and uses GDI+'s default tension; AddCurve2 lets the caller
// choose it, with 0 giving straight lines.
bool GraphicsPath::AddCurve(const std::vector<PointF>& points) {
  return GDIP_OK(GdipAddPathCurve, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddCurve2(const std::vector<PointF>& points, float tension) {
  return GDIP_OK(GdipAddPathCurve2, handle_, Data(points), Count(points), tension);
}
// `offset` is the index of the point where drawing starts and `segments` the number of gaps drawn.
// With 6 points, offset 1 and 3 segments the curve runs from points[1] to points[4], while the
// neighbouring points still shape its ends.
bool GraphicsPath::AddCurve3(const std::vector<PointF>& points, int offset, int segments, float tension) {
  return GDIP_OK(GdipAddPathCurve3, handle_, Data(points), Count(points), offset, segments, tension);
}
bool GraphicsPath::AddCurveI(const std::vector<PointI>& points) {
  return GDIP_OK(GdipAddPathCurveI, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddCurve2I(const std::vector<PointI>& points, float tension) {
  return GDIP_OK(GdipAddPathCurve2I, handle_, Data(points), Count(points), tension);
}
bool GraphicsPath::AddCurve3I(const std::vector<PointI>& points, int offset, int segments, float tension) {
  return GDIP_OK(GdipAddPathCurve3I, handle_, Data(points), Count(points), offset, segments, tension);
}
// The last point is joined to the first by another curved segment, so the first point should not
// be repeated at the end.
bool GraphicsPath::AddClosedCurve(const std::vector<PointF>& points) {
  return GDIP_OK(GdipAddPathClosedCurve, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddClosedCurve2(const std::vector<PointF>& points, float tension) {
  return GDIP_OK(GdipAddPathClosedCurve2, handle_, Data(points), Count(points), tension);
}
bool GraphicsPath::AddClosedCurveI(const std::vector<PointI>& points) {
  return GDIP_OK(GdipAddPathClosedCurveI, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddClosedCurve2I(const std::vector<PointI>& points, float tension) {
  return GDIP_OK(GdipAddPathClosedCurve2I, handle_, Data(points), Count(points), tension);
}

// Adds the corner arcs clockwise from the top right and leaves the straight edges to GDI+, which
// links each arc to the one before it. The order therefore matters: swapping two arcs would send
// the linking lines across the shape.
bool GraphicsPath::AddRoundedRectangle(float x, float y, float width, float height, int percent) {
  percent = percent < kMinPercent ? kMinPercent : (percent > kMaxPercent ? kMaxPercent : percent);
  // The sum is formed in double and rounded to float once, which keeps the far edges as exact as
  // the float calls allow.
  float right = static_cast<float>(static_cast<double>(x) + width);
  float bottom = static_cast<float>(static_cast<double>(y) + height);
  // Corner sizes are full ellipse diameters cut to whole units, not radii: width 200 at 25 percent
  // gives 50, so the curve takes up 25 units of the edge, and width 33 at 50 percent gives 16.5,
  // cut to 16. At 100 percent the arcs meet and form an ellipse.
  float cw = static_cast<float>(static_cast<int>(static_cast<double>(width) * percent / 100.0));
  float ch = static_cast<float>(static_cast<int>(static_cast<double>(height) * percent / 100.0));
  // Top right corner, from the top of its ellipse (270 degrees) round to its right side (360).
  GDIP_CALL(GdipAddPathArc, handle_, right - cw, y, cw, ch, 270.0f, kQuarter);
  GDIP_CALL(GdipAddPathArc, handle_, right - cw, bottom - ch, cw, ch, 0.0f, kQuarter);
  GDIP_CALL(GdipAddPathArc, handle_, x, bottom - ch, cw, ch, 90.0f, kQuarter);
  // Top left corner; it ends at x + cw / 2 on the top edge, so that edge is the one side still
  // missing.
  GDIP_CALL(GdipAddPathArc, handle_, x, y, cw, ch, 180.0f, kQuarter);
  // Closing draws the top edge back to the start of the first arc and keeps later segments from
  // being attached to this figure.
  return GDIP_OK(GdipClosePathFigure, handle_);
}

bool GraphicsPath::AddRectangles(const std::vector<RectF>& rects) {
  return GDIP_OK(GdipAddPathRectangles, handle_, Data(rects), Count(rects));
}
bool GraphicsPath::AddRectangleI(int x, int y, int width, int height) {
  return GDIP_OK(GdipAddPathRectangleI, handle_, x, y, width, height);
}
bool GraphicsPath::AddRectanglesI(const std::vector<RectI>& rects) {
  return GDIP_OK(GdipAddPathRectanglesI, handle_, Data(rects), Count(rects));
}
bool GraphicsPath::AddEllipseI(int x, int y, int width, int height) {
  return GDIP_OK(GdipAddPathEllipseI, handle_, x, y, width, height);
}
bool GraphicsPath::AddPieI(int x, int y, int width, int height, float startAngle, float sweepAngle) {
  return GDIP_OK(GdipAddPathPieI, handle_, x, y, width, height, startAngle, sweepAngle);
}
// GDI+ closes the polygon itself, so the first point need not be repeated at the end.
bool GraphicsPath::AddPolygon(const std::vector<PointF>& points) {
  return GDIP_OK(GdipAddPathPolygon, handle_, Data(points), Count(points));
}
bool GraphicsPath::AddPolygonI(const std::vector<PointI>& points) {
  return GDIP_OK(GdipAddPathPolygonI, handle_, Data(points), Count(points));
}
// Joining only has an effect when the last figure here and the first figure of `other` are both
// open; a closed figure is not reopened.
bool GraphicsPath::AddPath(const GraphicsPath& other, std::optional<bool> connect) {
  return GDIP_OK(GdipAddPathPath, handle_, other.GetNativeHandle(), connect.value_or(false) ? TRUE : FALSE);
}
bool GraphicsPath::AddStringI(const GbkText& text, const FontFamily& family, int emSize, const RectI& layout,
                              std::optional<int> style, const StringFormat& format) {
  ByteSet wide = ToUtf16(text);
  // Only the layout rectangle is integer here; the em size still goes to GDI+ as a float, and the
  // length again stops at the first zero unit.
  return GDIP_OK(GdipAddPathStringI, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), family.GetNativeHandle(),
                 style.value_or(0), static_cast<float>(emSize), &layout, format.GetNativeHandle());
}

bool GraphicsPath::Transform(const Matrix& matrix) { return GDIP_OK(GdipTransformPath, handle_, matrix.GetNativeHandle()); }
// Replaces curves by line segments. Flatness is the largest allowed distance between curve and
// segments, so a smaller value gives more points. The matrix is applied first, so the tolerance
// holds for the transformed path.
bool GraphicsPath::Flatten(const Matrix& matrix, std::optional<float> flatness) {
  return GDIP_OK(GdipFlattenPath, handle_, matrix.GetNativeHandle(), flatness.value_or(kDefaultFlatness));
}
// Turns the path into the outline of the area the pen would cover, so filling the result looks
// like stroking the original.
bool GraphicsPath::Widen(const Pen& pen, const Matrix& matrix, std::optional<float> flatness) {
  return GDIP_OK(GdipWidenPath, handle_, pen.GetNativeHandle(), matrix.GetNativeHandle(),
                 flatness.value_or(kDefaultFlatness));
}
bool GraphicsPath::Outline(const Matrix& matrix, std::optional<float> flatness) {
  return GDIP_OK(GdipWindingModeOutline, handle_, matrix.GetNativeHandle(), flatness.value_or(kDefaultFlatness));
}
bool GraphicsPath::Warp(std::vector<PointF>& destination, const RectF& source, const Matrix& matrix,
                        std::optional<int> warpMode, std::optional<float> flatness) {
  // The native call takes the matrix before the points, unlike this signature. GDI+ expects three
  // or four destination points; with three, the fourth corner is derived so that they form a
  // parallelogram.
  return GDIP_OK(GdipWarpPath, handle_, matrix.GetNativeHandle(), Data(destination), Count(destination), source.x,
                 source.y, source.width, source.height, warpMode.value_or(kPerspectiveWarp),
                 flatness.value_or(kDefaultFlatness));
}

int GraphicsPath::GetPointCount() { return GDIP_GET(INT, GdipGetPointCount, handle_); }

bool GraphicsPath::IsVisiblePoint(float x, float y, const Graphics& graphics) {
  // BOOL is an integer type, so it is compared with FALSE and not with TRUE: every nonzero answer
  // counts as a hit.
  return GDIP_GET(BOOL, GdipIsVisiblePathPoint, handle_, x, y, graphics.GetNativeHandle()) != FALSE;
}
bool GraphicsPath::IsVisiblePointI(int x, int y, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsVisiblePathPointI, handle_, x, y, graphics.GetNativeHandle()) != FALSE;
}
// Tests the stroke and not the interior: the point has to lie on the line `pen` would draw, so a
// wider pen gives a larger target.
bool GraphicsPath::IsOutlineVisiblePoint(float x, float y, const Pen& pen, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsOutlineVisiblePathPoint, handle_, x, y, pen.GetNativeHandle(),
                  graphics.GetNativeHandle()) != FALSE;
}
bool GraphicsPath::IsOutlineVisiblePointI(int x, int y, const Pen& pen, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsOutlineVisiblePathPointI, handle_, x, y, pen.GetNativeHandle(),
                  graphics.GetNativeHandle()) != FALSE;
}

}  // namespace draw
