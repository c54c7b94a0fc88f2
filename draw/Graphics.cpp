#include "draw/Graphics.h"

#include "draw/Brush.h"
#include "draw/FlatCall.h"
#include "draw/Font.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/Region.h"
#include "draw/StringFormat.h"
#include "draw/TextConversion.h"

namespace draw {
namespace {
// Argb packs alpha, red, green and blue from the top byte down, so the leading FF makes the white
// opaque.
constexpr Argb kOpaqueWhite = 0xFFFFFFFF;
// GDI+'s UnitPixel: source rectangles are measured in image pixels unless the caller names another
// unit.
constexpr int kPixelUnit = 2;
// Replace discards the clip set before, while other modes combine with it. With a clip from x 0 to
// 100 and a new rectangle from 50 to 150, replace leaves 50 to 150 and intersect (1) leaves 50 to
// 100.
constexpr int kReplaceClip = 0;
// A prepended change applies to points before the transform already set. A translation by (10, 0)
// prepended to a scale of 2 sends (1, 1) to (11, 1) and then to (22, 2); appended (1), it would
// give (12, 2).
constexpr int kPrepend = 0;
// Alternate fills a point when a ray from it crosses the outline an odd number of times, so the
// centre of a five-pointed star drawn in one stroke stays empty; winding (1) fills it.
constexpr int kAlternate = 0;
// Flag bit saying that the text holds characters to be mapped to glyphs. Without it GDI+ takes the
// 16-bit values as glyph indices.
constexpr int kDriverCmapLookup = 1;
// Flag bit that lets GDI+ work out the advances itself, so just the first glyph needs a position.
constexpr int kDriverRealizedAdvance = 4;
using flat::Count;
using flat::Data;

// Drops the function's type so that it can travel as a plain pointer argument. GDI+ calls it back
// through its own signature, so MetafileCallback has to match that.
void* Callback(MetafileCallback callback) { return reinterpret_cast<void*>(callback); }

// Three corners fix a parallelogram: upper left, upper right and lower left, in that order. GDI+
// derives the fourth, so (0, 0), (10, 0), (0, 5) imply (10, 5). The coordinate type comes from
// Point, which cannot be deduced and must be named at the call: float for PointF, int for PointI.
template <class Point>
std::vector<Point> Corners(decltype(Point::x) x1, decltype(Point::x) y1, decltype(Point::x) x2,
                           decltype(Point::x) y2, decltype(Point::x) x3, decltype(Point::x) y3) {
  return {Point{x1, y1}, Point{x2, y2}, Point{x3, y3}};
}
}  // namespace

// An empty wrapper makes no native call and gives false; otherwise the wrapper is empty
// afterwards, even when the deletion fails.
bool Graphics::Delete() { return GDIP_DELETE(GdipDeleteGraphics, handle_); }

// The test is whether a device was passed, not whether it is null: a null HANDLE given explicitly
// still takes the two-argument route. The device context must outlive the graphics made from it.
bool Graphics::CreateFromHdc(HDC dc, std::optional<HANDLE> device) {
  int status = device ? GDIP_CALL(GdipCreateFromHDC2, dc, *device, &handle_) : GDIP_CALL(GdipCreateFromHDC, dc, &handle_);
  return Adopt(status, handle_);
}

// The graphics draws into the image's own pixels, so the image must stay alive until this graphics
// is deleted.
bool Graphics::CreateFromImage(const Image& image) {
  return Adopt(GDIP_CALL(GdipGetImageGraphicsContext, image.GetNativeHandle(), &handle_), handle_);
}

// Like the quality setters after it, this changes how later calls render and leaves what is
// already drawn alone.
bool Graphics::SetCompositingQuality(int quality) { return GDIP_OK(GdipSetCompositingQuality, handle_, quality); }

bool Graphics::SetSmoothingMode(int mode) { return GDIP_OK(GdipSetSmoothingMode, handle_, mode); }

bool Graphics::SetTextRenderingHint(int hint) { return GDIP_OK(GdipSetTextRenderingHint, handle_, hint); }

bool Graphics::SetInterpolationMode(int mode) { return GDIP_OK(GdipSetInterpolationMode, handle_, mode); }

bool Graphics::SetPixelOffsetMode(int mode) { return GDIP_OK(GdipSetPixelOffsetMode, handle_, mode); }

bool Graphics::DrawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
  return GDIP_OK(GdipDrawLine, handle_, pen.GetNativeHandle(), x1, y1, x2, y2);
}

// The pen runs centred on the outline, so half its width falls outside the given rectangle.
// FillRectangle stays within it.
bool Graphics::DrawRectangle(const Pen& pen, float x, float y, float width, float height) {
  return GDIP_OK(GdipDrawRectangle, handle_, pen.GetNativeHandle(), x, y, width, height);
}

bool Graphics::DrawPath(const Pen& pen, const GraphicsPath& path) {
  return GDIP_OK(GdipDrawPath, handle_, pen.GetNativeHandle(), path.GetNativeHandle());
}

// Only an absent colour becomes white. An explicit 0 is kept and clears to full transparency.
bool Graphics::Clear(std::optional<Argb> colour) {
  return GDIP_OK(GdipGraphicsClear, handle_, colour.value_or(kOpaqueWhite));
}

bool Graphics::FillRectangle(const Brush& brush, float x, float y, float width, float height) {
  return GDIP_OK(GdipFillRectangle, handle_, brush.GetNativeHandle(), x, y, width, height);
}

bool Graphics::FillPath(const Brush& brush, const GraphicsPath& path) {
  return GDIP_OK(GdipFillPath, handle_, brush.GetNativeHandle(), path.GetNativeHandle());
}

