// Matrix and region arithmetic on real GDI+ objects, and the seam-checked
// parts of their forwarding.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "DrawTestSupport.h"
#include "draw/FlatBinder.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Region.h"
#include "draw/Status.h"

using namespace draw;

namespace {

// Order value for placing a step after the existing transform. The tables below write prepend as 0
// and use nullopt to leave the argument out.
constexpr int kAppend = 1;
// Rotation goes through a sine and cosine in single precision, so a result such as 10 may come
// back slightly off and exact comparison would fail.
constexpr float kTolerance = 1e-3f;

// Region queries that need a device: a graphics over a small bitmap.
PointF Map(Matrix& matrix, PointF point) {
  // TransformPoints works in place on an array, so the single point is wrapped in a vector and
  // read back from it. The at() call throws if the vector comes back empty.
  std::vector<PointF> points{point};
  EXPECT_TRUE(matrix.TransformPoints(points));
  return points.at(0);
}

// Reports one filled byte and then fails with status 7, so a caller that trusts the buffer or the
// count instead of the status is caught.
int WINAPI FailingGetRegionData(void*, BYTE* buffer, UINT size, UINT* filled) {
  if (size > 0) buffer[0] = 0xAB;  // written, yet the call fails
  *filled = 1;
  return 7;
}

// What the fake below last received. The size is put back to -1 before each case, so that an
// earlier call cannot pass for a new one.
const BYTE* seenRegionData = nullptr;
int seenRegionSize = -1;
// Succeeds but hands out a null region, which leaves the wrapper with no made-up handle to delete
// when it goes out of scope.
int WINAPI FakeCreateRegionRgnData(const BYTE* data, int size, void** region) {
  seenRegionData = data;
  seenRegionSize = size;
  *region = nullptr;
  return kStatusOk;
}

}  // namespace

// On a fresh identity matrix both orders must agree. Rotation takes (20,10) to the offset (10,0)
// from the centre, turns it to (0,10) and adds the centre back, giving (10,20). Scaling takes
// (12,11) to the offset (2,1), then (4,3), giving (14,13).
TEST(Matrices, TransformsAboutACentreInBothOrders) {
  const struct {
    const char* name;
    bool rotate;  // else scale
    std::optional<int> order;
    PointF in, out;
  } cases[] = {
      {"rotate 90 about (10,10), order omitted", true, std::nullopt, {20, 10}, {10, 20}},
      {"rotate 90 about (10,10), prepend", true, 0, {20, 10}, {10, 20}},
      {"rotate 90 about (10,10), append", true, kAppend, {20, 10}, {10, 20}},
      {"scale 2,3 about (10,10), omitted", false, std::nullopt, {12, 11}, {14, 13}},
      {"scale 2,3 about (10,10), append", false, kAppend, {12, 11}, {14, 13}},
  };
  for (const auto& c : cases) {
    Matrix matrix;
    // A failed ASSERT leaves the whole test, so the later cases do not run; the name tells which
    // case stopped it.
    ASSERT_TRUE(matrix.Create()) << c.name;
    bool ok = c.rotate ? matrix.RotateAt(90, PointF{10, 10}, c.order) : matrix.ScaleAt(2, 3, PointF{10, 10}, c.order);
    EXPECT_TRUE(ok) << c.name;
    PointF out = Map(matrix, c.in);
    EXPECT_NEAR(out.x, c.out.x, kTolerance) << c.name;
    EXPECT_NEAR(out.y, c.out.y, kTolerance) << c.name;
  }
}

TEST(Matrices, OrderDecidesWhereAStepGoesOnAnExistingTransform) {
  // With a translation by (100, 0) in place: prepending turns first and then
  // moves; appending moves first and turns about (10, 10) afterwards.
  const struct {
    std::optional<int> order;
    // Prepended, (20,10) turns to (10,20) and then moves to (110,20). Appended, it moves to
    // (120,10), whose offset (110,0) from the centre turns to (0,110), giving (10,120).
    PointF out;
  } cases[] = {{std::nullopt, {110, 20}}, {kAppend, {10, 120}}};
  for (const auto& c : cases) {
    Matrix matrix;
    ASSERT_TRUE(matrix.CreateFromElements(1, 0, 0, 1, 100, 0));
    EXPECT_TRUE(matrix.RotateAt(90, PointF{10, 10}, c.order));
    PointF out = Map(matrix, PointF{20, 10});
    EXPECT_NEAR(out.x, c.out.x, kTolerance);
    EXPECT_NEAR(out.y, c.out.y, kTolerance);
  }
}

