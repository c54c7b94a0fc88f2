/*
 * Builds, combines and queries GDI+ regions through the native region in handle_. Creators fill
 * handle_ and report through Adopt, while the combining and moving calls change that same native
 * region in place. Queries take a Graphics or a Matrix because the answer can depend on its
 * transform. Data and scan rectangles have variable length, so their size is asked for first and a
 * buffer is made to fit before GDI+ writes into it.
 */
#include "draw/Region.h"

#include "draw/FlatCall.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Matrix.h"

namespace draw {
namespace {
// Stands in for a missing combine mode. Intersecting can only shrink a region: an infinite one
// becomes the shape itself, an empty one stays empty.
constexpr int kIntersect = 1;
}  // namespace

bool Region::Delete() { return GDIP_DELETE(GdipDeleteRegion, handle_); }

bool Region::Create() { return Adopt(GDIP_CALL(GdipCreateRegion, &handle_), handle_); }

bool Region::CreateFromRect(const RectF& rect) { return Adopt(GDIP_CALL(GdipCreateRegionRect, &rect, &handle_), handle_); }

bool Region::CreateFromRectI(const RectI& rect) {
  return Adopt(GDIP_CALL(GdipCreateRegionRectI, &rect, &handle_), handle_);
}

bool Region::CreateFromPath(const GraphicsPath& path) {
  return Adopt(GDIP_CALL(GdipCreateRegionPath, path.GetNativeHandle(), &handle_), handle_);
}

bool Region::CreateFromHrgn(HRGN region) { return Adopt(GDIP_CALL(GdipCreateRegionHrgn, region, &handle_), handle_); }

bool Region::CreateFromData(const ByteSet& data, std::optional<int> size) {
  int length = size.value_or(static_cast<int>(data.size()));
  // The sign is tested first because a negative length would turn into a huge size_t in the cast.
  // With 10 bytes of data, a size of 12 or -1 is refused and 10 passes.
  if (length < 0 || static_cast<std::size_t>(length) > data.size()) {
    // GDI+ is not called on this path, so the status is set by hand; otherwise the caller would
    // read that of an earlier call. handle_ keeps its value.
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  return Adopt(GDIP_CALL(GdipCreateRegionRgnData, flat::Data(data), length, &handle_), handle_);
}

bool Region::Clone(Region& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneRegion, handle_, &received), copy, received);
}

// Changes the area of the native region already held, so unlike Create it needs no Delete
// beforehand. The same goes for MakeEmpty, the usual start for building an area by union.
bool Region::MakeInfinite() { return GDIP_OK(GdipSetInfinite, handle_); }

bool Region::MakeEmpty() { return GDIP_OK(GdipSetEmpty, handle_); }

bool Region::CombineRect(const RectF& rect, std::optional<int> mode) {
  // With (0, 0, 10, 10) held, a rectangle (5, 5, 10, 10) leaves (5, 5, 5, 5) in the default mode;
  // mode 2 keeps the area of both.
  return GDIP_OK(GdipCombineRegionRect, handle_, &rect, mode.value_or(kIntersect));
}

bool Region::CombineRectI(const RectI& rect, std::optional<int> mode) {
  return GDIP_OK(GdipCombineRegionRectI, handle_, &rect, mode.value_or(kIntersect));
}

bool Region::CombineRegion(const Region& other, std::optional<int> mode) {
  return GDIP_OK(GdipCombineRegionRegion, handle_, other.GetNativeHandle(), mode.value_or(kIntersect));
}

bool Region::CombinePath(const GraphicsPath& path, std::optional<int> mode) {
  return GDIP_OK(GdipCombineRegionPath, handle_, path.GetNativeHandle(), mode.value_or(kIntersect));
}

bool Region::Translate(float dx, float dy) { return GDIP_OK(GdipTranslateRegion, handle_, dx, dy); }

bool Region::TranslateI(int dx, int dy) { return GDIP_OK(GdipTranslateRegionI, handle_, dx, dy); }

bool Region::Transform(const Matrix& matrix) { return GDIP_OK(GdipTransformRegion, handle_, matrix.GetNativeHandle()); }

RectF Region::GetBounds(const Graphics& graphics) {
  // The record starts as zeros, which is what the caller gets when GDI+ writes nothing.
  RectF bounds;
  GDIP_CALL(GdipGetRegionBounds, handle_, graphics.GetNativeHandle(), &bounds);
  return bounds;
}