// The layout rectangle positions and wraps the text. A width or height of 0 sets no limit in that
// direction.
bool Graphics::DrawString(const GbkText& text, const Font& font, const Brush& brush, const RectF& layout,
                          const StringFormat& format) {
  ByteSet wide = ToUtf16(text);
  // The length counts UTF-16 units up to the terminator, not bytes or GBK characters: a two-byte
  // GBK character converted to one unit counts as 1.
  return GDIP_OK(GdipDrawString, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), font.GetNativeHandle(),
                 &layout, format.GetNativeHandle(), brush.GetNativeHandle());
}

// Takes the same text, font, layout and format as DrawString so that the bounds match what would
// be drawn; measuring with another format can give a different size.
bool Graphics::MeasureString(const GbkText& text, const Font& font, const RectF& layout, const StringFormat& format,
                             RectF& bounds) {
  ByteSet wide = ToUtf16(text);
  // The two null pointers decline the optional counts of characters fitted and lines filled.
  return GDIP_OK(GdipMeasureString, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)), font.GetNativeHandle(),
                 &layout, format.GetNativeHandle(), &bounds, nullptr, nullptr);
}

// Without a target size GDI+ keeps the image's physical size: 300 pixels at 300 dpi come out 96
// pixels wide on a 96 dpi graphics. DrawImageRect fixes the size instead.
bool Graphics::DrawImage(const Image& image, float x, float y) {
  return GDIP_OK(GdipDrawImage, handle_, image.GetNativeHandle(), x, y);
}

// Stretches the whole image into the target rectangle without keeping its proportions: a 200 by
// 100 image drawn into 50 by 50 shrinks to a quarter across and a half down.
bool Graphics::DrawImageRect(const Image& image, float x, float y, float width, float height,
                             std::optional<int> sourceUnit) {
  float sourceWidth = static_cast<float>(image.GetWidth());
  float sourceHeight = static_cast<float>(image.GetHeight());
  // The source starts at (0, 0) and spans the full image. The three nulls mean no image
  // attributes, no abort callback and no callback data.
  return GDIP_OK(GdipDrawImageRectRect, handle_, image.GetNativeHandle(), x, y, width, height, 0.0f, 0.0f,
                 sourceWidth, sourceHeight, sourceUnit.value_or(kPixelUnit), nullptr, nullptr, nullptr);
}

// Takes a source part but no target size, so the part is not stretched to fit; DrawImageRectRect
// does that.
bool Graphics::DrawImagePointRect(const Image& image, float x, float y, float sourceX, float sourceY,
                                  float sourceWidth, float sourceHeight, std::optional<int> sourceUnit) {
  return GDIP_OK(GdipDrawImagePointRect, handle_, image.GetNativeHandle(), x, y, sourceX, sourceY, sourceWidth,
                 sourceHeight, sourceUnit.value_or(kPixelUnit));
}

// The path is taken through the world transform in force at this call. Changing the transform
// afterwards does not move the clip.
bool Graphics::SetClipPath(const GraphicsPath& path, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipPath, handle_, path.GetNativeHandle(), combineMode.value_or(kReplaceClip));
}

bool Graphics::SetClipRect(float x, float y, float width, float height, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipRect, handle_, x, y, width, height, combineMode.value_or(kReplaceClip));
}

// Makes the clip infinite again, whatever was combined into it. To return to an earlier clip
// instead, pair Save with Restore.
bool Graphics::ResetClip() { return GDIP_OK(GdipResetClip, handle_); }

// ---- the remaining operations ----

int Graphics::Flush(std::optional<int> intention) { return GDIP_QUIET(GdipFlush, handle_, intention.value_or(0)); }

// Unlike the device in CreateFromHdc, the value counts here: an absent icm and an explicit false
// both take the plain route, and true asks for colour management.
bool Graphics::CreateFromHwnd(HWND window, std::optional<bool> icm) {
  int status = icm.value_or(false) ? GDIP_CALL(GdipCreateFromHWNDICM, window, &handle_)
                                   : GDIP_CALL(GdipCreateFromHWND, window, &handle_);
  return Adopt(status, handle_);
}

// Each context obtained here must go back through ReleaseDc. Until then the graphics is busy, and
// drawing calls on it fail.
HDC Graphics::GetDc() { return GDIP_GET(HDC, GdipGetDC, handle_); }
// Takes the context that GetDc returned on this same graphics. Drawing through GDI+ can resume
// after it.
bool Graphics::ReleaseDc(HDC dc) { return GDIP_OK(GdipReleaseDC, handle_, dc); }
int Graphics::GetCompositingMode() { return GDIP_GET(int, GdipGetCompositingMode, handle_); }
// Mode 0 blends new colours over the old by their alpha. Mode 1 overwrites, so a half-transparent
// colour replaces the pixel, alpha included.
bool Graphics::SetCompositingMode(int mode) { return GDIP_OK(GdipSetCompositingMode, handle_, mode); }
// Unlike the single-value getters, this has two results, so they go to the references and the
// return value tells whether the call worked.
bool Graphics::GetRenderingOrigin(int& x, int& y) { return GDIP_OK(GdipGetRenderingOrigin, handle_, &x, &y); }
// The origin anchors dithering and hatch patterns; it does not move shapes, which is the
// transform's work.
bool Graphics::SetRenderingOrigin(int x, int y) { return GDIP_OK(GdipSetRenderingOrigin, handle_, x, y); }
int Graphics::GetCompositingQuality() { return GDIP_GET(int, GdipGetCompositingQuality, handle_); }
int Graphics::GetSmoothingMode() { return GDIP_GET(int, GdipGetSmoothingMode, handle_); }
int Graphics::GetTextRenderingHint() { return GDIP_GET(int, GdipGetTextRenderingHint, handle_); }
int Graphics::GetInterpolationMode() { return GDIP_GET(int, GdipGetInterpolationMode, handle_); }
int Graphics::GetPixelOffsetMode() { return GDIP_GET(int, GdipGetPixelOffsetMode, handle_); }

