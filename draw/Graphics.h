// GDI+ graphics wrapper: the drawing surface over a device context or a picture.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class Brush;
class Font;
class GraphicsPath;
class Image;
class Matrix;
class Pen;
class Region;
class StringFormat;

// Called for each record of a metafile being enumerated; return FALSE to stop.
using MetafileCallback = BOOL(CALLBACK*)(int recordType, UINT flags, UINT dataSize, const BYTE* data,
                                         void* callbackData);

class Graphics : public GdiplusObject {
 public:
  Graphics() = default;
  DRAW_MOVABLE(Graphics)
  ~Graphics() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  // Creators do not delete a graphics already held. Empty wrapper arguments
  // pass no object. Combine modes default to 0 (replace), units to 2 (pixel).
  bool Delete();
  // Over `dc`, or over `dc` for the device `device` when one is given.
  bool CreateFromHdc(HDC dc, std::optional<HANDLE> device = std::nullopt);
  bool CreateFromImage(const Image& image);
  bool SetCompositingQuality(int quality);
  bool SetSmoothingMode(int mode);
  bool SetTextRenderingHint(int hint);
  bool SetInterpolationMode(int mode);
  bool SetPixelOffsetMode(int mode);
  bool DrawLine(const Pen& pen, float x1, float y1, float x2, float y2);
  bool DrawRectangle(const Pen& pen, float x, float y, float width, float height);
  bool DrawPath(const Pen& pen, const GraphicsPath& path);
  // To `colour`, or to opaque white when none is given.
  bool Clear(std::optional<Argb> colour = std::nullopt);
  bool FillRectangle(const Brush& brush, float x, float y, float width, float height);
  bool FillPath(const Brush& brush, const GraphicsPath& path);
  bool DrawString(const GbkText& text, const Font& font, const Brush& brush, const RectF& layout,
                  const StringFormat& format);
  // GDI+ writes the text's bounding box into `bounds`.
  bool MeasureString(const GbkText& text, const Font& font, const RectF& layout, const StringFormat& format,
                     RectF& bounds);
  bool DrawImage(const Image& image, float x, float y);
  // The whole image stretched into the rectangle.
  bool DrawImageRect(const Image& image, float x, float y, float width, float height,
                     std::optional<int> sourceUnit = std::nullopt);
  // The source rectangle of the image at (x, y).
  bool DrawImagePointRect(const Image& image, float x, float y, float sourceX, float sourceY, float sourceWidth,
                          float sourceHeight, std::optional<int> sourceUnit = std::nullopt);
  bool SetClipPath(const GraphicsPath& path, std::optional<int> combineMode = std::nullopt);
  bool SetClipRect(float x, float y, float width, float height, std::optional<int> combineMode = std::nullopt);
  bool ResetClip();

  // ---- the remaining operations ----
  // Wrappers of kinds the layer has no class for (cached bitmaps, metafiles,
  // image attributes) are taken as any GdiplusObject holding such a handle,
  // or an empty one for none. Orders default to 0 (prepend); point arrays
  // transformed in place are updated in the caller's records.