TEST(Matrices, ElementsOffsetsResetAndQueries) {
  Matrix matrix;
  ASSERT_TRUE(matrix.Create());
  EXPECT_TRUE(matrix.IsIdentity());
  EXPECT_TRUE(matrix.Translate(5, 7));
  EXPECT_FLOAT_EQ(matrix.GetOffsetX(), 5);
  EXPECT_FLOAT_EQ(matrix.GetOffsetY(), 7);
  // Appending scales the translation already in place: 5 * 2 = 10 and 7 * 4 = 28. Prepending would
  // have left the offsets at 5 and 7.
  EXPECT_TRUE(matrix.Scale(2, 4, kAppend));
  // Starts with a stale element to show that GetElements replaces the contents rather than adding
  // to them.
  std::vector<float> elements{9};
  EXPECT_TRUE(matrix.GetElements(elements));
  EXPECT_EQ(elements, (std::vector<float>{2, 0, 0, 4, 10, 28}));
  EXPECT_FALSE(matrix.IsIdentity());
  EXPECT_TRUE(matrix.IsInvertible());

  Matrix copy;
  EXPECT_TRUE(matrix.Clone(copy));
  // The clone needs its own native matrix, because it is inverted below while the source must keep
  // its values for the product.
  EXPECT_NE(copy.GetNativeHandle(), matrix.GetNativeHandle());
  EXPECT_TRUE(copy.IsEqual(matrix));
  // The inverse scales by 0.5 and 0.25 and moves by -5 and -7. These values are exact in binary,
  // so the product can be tested as an exact identity.
  EXPECT_TRUE(copy.Invert());
  EXPECT_TRUE(copy.Multiply(matrix));
  EXPECT_TRUE(copy.IsIdentity()) << "inverse times itself";

  // Gives Reset a non-zero off-diagonal element to clear, besides the scale and the offsets.
  EXPECT_TRUE(matrix.Shear(1, 0));
  EXPECT_TRUE(matrix.Reset());
  EXPECT_TRUE(matrix.IsIdentity());
  EXPECT_FLOAT_EQ(matrix.GetOffsetX(), 0);

  Matrix singular;
  // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse and Invert has to report failure.
  ASSERT_TRUE(singular.CreateFromElements(1, 2, 2, 4, 0, 0));
  EXPECT_FALSE(singular.IsInvertible());
  EXPECT_FALSE(singular.Invert());

  Matrix empty;
  // A returned 0 could also be a genuine offset, so the status is cleared first and then shows
  // that the getter failed.
  lastGdiplusStatus = 0;
  EXPECT_FLOAT_EQ(empty.GetOffsetX(), 0);
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
}

TEST(Matrices, PointAndVectorTransformsWriteBack) {
  Matrix matrix;
  // Maps x to 2x + 10 and y to 3y + 20, so (1,1) becomes (12,23) and (2,0) gets x = 14. Each call
  // overwrites the array it is given.
  ASSERT_TRUE(matrix.CreateFromElements(2, 0, 0, 3, 10, 20));
  std::vector<PointF> points{{1, 1}, {2, 0}};
  EXPECT_TRUE(matrix.TransformPoints(points));
  EXPECT_FLOAT_EQ(points[0].x, 12);
  EXPECT_FLOAT_EQ(points[0].y, 23);
  EXPECT_FLOAT_EQ(points[1].x, 14);
  std::vector<PointF> vectors{{1, 1}};
  EXPECT_TRUE(matrix.TransformVectors(vectors));
  EXPECT_FLOAT_EQ(vectors[0].x, 2) << "no translation for vectors";
  EXPECT_FLOAT_EQ(vectors[0].y, 3);
  // The integer forms follow the same rules: the point (1,2) becomes (12,26), while the vector
  // (1,2) skips the offset and becomes (2,6).
  std::vector<PointI> integers{{1, 2}};
  EXPECT_TRUE(matrix.TransformPointsI(integers));
  EXPECT_EQ(integers[0].x, 12);
  EXPECT_EQ(integers[0].y, 26);
  std::vector<PointI> integerVectors{{1, 2}};
  EXPECT_TRUE(matrix.TransformVectorsI(integerVectors));
  EXPECT_EQ(integerVectors[0].x, 2);
  EXPECT_EQ(integerVectors[0].y, 6);
}