// Replaces the whole transform, while the Multiply, Translate, Scale and Rotate methods below
// build on the current one.
bool Graphics::SetWorldTransform(const Matrix& matrix) {
  return GDIP_OK(GdipSetWorldTransform, handle_, matrix.GetNativeHandle());
}
// GDI+ fills an existing native matrix, so the wrapper must already hold one. Its handle stays the
// same and just the elements change.
bool Graphics::GetWorldTransform(Matrix& matrix) {
  return GDIP_OK(GdipGetWorldTransform, handle_, matrix.GetNativeHandle());
}
// Sets the identity. Page unit and page scale are separate and stay as they are.
bool Graphics::ResetWorldTransform() { return GDIP_OK(GdipResetWorldTransform, handle_); }
// Order matters because matrix products do not commute; without one, the given matrix applies
// first and the current transform after it.
bool Graphics::MultiplyWorldTransform(const Matrix& matrix, std::optional<int> order) {
  return GDIP_OK(GdipMultiplyWorldTransform, handle_, matrix.GetNativeHandle(), order.value_or(kPrepend));
}
bool Graphics::TranslateWorldTransform(float dx, float dy, std::optional<int> order) {
  return GDIP_OK(GdipTranslateWorldTransform, handle_, dx, dy, order.value_or(kPrepend));
}
// Factors of 1 change nothing and a negative factor mirrors. Scaling also affects pen widths given
// in world units.
bool Graphics::ScaleWorldTransform(float sx, float sy, std::optional<int> order) {
  return GDIP_OK(GdipScaleWorldTransform, handle_, sx, sy, order.value_or(kPrepend));
}
// The angle is in degrees, clockwise on a y-down surface: 90 sends (1, 0) to (0, 1).
bool Graphics::RotateWorldTransform(float angle, std::optional<int> order) {
  return GDIP_OK(GdipRotateWorldTransform, handle_, angle, order.value_or(kPrepend));
}

// The page transform runs after the world transform and turns page units into device pixels. With
// unit 3 (points) on a 96 dpi graphics, a length of 72 becomes 96 pixels.
bool Graphics::SetPageUnit(int unit) { return GDIP_OK(GdipSetPageUnit, handle_, unit); }
int Graphics::GetPageUnit() { return GDIP_GET(int, GdipGetPageUnit, handle_); }
// Multiplies the page unit's conversion: a scale of 2 with pixel units makes a length of 10 cover
// 20 pixels.
bool Graphics::SetPageScale(float scale) { return GDIP_OK(GdipSetPageScale, handle_, scale); }
float Graphics::GetPageScale() { return GDIP_GET(float, GdipGetPageScale, handle_); }
float Graphics::GetDpiX() { return GDIP_GET(float, GdipGetDpiX, handle_); }
float Graphics::GetDpiY() { return GDIP_GET(float, GdipGetDpiY, handle_); }

// Converts the points in place, so the caller's originals are lost. Spaces are 0 for world, 1 for
// page and 2 for device: with a world scale of 2 and pixel pages, (3, 4) taken from 0 to 2 becomes
// (6, 8).
bool Graphics::TransformPoints(int destinationSpace, int sourceSpace, std::vector<PointF>& points) {
  return GDIP_OK(GdipTransformPoints, handle_, destinationSpace, sourceSpace, Data(points), Count(points));
}
// Results are whole numbers, so a round trip through a fractional scale may not return the
// starting points.
bool Graphics::TransformPointsI(int destinationSpace, int sourceSpace, std::vector<PointI>& points) {
  return GDIP_OK(GdipTransformPointsI, handle_, destinationSpace, sourceSpace, Data(points), Count(points));
}

Argb Graphics::GetNearestColor(Argb colour) {
  // The colour is both input and output. If the call leaves it untouched, the caller gets its own
  // colour back.
  GDIP_CALL(GdipGetNearestColor, handle_, &colour);
  return colour;
}