  // The status itself (0 = Ok); lastGdiplusStatus is left as it was.
  int Flush(std::optional<int> intention = std::nullopt);
  bool CreateFromHwnd(HWND window, std::optional<bool> icm = std::nullopt);
  // The graphics' device context (0 on failure); give it back with ReleaseDc.
  HDC GetDc();
  bool ReleaseDc(HDC dc);
  int GetCompositingMode();
  bool SetCompositingMode(int mode);
  bool GetRenderingOrigin(int& x, int& y);
  bool SetRenderingOrigin(int x, int y);
  int GetCompositingQuality();
  int GetSmoothingMode();
  int GetTextRenderingHint();
  int GetInterpolationMode();
  int GetPixelOffsetMode();
  bool SetWorldTransform(const Matrix& matrix);
  // GDI+ fills the native matrix of `matrix`, which keeps its handle.
  bool GetWorldTransform(Matrix& matrix);
  bool ResetWorldTransform();
  bool MultiplyWorldTransform(const Matrix& matrix, std::optional<int> order = std::nullopt);
  bool TranslateWorldTransform(float dx, float dy, std::optional<int> order = std::nullopt);
  bool ScaleWorldTransform(float sx, float sy, std::optional<int> order = std::nullopt);
  bool RotateWorldTransform(float angle, std::optional<int> order = std::nullopt);
  bool SetPageUnit(int unit);
  int GetPageUnit();
  bool SetPageScale(float scale);
  float GetPageScale();
  float GetDpiX();
  float GetDpiY();
  bool TransformPoints(int destinationSpace, int sourceSpace, std::vector<PointF>& points);
  bool TransformPointsI(int destinationSpace, int sourceSpace, std::vector<PointI>& points);
  // The nearest colour the device shows (the colour itself when the call fails).
  Argb GetNearestColor(Argb colour);
  bool DrawLineI(const Pen& pen, int x1, int y1, int x2, int y2);
  bool DrawLines(const Pen& pen, const std::vector<PointF>& points);
  bool DrawLinesI(const Pen& pen, const std::vector<PointI>& points);
  bool DrawArc(const Pen& pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
  bool DrawArcI(const Pen& pen, int x, int y, int width, int height, float startAngle, float sweepAngle);
  bool DrawBezier(const Pen& pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
  bool DrawBezierI(const Pen& pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  bool DrawBeziers(const Pen& pen, const std::vector<PointF>& points);
  bool DrawBeziersI(const Pen& pen, const std::vector<PointI>& points);
  bool DrawRectangleI(const Pen& pen, int x, int y, int width, int height);
  bool DrawRectangles(const Pen& pen, const std::vector<RectF>& rects);
  bool DrawRectanglesI(const Pen& pen, const std::vector<RectI>& rects);
  bool DrawEllipse(const Pen& pen, float x, float y, float width, float height);
  bool DrawEllipseI(const Pen& pen, int x, int y, int width, int height);
  bool DrawPie(const Pen& pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
  bool DrawPieI(const Pen& pen, int x, int y, int width, int height, float startAngle, float sweepAngle);
  bool DrawPolygon(const Pen& pen, const std::vector<PointF>& points);
  bool DrawPolygonI(const Pen& pen, const std::vector<PointI>& points);
  bool DrawCurve(const Pen& pen, const std::vector<PointF>& points);
  bool DrawCurveI(const Pen& pen, const std::vector<PointI>& points);
  bool DrawCurve2(const Pen& pen, const std::vector<PointF>& points, float tension);
  bool DrawCurve2I(const Pen& pen, const std::vector<PointI>& points, float tension);
  bool DrawCurve3(const Pen& pen, const std::vector<PointF>& points, int offset, int segments, float tension);
  bool DrawCurve3I(const Pen& pen, const std::vector<PointI>& points, int offset, int segments, float tension);
  bool DrawClosedCurve(const Pen& pen, const std::vector<PointF>& points);
  bool DrawClosedCurveI(const Pen& pen, const std::vector<PointI>& points);
  bool DrawClosedCurve2(const Pen& pen, const std::vector<PointF>& points, float tension);
  bool DrawClosedCurve2I(const Pen& pen, const std::vector<PointI>& points, float tension);
  bool FillRectangleRect(const Brush& brush, const RectF& rect);
  bool FillRectangleI(const Brush& brush, int x, int y, int width, int height);
  bool FillRectangles(const Brush& brush, const std::vector<RectF>& rects);
  bool FillRectanglesI(const Brush& brush, const std::vector<RectI>& rects);
  // Fill modes default to 0 (alternate).
  bool FillPolygon(const Brush& brush, const std::vector<PointF>& points, std::optional<int> fillMode = std::nullopt);
  bool FillPolygonI(const Brush& brush, const std::vector<PointI>& points, std::optional<int> fillMode = std::nullopt);
  bool FillEllipse(const Brush& brush, float x, float y, float width, float height);
  bool FillEllipseI(const Brush& brush, int x, int y, int width, int height);
  bool FillPie(const Brush& brush, float x, float y, float width, float height, float startAngle, float sweepAngle);
  bool FillPieI(const Brush& brush, int x, int y, int width, int height, float startAngle, float sweepAngle);
  bool FillClosedCurve(const Brush& brush, const std::vector<PointF>& points);
  bool FillClosedCurve2(const Brush& brush, const std::vector<PointF>& points, float tension,
                        std::optional<int> fillMode = std::nullopt);
  bool FillClosedCurveI(const Brush& brush, const std::vector<PointI>& points);
  bool FillClosedCurve2I(const Brush& brush, const std::vector<PointI>& points, float tension,
                         std::optional<int> fillMode = std::nullopt);
  bool FillRegion(const Brush& brush, const Region& region);
  // `text` holds UTF-16 characters; they are drawn up to the first NUL
  // character or the end of the byte set, whichever comes first.
  bool DrawStringWide(const ByteSet& text, const Font& font, const Brush& brush, const RectF& layout,
                      const StringFormat& format);
  // `regions` is replaced by `count` new regions, one per measurable
  // character range of `format`, which GDI+ fills. A negative count is
  // InvalidParameter with the array unchanged.
  bool MeasureCharacterRanges(const GbkText& text, const Font& font, const RectF& layout, const StringFormat& format,
                              int count, std::vector<Region>& regions);
  // Glyph positions: one per character, or just the first when flags hold
  // 4 (realized advance); fewer is InvalidParameter. Flags default to 1.
  bool DrawDriverString(const GbkText& text, const Font& font, const Brush& brush, std::vector<PointF>& positions,
                        std::optional<int> flags, const Matrix& matrix);
  bool SetTextContrast(unsigned contrast);
  unsigned GetTextContrast();
  bool DrawImageI(const Image& image, int x, int y);
  // The coordinates are truncated toward zero.
  bool DrawCachedBitmap(const GdiplusObject& cachedBitmap, float x, float y);
  bool DrawImageRectI(const Image& image, int x, int y, int width, int height,
                      std::optional<int> sourceUnit = std::nullopt);
  // The whole image into the parallelogram of (x1, y1) upper-left,
  // (x2, y2) upper-right and (x3, y3) lower-left.
  bool DrawImagePoints(const Image& image, float x1, float y1, float x2, float y2, float x3, float y3);
  bool DrawImagePointsI(const Image& image, int x1, int y1, int x2, int y2, int x3, int y3);
  bool DrawImagePointRectI(const Image& image, int x, int y, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight, std::optional<int> sourceUnit = std::nullopt);
  bool DrawImageRectRect(const Image& image, float x, float y, float width, float height, float sourceX,
                         float sourceY, float sourceWidth, float sourceHeight, std::optional<int> sourceUnit,
                         const GdiplusObject& attributes);
  bool DrawImageRectRectI(const Image& image, int x, int y, int width, int height, int sourceX, int sourceY,
                          int sourceWidth, int sourceHeight, std::optional<int> sourceUnit,
                          const GdiplusObject& attributes);
  bool DrawImagePointsRect(const Image& image, float x1, float y1, float x2, float y2, float x3, float y3,
                           float sourceX, float sourceY, float sourceWidth, float sourceHeight,
                           std::optional<int> sourceUnit, const GdiplusObject& attributes);
  bool DrawImagePointsRectI(const Image& image, int x1, int y1, int x2, int y2, int x3, int y3, int sourceX,
                            int sourceY, int sourceWidth, int sourceHeight, std::optional<int> sourceUnit,
                            const GdiplusObject& attributes);
  // Metafile enumeration: `callback` and `callbackData` (nullptr for none)
  // reach GDI+ unchanged.
  bool EnumerateMetafileDestPoint(const GdiplusObject& metafile, const PointF& destination, MetafileCallback callback,
                                  void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileDestPointI(const GdiplusObject& metafile, const PointI& destination,
                                   MetafileCallback callback, void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileDestPoints(const GdiplusObject& metafile, const std::vector<PointF>& destination,
                                   MetafileCallback callback, void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileDestPointsI(const GdiplusObject& metafile, const std::vector<PointI>& destination,
                                    MetafileCallback callback, void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileDestRect(const GdiplusObject& metafile, const RectF& destination, MetafileCallback callback,
                                 void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileDestRectI(const GdiplusObject& metafile, const RectI& destination, MetafileCallback callback,
                                  void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileSrcRectDestPoint(const GdiplusObject& metafile, const PointF& destination,
                                         const RectF& source, int sourceUnit, MetafileCallback callback,
                                         void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileSrcRectDestPointI(const GdiplusObject& metafile, const PointI& destination,
                                          const RectI& source, int sourceUnit, MetafileCallback callback,
                                          void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileSrcRectDestPoints(const GdiplusObject& metafile, const std::vector<PointF>& destination,
                                          const RectF& source, int sourceUnit, MetafileCallback callback,
                                          void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileSrcRectDestPointsI(const GdiplusObject& metafile, const std::vector<PointI>& destination,
                                           const RectI& source, int sourceUnit, MetafileCallback callback,
                                           void* callbackData, const GdiplusObject& attributes);
  bool EnumerateMetafileSrcRectDestRect(const GdiplusObject& metafile, const RectF& destination, const RectF& source,
                                        int sourceUnit, MetafileCallback callback, void* callbackData,
                                        const GdiplusObject& attributes);
  bool EnumerateMetafileSrcRectDestRectI(const GdiplusObject& metafile, const RectI& destination,
                                         const RectI& source, int sourceUnit, MetafileCallback callback,
                                         void* callbackData, const GdiplusObject& attributes);
  bool SetClipGraphics(const Graphics& other, std::optional<int> combineMode = std::nullopt);
  bool SetClipRectI(int x, int y, int width, int height, std::optional<int> combineMode = std::nullopt);
  bool SetClipRegion(const Region& region, std::optional<int> combineMode = std::nullopt);
  bool SetClipHrgn(HRGN region, std::optional<int> combineMode = std::nullopt);
  bool TranslateClip(float dx, float dy);
  bool TranslateClipI(int dx, int dy);
  // GDI+ fills the native region of `region`, which keeps its handle.
  bool GetClip(Region& region);
  // Zeros when the call fails.
  RectF GetClipBounds();
  RectI GetClipBoundsI();
  RectF GetVisibleClipBounds();
  RectI GetVisibleClipBoundsI();
  bool IsClipEmpty();
  bool IsVisibleClipEmpty();
  bool IsVisiblePoint(float x, float y);
  bool IsVisiblePointI(int x, int y);
  bool IsVisibleRect(float x, float y, float width, float height);
  bool IsVisibleRectI(int x, int y, int width, int height);
  // A state to give to Restore (0 on failure).
  unsigned Save();
  bool Restore(unsigned state);
  // A container state to give to EndContainer (0 on failure); unit default 0.
  unsigned BeginContainer(const RectF& destination, const RectF& source, std::optional<int> unit = std::nullopt);
  unsigned BeginContainerI(const RectI& destination, const RectI& source, std::optional<int> unit = std::nullopt);
  unsigned BeginContainer2();
  bool EndContainer(unsigned state);
  bool Comment(const ByteSet& data);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpGraphics*
};

}  // namespace draw
