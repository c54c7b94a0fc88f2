// GDI+ region wrapper: areas for clipping and hit testing.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class Graphics;
class GraphicsPath;
class Matrix;

class Region : public GdiplusObject {
 public:
  Region() = default;
  DRAW_MOVABLE(Region)
  ~Region() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  // Creators do not delete a region already held. Combine modes are 0
  // replace, 1 intersect (the default), 2 union, 3 xor, 4 exclude,
  // 5 complement. An empty Graphics or Matrix argument means none.
  bool Delete();
  // The infinite region.
  bool Create();
  bool CreateFromRect(const RectF& rect);
  bool CreateFromRectI(const RectI& rect);
  bool CreateFromPath(const GraphicsPath& path);
  bool CreateFromHrgn(HRGN region);
  // From region data (as GetData gives it); `size` bytes of `data` are read,
  // never more than it holds: a larger size gives InvalidParameter.
  bool CreateFromData(const ByteSet& data, std::optional<int> size = std::nullopt);
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(Region& copy);
  bool MakeInfinite();
  bool MakeEmpty();
  bool CombineRect(const RectF& rect, std::optional<int> mode = std::nullopt);
  bool CombineRectI(const RectI& rect, std::optional<int> mode = std::nullopt);
  bool CombineRegion(const Region& other, std::optional<int> mode = std::nullopt);
  bool CombinePath(const GraphicsPath& path, std::optional<int> mode = std::nullopt);
  bool Translate(float dx, float dy);
  bool TranslateI(int dx, int dy);
  bool Transform(const Matrix& matrix);
  // Bounds on `graphics`; zeros when the call fails.
  RectF GetBounds(const Graphics& graphics);
  RectI GetBoundsI(const Graphics& graphics);
  // Bytes GetData needs; 0 on failure.
  unsigned GetDataSize();
  // The region's data in a byte set of `size` bytes; `filled` receives the
  // number of bytes written. Empty when the status is not Ok.
  ByteSet GetData(unsigned size, unsigned& filled);
  // A new GDI region owned by the caller (0 on failure).
  HRGN GetHrgn(const Graphics& graphics);
  bool IsEmpty(const Graphics& graphics);
  bool IsInfinite(const Graphics& graphics);
  bool IsEqual(const Region& other, const Graphics& graphics);
  bool IsVisiblePoint(const PointF& point, const Graphics& graphics);
  bool IsVisiblePointI(const PointI& point, const Graphics& graphics);
  bool IsVisibleRect(const RectF& rect, const Graphics& graphics);
  bool IsVisibleRectI(const RectI& rect, const Graphics& graphics);
  // Number of scan rectangles after `matrix`; 0 on failure.
  unsigned GetScansCount(const Matrix& matrix);
  // Replaces `rects` by the scan rectangles and returns their count; 0 with
  // the array unchanged when the count cannot be read.
  int GetScans(const Matrix& matrix, std::vector<RectF>& rects);
  int GetScansI(const Matrix& matrix, std::vector<RectI>& rects);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpRegion*
};

}  // namespace draw