bool Graphics::DrawLineI(const Pen& pen, int x1, int y1, int x2, int y2) {
  return GDIP_OK(GdipDrawLineI, handle_, pen.GetNativeHandle(), x1, y1, x2, y2);
}
// Joins neighbouring points and leaves the figure open: 4 points give 3 segments. DrawPolygon adds
// the closing one.
bool Graphics::DrawLines(const Pen& pen, const std::vector<PointF>& points) {
  return GDIP_OK(GdipDrawLines, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawLinesI(const Pen& pen, const std::vector<PointI>& points) {
  return GDIP_OK(GdipDrawLinesI, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
// The rectangle bounds the full ellipse of which the arc is a part. Angles are in degrees,
// clockwise from the x axis, and the sweep is relative to the start: 30 and 60 end at 90.
bool Graphics::DrawArc(const Pen& pen, float x, float y, float width, float height, float startAngle,
                       float sweepAngle) {
  return GDIP_OK(GdipDrawArc, handle_, pen.GetNativeHandle(), x, y, width, height, startAngle, sweepAngle);
}
bool Graphics::DrawArcI(const Pen& pen, int x, int y, int width, int height, float startAngle, float sweepAngle) {
  return GDIP_OK(GdipDrawArcI, handle_, pen.GetNativeHandle(), x, y, width, height, startAngle, sweepAngle);
}
// The curve starts at the first point and ends at the fourth; the two between pull it and are not
// normally on it.
bool Graphics::DrawBezier(const Pen& pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4) {
  return GDIP_OK(GdipDrawBezier, handle_, pen.GetNativeHandle(), x1, y1, x2, y2, x3, y3, x4, y4);
}
bool Graphics::DrawBezierI(const Pen& pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return GDIP_OK(GdipDrawBezierI, handle_, pen.GetNativeHandle(), x1, y1, x2, y2, x3, y3, x4, y4);
}
// Each curve after the first starts at the previous end and adds 3 points, so the count must be 1
// plus a multiple of 3: 4 points give one curve, 7 give two.
bool Graphics::DrawBeziers(const Pen& pen, const std::vector<PointF>& points) {
  return GDIP_OK(GdipDrawBeziers, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawBeziersI(const Pen& pen, const std::vector<PointI>& points) {
  return GDIP_OK(GdipDrawBeziersI, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawRectangleI(const Pen& pen, int x, int y, int width, int height) {
  return GDIP_OK(GdipDrawRectangleI, handle_, pen.GetNativeHandle(), x, y, width, height);
}
// Outlines the whole array in one native call, so there is one status for all rectangles.
bool Graphics::DrawRectangles(const Pen& pen, const std::vector<RectF>& rects) {
  return GDIP_OK(GdipDrawRectangles, handle_, pen.GetNativeHandle(), Data(rects), Count(rects));
}
bool Graphics::DrawRectanglesI(const Pen& pen, const std::vector<RectI>& rects) {
  return GDIP_OK(GdipDrawRectanglesI, handle_, pen.GetNativeHandle(), Data(rects), Count(rects));
}
bool Graphics::DrawEllipse(const Pen& pen, float x, float y, float width, float height) {
  return GDIP_OK(GdipDrawEllipse, handle_, pen.GetNativeHandle(), x, y, width, height);
}
bool Graphics::DrawEllipseI(const Pen& pen, int x, int y, int width, int height) {
  return GDIP_OK(GdipDrawEllipseI, handle_, pen.GetNativeHandle(), x, y, width, height);
}
// Same angles as DrawArc, but two lines join the arc's ends to the ellipse's centre.
bool Graphics::DrawPie(const Pen& pen, float x, float y, float width, float height, float startAngle,
                       float sweepAngle) {
  return GDIP_OK(GdipDrawPie, handle_, pen.GetNativeHandle(), x, y, width, height, startAngle, sweepAngle);
}
bool Graphics::DrawPieI(const Pen& pen, int x, int y, int width, int height, float startAngle, float sweepAngle) {
  return GDIP_OK(GdipDrawPieI, handle_, pen.GetNativeHandle(), x, y, width, height, startAngle, sweepAngle);
}
// GDI+ closes the figure itself, so the first point need not be repeated at the end.
bool Graphics::DrawPolygon(const Pen& pen, const std::vector<PointF>& points) {
  return GDIP_OK(GdipDrawPolygon, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawPolygonI(const Pen& pen, const std::vector<PointI>& points) {
  return GDIP_OK(GdipDrawPolygonI, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
// The curve passes through each point, unlike the control points of DrawBeziers, and uses GDI+'s
// default tension of 0.5.
bool Graphics::DrawCurve(const Pen& pen, const std::vector<PointF>& points) {
  return GDIP_OK(GdipDrawCurve, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawCurveI(const Pen& pen, const std::vector<PointI>& points) {
  return GDIP_OK(GdipDrawCurveI, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
// Tension 0 gives straight segments; larger values bend the curve more tightly at the points.
bool Graphics::DrawCurve2(const Pen& pen, const std::vector<PointF>& points, float tension) {
  return GDIP_OK(GdipDrawCurve2, handle_, pen.GetNativeHandle(), Data(points), Count(points), tension);
}
bool Graphics::DrawCurve2I(const Pen& pen, const std::vector<PointI>& points, float tension) {
  return GDIP_OK(GdipDrawCurve2I, handle_, pen.GetNativeHandle(), Data(points), Count(points), tension);
}
// Draws part of the curve: offset is the index of the starting point and segments the number of
// pieces. With 5 points, offset 1 and 2 segments run from points[1] to points[3]. The undrawn
// points still shape the ends, so passing a shortened array would give a different curve.
bool Graphics::DrawCurve3(const Pen& pen, const std::vector<PointF>& points, int offset, int segments,
                          float tension) {
  return GDIP_OK(GdipDrawCurve3, handle_, pen.GetNativeHandle(), Data(points), Count(points), offset, segments,
                 tension);
}
bool Graphics::DrawCurve3I(const Pen& pen, const std::vector<PointI>& points, int offset, int segments,
                           float tension) {
  return GDIP_OK(GdipDrawCurve3I, handle_, pen.GetNativeHandle(), Data(points), Count(points), offset, segments,
                 tension);
}
// Adds a curved piece from the last point back to the first, so n points give n pieces.
bool Graphics::DrawClosedCurve(const Pen& pen, const std::vector<PointF>& points) {
  return GDIP_OK(GdipDrawClosedCurve, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawClosedCurveI(const Pen& pen, const std::vector<PointI>& points) {
  return GDIP_OK(GdipDrawClosedCurveI, handle_, pen.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::DrawClosedCurve2(const Pen& pen, const std::vector<PointF>& points, float tension) {
  return GDIP_OK(GdipDrawClosedCurve2, handle_, pen.GetNativeHandle(), Data(points), Count(points), tension);
}
bool Graphics::DrawClosedCurve2I(const Pen& pen, const std::vector<PointI>& points, float tension) {
  return GDIP_OK(GdipDrawClosedCurve2I, handle_, pen.GetNativeHandle(), Data(points), Count(points), tension);
}

// Unpacks the record for the same native function that FillRectangle uses, so both give the same
// result.
bool Graphics::FillRectangleRect(const Brush& brush, const RectF& rect) {
  return GDIP_OK(GdipFillRectangle, handle_, brush.GetNativeHandle(), rect.x, rect.y, rect.width, rect.height);
}
bool Graphics::FillRectangleI(const Brush& brush, int x, int y, int width, int height) {
  return GDIP_OK(GdipFillRectangleI, handle_, brush.GetNativeHandle(), x, y, width, height);
}
// Overlapping rectangles are not cut out of each other, so no fill mode is needed here, unlike
// FillPolygon.
bool Graphics::FillRectangles(const Brush& brush, const std::vector<RectF>& rects) {
  return GDIP_OK(GdipFillRectangles, handle_, brush.GetNativeHandle(), Data(rects), Count(rects));
}
bool Graphics::FillRectanglesI(const Brush& brush, const std::vector<RectI>& rects) {
  return GDIP_OK(GdipFillRectanglesI, handle_, brush.GetNativeHandle(), Data(rects), Count(rects));
}
// The fill mode matters where the outline crosses itself or one loop lies inside another; for a
// simple outline both modes give the same area.
bool Graphics::FillPolygon(const Brush& brush, const std::vector<PointF>& points, std::optional<int> fillMode) {
  return GDIP_OK(GdipFillPolygon, handle_, brush.GetNativeHandle(), Data(points), Count(points),
                 fillMode.value_or(kAlternate));
}
bool Graphics::FillPolygonI(const Brush& brush, const std::vector<PointI>& points, std::optional<int> fillMode) {
  return GDIP_OK(GdipFillPolygonI, handle_, brush.GetNativeHandle(), Data(points), Count(points),
                 fillMode.value_or(kAlternate));
}
bool Graphics::FillEllipse(const Brush& brush, float x, float y, float width, float height) {
  return GDIP_OK(GdipFillEllipse, handle_, brush.GetNativeHandle(), x, y, width, height);
}
bool Graphics::FillEllipseI(const Brush& brush, int x, int y, int width, int height) {
  return GDIP_OK(GdipFillEllipseI, handle_, brush.GetNativeHandle(), x, y, width, height);
}
// The filled slice is bounded by the arc and the two radii, with angles as in DrawPie.
bool Graphics::FillPie(const Brush& brush, float x, float y, float width, float height, float startAngle,
                       float sweepAngle) {
  return GDIP_OK(GdipFillPie, handle_, brush.GetNativeHandle(), x, y, width, height, startAngle, sweepAngle);
}
bool Graphics::FillPieI(const Brush& brush, int x, int y, int width, int height, float startAngle,
                        float sweepAngle) {
  return GDIP_OK(GdipFillPieI, handle_, brush.GetNativeHandle(), x, y, width, height, startAngle, sweepAngle);
}
// Takes neither tension nor fill mode and leaves both to GDI+'s defaults. FillClosedCurve2 lets
// the caller set them.
bool Graphics::FillClosedCurve(const Brush& brush, const std::vector<PointF>& points) {
  return GDIP_OK(GdipFillClosedCurve, handle_, brush.GetNativeHandle(), Data(points), Count(points));
}
// Tension must be given while the fill mode may be left out, in which case areas the curve
// encloses twice stay empty.
bool Graphics::FillClosedCurve2(const Brush& brush, const std::vector<PointF>& points, float tension,
                                std::optional<int> fillMode) {
  return GDIP_OK(GdipFillClosedCurve2, handle_, brush.GetNativeHandle(), Data(points), Count(points), tension,
                 fillMode.value_or(kAlternate));
}
bool Graphics::FillClosedCurveI(const Brush& brush, const std::vector<PointI>& points) {
  return GDIP_OK(GdipFillClosedCurveI, handle_, brush.GetNativeHandle(), Data(points), Count(points));
}
bool Graphics::FillClosedCurve2I(const Brush& brush, const std::vector<PointI>& points, float tension,
                                 std::optional<int> fillMode) {
  return GDIP_OK(GdipFillClosedCurve2I, handle_, brush.GetNativeHandle(), Data(points), Count(points), tension,
                 fillMode.value_or(kAlternate));
}
// The region must hold a native region. The current clip still limits what is painted.
bool Graphics::FillRegion(const Brush& brush, const Region& region) {
  return GDIP_OK(GdipFillRegion, handle_, brush.GetNativeHandle(), region.GetNativeHandle());
}

bool Graphics::DrawStringWide(const ByteSet& text, const Font& font, const Brush& brush, const RectF& layout,
                              const StringFormat& format) {
  // Counted within the byte set: a missing terminator is never read past.
  const wchar_t* characters = Utf16Chars(text);
  // Sizes are in bytes and a wchar_t takes 2, so an odd last byte is dropped: 7 bytes leave room
  // for 3 characters.
  int room = static_cast<int>(text.size() / sizeof(wchar_t));
  int length = 0;
  while (length < room && characters[length] != L'\0') ++length;
  // With nothing to draw, an empty literal stands in so that GDI+ gets a valid pointer even when
  // the byte set has no data.
  return GDIP_OK(GdipDrawString, handle_, length > 0 ? characters : L"", length, font.GetNativeHandle(), &layout,
                 format.GetNativeHandle(), brush.GetNativeHandle());
}

// Finds where parts of a text would land. The ranges themselves come from the format, and count
// should match the number set on it; regions receives one area for each.
bool Graphics::MeasureCharacterRanges(const GbkText& text, const Font& font, const RectF& layout,
                                      const StringFormat& format, int count, std::vector<Region>& regions) {
  // Checked before resize, where a negative count would turn into a huge unsigned size. Zero
  // passes and leaves the vector empty.
  if (count < 0) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  // Clearing first destroys the old wrappers, so the resize gives count empty ones and no earlier
  // handle is carried over.
  regions.clear();
  regions.resize(count);
  std::vector<void*> handles;
  for (Region& region : regions) {
    // GDI+ fills regions that already exist rather than making them, so each wrapper gets a native
    // region before the call.
    region.Create();
    // Handles are gathered in vector order, so regions[i] receives the area of the format's range
    // i. The wrappers keep ownership, and the array is just a view for the call.
    handles.push_back(region.GetNativeHandle());
  }
  ByteSet wide = ToUtf16(text);
  return GDIP_OK(GdipMeasureCharacterRanges, handle_, Utf16Chars(wide), lstrlenW(Utf16Chars(wide)),
                 font.GetNativeHandle(), layout, format.GetNativeHandle(), count, Data(handles));
}

// Places glyphs at positions chosen by the caller, without the wrapping and alignment of
// DrawString, which is why no layout or format is taken.
bool Graphics::DrawDriverString(const GbkText& text, const Font& font, const Brush& brush,
                                std::vector<PointF>& positions, std::optional<int> flags, const Matrix& matrix) {
  ByteSet wide = ToUtf16(text);
  int length = lstrlenW(Utf16Chars(wide));
  // Given flags replace the default instead of adding to it. Passing 4 alone drops the character
  // lookup, so a caller wanting both passes 5.
  int options = flags.value_or(kDriverCmapLookup);
  // GDI+ reads one position for each UTF-16 unit, or just the first when it works out the
  // advances. A text of 3 units needs 3 points with flags 1 and 1 point with flags 5; an empty
  // text needs none.
  std::size_t needed = (options & kDriverRealizedAdvance) ? (length > 0 ? 1 : 0) : static_cast<std::size_t>(length);
  // GDI+ is told the text length but not the number of positions, so a short array would be read
  // past its end. Surplus positions are accepted.
  if (positions.size() < needed) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  return GDIP_OK(GdipDrawDriverString, handle_, Utf16Chars(wide), length, font.GetNativeHandle(),
                 brush.GetNativeHandle(), Data(positions), options, matrix.GetNativeHandle());
}

// The contrast is part of the graphics' state and affects how smoothed text is rendered from the
// next call on.
bool Graphics::SetTextContrast(unsigned contrast) { return GDIP_OK(GdipSetTextContrast, handle_, contrast); }
unsigned Graphics::GetTextContrast() { return GDIP_GET(UINT, GdipGetTextContrast, handle_); }

bool Graphics::DrawImageI(const Image& image, int x, int y) {
  return GDIP_OK(GdipDrawImageI, handle_, image.GetNativeHandle(), x, y);
}
bool Graphics::DrawCachedBitmap(const GdiplusObject& cachedBitmap, float x, float y) {
  return GDIP_OK(GdipDrawCachedBitmap, handle_, cachedBitmap.GetNativeHandle(), static_cast<int>(x),
                 static_cast<int>(y));
}
// Integer form of DrawImageRect: the source is again the whole image from (0, 0), so the result is
// stretched to the target.
bool Graphics::DrawImageRectI(const Image& image, int x, int y, int width, int height,
                              std::optional<int> sourceUnit) {
  int sourceWidth = static_cast<int>(image.GetWidth());
  int sourceHeight = static_cast<int>(image.GetHeight());
  return GDIP_OK(GdipDrawImageRectRectI, handle_, image.GetNativeHandle(), x, y, width, height, 0, 0, sourceWidth,
                 sourceHeight, sourceUnit.value_or(kPixelUnit), nullptr, nullptr, nullptr);
}
// Can skew, rotate or mirror the image, since the three corners need not form a rectangle.
// Swapping the first two and moving the third below the new first flips it left to right.
bool Graphics::DrawImagePoints(const Image& image, float x1, float y1, float x2, float y2, float x3, float y3) {
  auto corners = Corners<PointF>(x1, y1, x2, y2, x3, y3);
  return GDIP_OK(GdipDrawImagePoints, handle_, image.GetNativeHandle(), corners.data(), Count(corners));
}
bool Graphics::DrawImagePointsI(const Image& image, int x1, int y1, int x2, int y2, int x3, int y3) {
  auto corners = Corners<PointI>(x1, y1, x2, y2, x3, y3);
  return GDIP_OK(GdipDrawImagePointsI, handle_, image.GetNativeHandle(), corners.data(), Count(corners));
}
bool Graphics::DrawImagePointRectI(const Image& image, int x, int y, int sourceX, int sourceY, int sourceWidth,
                                   int sourceHeight, std::optional<int> sourceUnit) {
  return GDIP_OK(GdipDrawImagePointRectI, handle_, image.GetNativeHandle(), x, y, sourceX, sourceY, sourceWidth,
                 sourceHeight, sourceUnit.value_or(kPixelUnit));
}
// Maps a chosen source part onto the target, scaling each axis on its own: a source 50 wide drawn
// 100 wide is doubled across.
bool Graphics::DrawImageRectRect(const Image& image, float x, float y, float width, float height, float sourceX,
                                 float sourceY, float sourceWidth, float sourceHeight, std::optional<int> sourceUnit,
                                 const GdiplusObject& attributes) {
  // An empty attributes wrapper passes null, the same value DrawImageRect gives for no
  // adjustments. The last two nulls leave out the abort callback and its data.
  return GDIP_OK(GdipDrawImageRectRect, handle_, image.GetNativeHandle(), x, y, width, height, sourceX, sourceY,
                 sourceWidth, sourceHeight, sourceUnit.value_or(kPixelUnit), attributes.GetNativeHandle(), nullptr,
                 nullptr);
}
bool Graphics::DrawImageRectRectI(const Image& image, int x, int y, int width, int height, int sourceX, int sourceY,
                                  int sourceWidth, int sourceHeight, std::optional<int> sourceUnit,
                                  const GdiplusObject& attributes) {
  return GDIP_OK(GdipDrawImageRectRectI, handle_, image.GetNativeHandle(), x, y, width, height, sourceX, sourceY,
                 sourceWidth, sourceHeight, sourceUnit.value_or(kPixelUnit), attributes.GetNativeHandle(), nullptr,
                 nullptr);
}
// Combines the three-corner target of DrawImagePoints with a source part and attributes. The
// corners array is local and needs to live just until the call returns.
bool Graphics::DrawImagePointsRect(const Image& image, float x1, float y1, float x2, float y2, float x3, float y3,
                                   float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                                   std::optional<int> sourceUnit, const GdiplusObject& attributes) {
  auto corners = Corners<PointF>(x1, y1, x2, y2, x3, y3);
  return GDIP_OK(GdipDrawImagePointsRect, handle_, image.GetNativeHandle(), corners.data(), Count(corners), sourceX,
                 sourceY, sourceWidth, sourceHeight, sourceUnit.value_or(kPixelUnit), attributes.GetNativeHandle(),
                 nullptr, nullptr);
}
bool Graphics::DrawImagePointsRectI(const Image& image, int x1, int y1, int x2, int y2, int x3, int y3,
                                    int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                    std::optional<int> sourceUnit, const GdiplusObject& attributes) {
  auto corners = Corners<PointI>(x1, y1, x2, y2, x3, y3);
  return GDIP_OK(GdipDrawImagePointsRectI, handle_, image.GetNativeHandle(), corners.data(), Count(corners),
                 sourceX, sourceY, sourceWidth, sourceHeight, sourceUnit.value_or(kPixelUnit),
                 attributes.GetNativeHandle(), nullptr, nullptr);
}

// Plays the metafile record by record through the callback, before this method returns.
// callbackData reaches the callback unchanged, so what it points to must stay valid during the
// call. A callback returning FALSE stops the playback.
bool Graphics::EnumerateMetafileDestPoint(const GdiplusObject& metafile, const PointF& destination,
                                          MetafileCallback callback, void* callbackData,
                                          const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileDestPoint, handle_, metafile.GetNativeHandle(), destination, Callback(callback),
                 callbackData, attributes.GetNativeHandle());
}
bool Graphics::EnumerateMetafileDestPointI(const GdiplusObject& metafile, const PointI& destination,
                                           MetafileCallback callback, void* callbackData,
                                           const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileDestPointI, handle_, metafile.GetNativeHandle(), destination,
                 Callback(callback), callbackData, attributes.GetNativeHandle());
}
// The points are parallelogram corners in the order Corners uses, so three are expected. They come
// from the caller's vector and its size is passed on as it is.
bool Graphics::EnumerateMetafileDestPoints(const GdiplusObject& metafile, const std::vector<PointF>& destination,
                                           MetafileCallback callback, void* callbackData,
                                           const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileDestPoints, handle_, metafile.GetNativeHandle(), Data(destination),
                 Count(destination), Callback(callback), callbackData, attributes.GetNativeHandle());
}
bool Graphics::EnumerateMetafileDestPointsI(const GdiplusObject& metafile, const std::vector<PointI>& destination,
                                            MetafileCallback callback, void* callbackData,
                                            const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileDestPointsI, handle_, metafile.GetNativeHandle(), Data(destination),
                 Count(destination), Callback(callback), callbackData, attributes.GetNativeHandle());
}
// The target rectangle scales the playback, whereas a single destination point keeps the
// metafile's own size.
bool Graphics::EnumerateMetafileDestRect(const GdiplusObject& metafile, const RectF& destination,
                                         MetafileCallback callback, void* callbackData,
                                         const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileDestRect, handle_, metafile.GetNativeHandle(), destination, Callback(callback),
                 callbackData, attributes.GetNativeHandle());
}
bool Graphics::EnumerateMetafileDestRectI(const GdiplusObject& metafile, const RectI& destination,
                                          MetafileCallback callback, void* callbackData,
                                          const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileDestRectI, handle_, metafile.GetNativeHandle(), destination,
                 Callback(callback), callbackData, attributes.GetNativeHandle());
}
// The source rectangle selects a part of the metafile. Its unit must be given here, with no
// fallback to pixels as in the image methods.
bool Graphics::EnumerateMetafileSrcRectDestPoint(const GdiplusObject& metafile, const PointF& destination,
                                                 const RectF& source, int sourceUnit, MetafileCallback callback,
                                                 void* callbackData, const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileSrcRectDestPoint, handle_, metafile.GetNativeHandle(), destination, source,
                 sourceUnit, Callback(callback), callbackData, attributes.GetNativeHandle());
}
bool Graphics::EnumerateMetafileSrcRectDestPointI(const GdiplusObject& metafile, const PointI& destination,
                                                  const RectI& source, int sourceUnit, MetafileCallback callback,
                                                  void* callbackData, const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileSrcRectDestPointI, handle_, metafile.GetNativeHandle(), destination, source,
                 sourceUnit, Callback(callback), callbackData, attributes.GetNativeHandle());
}
// Fits the source part into the parallelogram, so the playback can be skewed or rotated as with
// DrawImagePoints.
bool Graphics::EnumerateMetafileSrcRectDestPoints(const GdiplusObject& metafile,
                                                  const std::vector<PointF>& destination, const RectF& source,
                                                  int sourceUnit, MetafileCallback callback, void* callbackData,
                                                  const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileSrcRectDestPoints, handle_, metafile.GetNativeHandle(), Data(destination),
                 Count(destination), source, sourceUnit, Callback(callback), callbackData,
                 attributes.GetNativeHandle());
}
bool Graphics::EnumerateMetafileSrcRectDestPointsI(const GdiplusObject& metafile,
                                                   const std::vector<PointI>& destination, const RectI& source,
                                                   int sourceUnit, MetafileCallback callback, void* callbackData,
                                                   const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileSrcRectDestPointsI, handle_, metafile.GetNativeHandle(), Data(destination),
                 Count(destination), source, sourceUnit, Callback(callback), callbackData,
                 attributes.GetNativeHandle());
}
// The ratio of the two rectangles sets the scale on each axis: a source 100 wide shown in a
// destination 50 wide plays at half width.
bool Graphics::EnumerateMetafileSrcRectDestRect(const GdiplusObject& metafile, const RectF& destination,
                                                const RectF& source, int sourceUnit, MetafileCallback callback,
                                                void* callbackData, const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileSrcRectDestRect, handle_, metafile.GetNativeHandle(), destination, source,
                 sourceUnit, Callback(callback), callbackData, attributes.GetNativeHandle());
}
bool Graphics::EnumerateMetafileSrcRectDestRectI(const GdiplusObject& metafile, const RectI& destination,
                                                 const RectI& source, int sourceUnit, MetafileCallback callback,
                                                 void* callbackData, const GdiplusObject& attributes) {
  return GDIP_OK(GdipEnumerateMetafileSrcRectDestRectI, handle_, metafile.GetNativeHandle(), destination, source,
                 sourceUnit, Callback(callback), callbackData, attributes.GetNativeHandle());
}

// Reads the other graphics' clip at the time of the call; later changes there do not follow.
bool Graphics::SetClipGraphics(const Graphics& other, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipGraphics, handle_, other.GetNativeHandle(), combineMode.value_or(kReplaceClip));
}
bool Graphics::SetClipRectI(int x, int y, int width, int height, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipRectI, handle_, x, y, width, height, combineMode.value_or(kReplaceClip));
}
// The region must hold a native region. It serves as input and can be used again afterwards.
bool Graphics::SetClipRegion(const Region& region, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipRegion, handle_, region.GetNativeHandle(), combineMode.value_or(kReplaceClip));
}
// A GDI region is in device pixels, whereas the coordinates of SetClipRect go through the world
// and page transforms.
bool Graphics::SetClipHrgn(HRGN region, std::optional<int> combineMode) {
  return GDIP_OK(GdipSetClipHrgn, handle_, region, combineMode.value_or(kReplaceClip));
}
// Moves the clip area, not the drawing: shapes keep their coordinates and a different part of them
// shows.
bool Graphics::TranslateClip(float dx, float dy) { return GDIP_OK(GdipTranslateClip, handle_, dx, dy); }
bool Graphics::TranslateClipI(int dx, int dy) { return GDIP_OK(GdipTranslateClipI, handle_, dx, dy); }
// Overwrites the native region the wrapper already holds, so it must be created first.
bool Graphics::GetClip(Region& region) { return GDIP_OK(GdipGetClip, handle_, region.GetNativeHandle()); }
// The bounds are in world units: with a world scale of 2, a clip 100 pixels wide reads as 50. The
// rectangle encloses the clip, which may itself have another shape.
RectF Graphics::GetClipBounds() { return GDIP_GET(RectF, GdipGetClipBounds, handle_); }
RectI Graphics::GetClipBoundsI() { return GDIP_GET(RectI, GdipGetClipBoundsI, handle_); }
// Also takes in the limits of the drawing surface, so it stays finite when no clip is set, while
// GetClipBounds then gives a very large rectangle.
RectF Graphics::GetVisibleClipBounds() { return GDIP_GET(RectF, GdipGetVisibleClipBounds, handle_); }
RectI Graphics::GetVisibleClipBoundsI() { return GDIP_GET(RectI, GdipGetVisibleClipBoundsI, handle_); }
// The native BOOL becomes bool, and a failed call reads as false, which here looks like a clip
// that is not empty.
bool Graphics::IsClipEmpty() { return GDIP_GET(BOOL, GdipIsClipEmpty, handle_) != FALSE; }
// Can be true while IsClipEmpty is false, when the clip lies wholly outside the drawing surface.
bool Graphics::IsVisibleClipEmpty() { return GDIP_GET(BOOL, GdipIsVisibleClipEmpty, handle_) != FALSE; }
// The point is in world units, so the same numbers can give another answer after a transform
// change.
bool Graphics::IsVisiblePoint(float x, float y) { return GDIP_GET(BOOL, GdipIsVisiblePoint, handle_, x, y) != FALSE; }
bool Graphics::IsVisiblePointI(int x, int y) { return GDIP_GET(BOOL, GdipIsVisiblePointI, handle_, x, y) != FALSE; }
// True as soon as part of the rectangle is visible, so it suits skipping drawing that would not
// show at all.
bool Graphics::IsVisibleRect(float x, float y, float width, float height) {
  return GDIP_GET(BOOL, GdipIsVisibleRect, handle_, x, y, width, height) != FALSE;
}
bool Graphics::IsVisibleRectI(int x, int y, int width, int height) {
  return GDIP_GET(BOOL, GdipIsVisibleRectI, handle_, x, y, width, height) != FALSE;
}

// Stores the transform, clip and quality settings, not the pixels, and returns the number Restore
// needs. Saves nest, so each state belongs to the graphics that returned it.
unsigned Graphics::Save() { return GDIP_GET(DWORD, GdipSaveGraphics, handle_); }
// Goes back to the given state and drops those saved after it: with states a and then b, restoring
// a makes b unusable.
bool Graphics::Restore(unsigned state) { return GDIP_OK(GdipRestoreGraphics, handle_, state); }
// The two rectangles set the container's scale and offset. With unit 2, a source of 100 by 100
// shown in a destination of 200 by 50 doubles widths and halves heights.
unsigned Graphics::BeginContainer(const RectF& destination, const RectF& source, std::optional<int> unit) {
  return GDIP_GET(DWORD, GdipBeginContainer, handle_, &destination, &source, unit.value_or(0));
}
unsigned Graphics::BeginContainerI(const RectI& destination, const RectI& source, std::optional<int> unit) {
  return GDIP_GET(DWORD, GdipBeginContainerI, handle_, &destination, &source, unit.value_or(0));
}
// Opens a container with no mapping of its own. Settings changed inside it last until
// EndContainer, and the outer transform still applies on top of the inner one.
unsigned Graphics::BeginContainer2() { return GDIP_GET(DWORD, GdipBeginContainer2, handle_); }
// Takes the number from one of the three Begin methods and brings back the settings in force
// before it. Containers and saved states share one stack, so close them in reverse order.
bool Graphics::EndContainer(unsigned state) { return GDIP_OK(GdipEndContainer, handle_, state); }
// The size is in bytes and goes before the data. The bytes are stored as a comment record when the
// graphics records a metafile.
bool Graphics::Comment(const ByteSet& data) {
  return GDIP_OK(GdipComment, handle_, static_cast<UINT>(data.size()), Data(data));
}

}  // namespace draw