RectI Region::GetBoundsI(const Graphics& graphics) {
  RectI bounds;
  GDIP_CALL(GdipGetRegionBoundsI, handle_, graphics.GetNativeHandle(), &bounds);
  return bounds;
}

unsigned Region::GetDataSize() { return GDIP_GET(UINT, GdipGetRegionDataSize, handle_); }

ByteSet Region::GetData(unsigned size, unsigned& filled) {
  // `size` normally comes from GetDataSize. The result is not cut to `filled`: with size 100 and
  // 80 bytes written, the last 20 stay zero, so pass `filled` as the size when giving the data to
  // CreateFromData.
  ByteSet data(size, 0);
  filled = 0;
  if (GDIP_CALL(GdipGetRegionData, handle_, flat::Data(data), size, &filled) != kStatusOk) return {};
  return data;
}

HRGN Region::GetHrgn(const Graphics& graphics) {
  // The caller frees the result with DeleteObject; it is separate from handle_ and survives
  // Delete.
  return GDIP_GET(HRGN, GdipGetRegionHRgn, handle_, graphics.GetNativeHandle());
}

bool Region::IsEmpty(const Graphics& graphics) {
  // A false answer can also come from a failed call; lastGdiplusStatus tells the two apart. This
  // holds for the other yes/no queries too.
  return GDIP_GET(BOOL, GdipIsEmptyRegion, handle_, graphics.GetNativeHandle()) != FALSE;
}

bool Region::IsInfinite(const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsInfiniteRegion, handle_, graphics.GetNativeHandle()) != FALSE;
}

bool Region::IsEqual(const Region& other, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsEqualRegion, handle_, other.GetNativeHandle(), graphics.GetNativeHandle()) != FALSE;
}

bool Region::IsVisiblePoint(const PointF& point, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsVisibleRegionPoint, handle_, point.x, point.y, graphics.GetNativeHandle()) != FALSE;
}

bool Region::IsVisiblePointI(const PointI& point, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsVisibleRegionPointI, handle_, point.x, point.y, graphics.GetNativeHandle()) != FALSE;
}

bool Region::IsVisibleRect(const RectF& rect, const Graphics& graphics) {
  // Touching is enough: for a region (0, 0, 10, 10), the rectangle (8, 8, 10, 10) counts as
  // visible although most of it lies outside.
  return GDIP_GET(BOOL, GdipIsVisibleRegionRect, handle_, rect.x, rect.y, rect.width, rect.height,
                  graphics.GetNativeHandle()) != FALSE;
}

bool Region::IsVisibleRectI(const RectI& rect, const Graphics& graphics) {
  return GDIP_GET(BOOL, GdipIsVisibleRegionRectI, handle_, rect.x, rect.y, rect.width, rect.height,
                  graphics.GetNativeHandle()) != FALSE;
}

unsigned Region::GetScansCount(const Matrix& matrix) {
  UINT count = 0;
  GDIP_CALL(GdipGetRegionScansCount, handle_, &count, matrix.GetNativeHandle());
  return count;
}

int Region::GetScans(const Matrix& matrix, std::vector<RectF>& rects) {
  UINT count = 0;
  // The count must be taken with the same matrix as the fill below, since a transform can change
  // how many rectangles the region splits into.
  if (GDIP_CALL(GdipGetRegionScansCount, handle_, &count, matrix.GetNativeHandle()) != kStatusOk) return 0;
  rects.assign(count, RectF{});
  // The fill call takes a signed count by address, so it gets its own variable and the returned
  // count stays that of the first call.
  INT filled = static_cast<INT>(count);
  GDIP_CALL(GdipGetRegionScans, handle_, flat::Data(rects), &filled, matrix.GetNativeHandle());
  return static_cast<int>(count);
}

int Region::GetScansI(const Matrix& matrix, std::vector<RectI>& rects) {
  UINT count = 0;
  // The count call is shared with the float form; only the record type and the fill call differ.
  if (GDIP_CALL(GdipGetRegionScansCount, handle_, &count, matrix.GetNativeHandle()) != kStatusOk) return 0;
  rects.assign(count, RectI{});
  INT filled = static_cast<INT>(count);
  GDIP_CALL(GdipGetRegionScansI, handle_, flat::Data(rects), &filled, matrix.GetNativeHandle());
  return static_cast<int>(count);
}

}  // namespace draw