TEST(Matrices, CreateFromRectNeedsThreePoints) {
  // Images of the top-left, top-right and bottom-left corners. The fourth follows from them:
  // (30,10) + (10,50) - (10,10) = (30,50), which is where the rectangle's corner (10,20) must
  // land.
  std::vector<PointF> three{{10, 10}, {30, 10}, {10, 50}};
  Matrix matrix;
  ASSERT_TRUE(matrix.CreateFromRect(RectF{0, 0, 10, 20}, three));
  PointF corner = Map(matrix, PointF{10, 20});
  EXPECT_NEAR(corner.x, 30, kTolerance);
  EXPECT_NEAR(corner.y, 50, kTolerance);

  std::vector<PointI> two{{0, 0}, {1, 0}};
  Matrix refused;
  lastGdiplusStatus = 0;
  EXPECT_FALSE(refused.CreateFromRectI(RectI{0, 0, 1, 1}, two)) << "GDI+ would read a third point past the array";
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  EXPECT_EQ(refused.GetNativeHandle(), nullptr);
}

TEST(Regions, CombineModesWithIntersectByDefault) {
  // Region (0,0)-(20,20) combined with (10,10)-(30,30); probes inside only
  // the first, only the second, both, and neither.
  const struct {
    const char* name;
    std::optional<int> mode;
    // Expected visibility at the probes (5,5), (25,25), (15,15) and (40,2), in that order.
    bool first, second, both, neither;
  } cases[] = {
      {"omitted: intersect", std::nullopt, false, false, true, false},
      {"replace", 0, false, true, true, false},
      {"intersect", 1, false, false, true, false},
      {"union", 2, true, true, true, false},
      {"xor", 3, true, true, false, false},
      {"exclude", 4, true, false, false, false},
      {"complement", 5, false, true, false, false},
  };
  // An empty graphics stands for no device; these point probes work without one.
  Graphics none;
  for (const auto& c : cases) {
    Region region;
    ASSERT_TRUE(region.CreateFromRect(RectF{0, 0, 20, 20})) << c.name;
    // RectF holds x, y, width and height, so this rectangle reaches to (30,30). The region is
    // rebuilt for each case because combining changes it in place.
    EXPECT_TRUE(region.CombineRect(RectF{10, 10, 20, 20}, c.mode)) << c.name;
    EXPECT_EQ(region.IsVisiblePoint(PointF{5, 5}, none), c.first) << c.name;
    EXPECT_EQ(region.IsVisiblePoint(PointF{25, 25}, none), c.second) << c.name;
    EXPECT_EQ(region.IsVisiblePoint(PointF{15, 15}, none), c.both) << c.name;
    EXPECT_EQ(region.IsVisiblePointI(PointI{40, 2}, none), c.neither) << c.name;
  }
}

TEST(Regions, CombineRegionPathAndIntegerRectangles) {
  drawtest::BitmapCanvas device(4);
  // Unlike in the test above, this name refers to the device's live graphics, which the bounds
  // query is given.
  Graphics& none = device.graphics;
  Region region, other;
  ASSERT_TRUE(region.CreateFromRectI(RectI{0, 0, 10, 10}));
  ASSERT_TRUE(other.CreateFromRectI(RectI{5, 0, 10, 10}));
  // Columns 0 to 10 meet columns 5 to 15, which leaves 5 to 10: x = 5 and width = 5.
  EXPECT_TRUE(region.CombineRegion(other));
  RectI bounds = region.GetBoundsI(none);
  EXPECT_EQ(bounds.x, 5);
  EXPECT_EQ(bounds.width, 5) << "intersected by default";
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  ASSERT_TRUE(path.AddRectangle(0, 0, 100, 2));
  // Mode 2 is union. It adds a strip 100 wide and 2 high, which the later probes rely on.
  EXPECT_TRUE(region.CombinePath(path, 2));
  EXPECT_TRUE(region.IsVisibleRect(RectF{50, 0, 1, 1}, none));
  // Mode 4 is exclude. It cuts the square from (0,0) to (6,6), so the strip now starts at x = 6.
  EXPECT_TRUE(region.CombineRectI(RectI{0, 0, 6, 6}, 4));
  EXPECT_FALSE(region.IsVisibleRectI(RectI{1, 1, 2, 2}, none)) << "excluded";
  // Moves the strip to x from 106 to 200, so (150.5, 0.5) lies inside. The move back below
  // restores the position before scaling.
  EXPECT_TRUE(region.TranslateI(100, 0));
  EXPECT_TRUE(region.IsVisiblePoint(PointF{150.5f, 0.5f}, none));
  EXPECT_TRUE(region.Translate(-100, 0));
  Matrix scale;
  // Multiplies y by 10, so the strip reaches down to y = 20 and takes in (50,15), which lay below
  // it before.
  ASSERT_TRUE(scale.CreateFromElements(1, 0, 0, 10, 0, 0));
  EXPECT_TRUE(region.Transform(scale));
  EXPECT_TRUE(region.IsVisiblePoint(PointF{50, 15}, none));
}

TEST(Regions, InfiniteEmptyAndScans) {
  drawtest::BitmapCanvas device(4);
  Graphics& none = device.graphics;
  Matrix identity;
  ASSERT_TRUE(identity.Create());
  Region region;
  // A region created without a shape is infinite, not empty.
  ASSERT_TRUE(region.Create());
  EXPECT_TRUE(region.IsInfinite(none));
  EXPECT_FALSE(region.IsEmpty(none));
  EXPECT_TRUE(region.MakeEmpty());
  EXPECT_TRUE(region.IsEmpty(none));
  EXPECT_FALSE(region.IsInfinite(none));
  std::vector<RectF> scans{RectF{1, 2, 3, 4}};
  EXPECT_EQ(region.GetScans(identity, scans), 0);
  EXPECT_TRUE(scans.empty()) << "replaced by zero rectangles";
  EXPECT_EQ(region.GetScansCount(identity), 0u);
  EXPECT_TRUE(region.MakeInfinite());
  EXPECT_TRUE(region.IsInfinite(none));

  // An L shape: two scan rectangles.
  Region shape;
  // The second rectangle sits directly below the first but is only half as wide, so the two cannot
  // merge into one scan. They come back from top to bottom.
  ASSERT_TRUE(shape.CreateFromRect(RectF{0, 0, 10, 5}));
  ASSERT_TRUE(shape.CombineRect(RectF{0, 5, 5, 5}, 2));
  std::vector<RectI> rows;
  ASSERT_EQ(shape.GetScansI(identity, rows), 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].width, 10);
  EXPECT_EQ(rows[1].y, 5);
  EXPECT_EQ(rows[1].width, 5);
  std::vector<RectF> floats;
  EXPECT_EQ(shape.GetScans(identity, floats), 2);
  EXPECT_FLOAT_EQ(floats[1].height, 5);

  Region other;
  ASSERT_TRUE(shape.Clone(other));
  EXPECT_TRUE(other.IsEqual(shape, none));
  Region empty;
  // A wrapper without a region also returns 0 but keeps the array, unlike the empty region above,
  // which clears it. The count alone therefore does not tell the two apart.
  std::vector<RectF> untouched{RectF{}};
  EXPECT_EQ(empty.GetScans(identity, untouched), 0);
  EXPECT_EQ(untouched.size(), 1u) << "a count that cannot be read leaves the array";
}

TEST(Regions, DataRoundTripAndGdiRegions) {
  drawtest::BitmapCanvas device(4);
  Graphics& none = device.graphics;
  Region region;
  ASSERT_TRUE(region.CreateFromRect(RectF{2, 3, 4, 5}));
  // GetData takes the buffer size from its caller, so the size has to be asked for first.
  unsigned size = region.GetDataSize();
  ASSERT_GT(size, 0u);
  unsigned filled = 0;
  ByteSet data = region.GetData(size, filled);
  EXPECT_EQ(data.size(), size);
  EXPECT_EQ(filled, size);
  Region copy;
  ASSERT_TRUE(copy.CreateFromData(data));
  EXPECT_TRUE(copy.IsEqual(region, none));

  HRGN gdi = region.GetHrgn(none);
  ASSERT_NE(gdi, nullptr);
  RECT box{};
  GetRgnBox(gdi, &box);
  // GDI boxes hold edges rather than sizes: left is 2 and bottom is 3 + 5 = 8.
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 8);
  Region fromGdi;
  EXPECT_TRUE(fromGdi.CreateFromHrgn(gdi));
  EXPECT_TRUE(fromGdi.IsVisiblePoint(PointF{3, 4}, none));
  // The test owns the handle from GetHrgn and deletes it after its last use.
  DeleteObject(gdi);
}

TEST(Regions, GetDataIsEmptyOnFailureAndCreateFromDataStaysInsideTheBytes) {
  {
    ScopedFlatFunction failing("GdipGetRegionData", reinterpret_cast<void*>(&FailingGetRegionData));
    Region region;
    // A made-up handle that the fake ignores. It is cleared before the block ends because the
    // delete function is not replaced here, and the destructor would pass it to GDI+.
    region.SetNativeHandle(reinterpret_cast<void*>(0x10));
    unsigned filled = 0;
    EXPECT_TRUE(region.GetData(16, filled).empty()) << "no bytes from a failed call";
    EXPECT_EQ(lastGdiplusStatus, 7);
    region.SetNativeHandle(nullptr);
  }
  ScopedFlatFunction create("GdipCreateRegionRgnData", reinterpret_cast<void*>(&FakeCreateRegionRgnData));
  const ByteSet bytes(12, 1);
  const struct {
    std::optional<int> size;
    bool called;
    int passed;
  } cases[] = {{std::nullopt, true, 12}, {8, true, 8}, {13, false, -1}, {-1, false, -1}};
  for (const auto& c : cases) {
    seenRegionSize = -1;
    Region region;
    EXPECT_EQ(region.CreateFromData(bytes, c.size), c.called);
    EXPECT_EQ(seenRegionSize, c.passed);
    if (c.called) {
      // Comparing addresses shows that the caller's bytes are handed over directly, not through a
      // copy.
      EXPECT_EQ(seenRegionData, bytes.data());
    } else {
      EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
    }
  }
}

namespace {
// Collects handles in call order, so one comparison shows both which regions were deleted and how
// often.
std::vector<void*> deletedObjects;
int WINAPI RecordDelete(void* object) {
  deletedObjects.push_back(object);
  return kStatusOk;
}
}  // namespace

TEST(Regions, DestroyingDeletesTheNativeRegionOnce) {
  ScopedFlatFunction fake("GdipDeleteRegion", reinterpret_cast<void*>(&RecordDelete));
  deletedObjects.clear();
  {
    Region region;
    // The value is not a real region; it may be used because the delete call goes to the fake,
    // which stores it without reading through it.
    region.SetNativeHandle(reinterpret_cast<void*>(0x4450));
    region.Destroy();
    // Must add no second entry: the first call has to leave the wrapper empty.
    region.Destroy();
  }
  {
    Region region;
    region.SetNativeHandle(reinterpret_cast<void*>(0x4451));
  }  // the destructor alone
  EXPECT_EQ(deletedObjects, (std::vector<void*>{reinterpret_cast<void*>(0x4450), reinterpret_cast<void*>(0x4451)}));
  lastGdiplusStatus = 1234;
  // With nothing to delete the result is false and the marker status survives, so callers must not
  // read the status as the reason.
  EXPECT_FALSE(Region().Delete());
  EXPECT_EQ(lastGdiplusStatus, 1234);
}
