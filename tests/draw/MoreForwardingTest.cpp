// Argument order and defaults of further forwards, seen by replaced flat
// functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "draw/Brush.h"
#include "draw/FlatBinder.h"
#include "draw/Graphics.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Region.h"
#include "draw/Status.h"

using namespace draw;

namespace {

// Turns a number into a made-up handle. Such a handle must not reach real GDI+, so each test
// replaces the matching delete function or clears the wrapper before it is destroyed.
void* H(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// Arguments recorded by the fakes. Most fakes overwrite them on each call, but the matrix step
// fakes append, so their test has to clear them first.
std::vector<float> numbers;
std::vector<int> integers;
std::vector<void*> pointers;

int WINAPI FakeImagePoints(void*, void* image, const PointF* points, int count) {
  pointers = {image};
  integers = {count};
  // The loop below appends, so values from an earlier call must go first. Points are stored flat,
  // as x and y pairs.
  numbers.clear();
  for (int i = 0; i < count; ++i) numbers.insert(numbers.end(), {points[i].x, points[i].y});
  return kStatusOk;
}
int WINAPI FakeImagePointsI(void*, void* image, const PointI* points, int count) {
  pointers = {image};
  integers = {count};
  numbers.clear();
  // Integers are stored as floats so that both point forms can be checked against the same list.
  for (int i = 0; i < count; ++i) numbers.insert(numbers.end(), {float(points[i].x), float(points[i].y)});
  return kStatusOk;
}
int WINAPI FakeImagePointsRect(void*, void* image, const PointF* points, int count, float sx, float sy, float sw,
                               float sh, int unit, void* attributes, void* abort, void* data) {
  pointers = {image, attributes, abort, data};
  integers = {count, unit};
  // Takes x of the first corner and y of the third, the two ends of the coordinate list. Reading
  // points[2] relies on the caller passing three points.
  numbers = {points[0].x, points[2].y, sx, sy, sw, sh};
  return kStatusOk;
}
int WINAPI FakeCachedBitmap(void*, void* cached, int x, int y) {
  pointers = {cached};
  integers = {x, y};
  return kStatusOk;
}
// Returns a non-zero status on purpose: a wrapper that turned it into a bool or stored it would be
// noticed.
int WINAPI FakeFlush(void*, int intention) {
  integers = {intention};
  return 5;
}
// Answers with a colour other than the one asked for, so the wrapper has to read the result back
// from the pointer.
int WINAPI FakeNearest(void*, Argb* colour) {
  *colour = 0xFF010203;
  return kStatusOk;
}
int WINAPI FakeComment(void*, UINT size, const BYTE* data) {
  integers = {static_cast<int>(size)};
  // The cast only lets the address be stored for comparison; the bytes are not changed.
  pointers = {const_cast<BYTE*>(data)};
  return kStatusOk;
}
int WINAPI FakeMultiply(void*, void* matrix, int order) {
  pointers = {matrix};
  integers = {order};
  return kStatusOk;
}
// Records each step of a matrix operation: 'T' translate, 'R' rotate, 'S' scale.
std::string steps;
int WINAPI StepTranslate(void*, float dx, float dy, int order) {
  steps += 'T';
  numbers.insert(numbers.end(), {dx, dy});
  integers.push_back(order);
  return steps.size() == 3 ? kStatusOk : 7;  // only the last step's status counts
}
// The middle step fails every time, so a true result shows that its status neither stops the
// sequence nor decides the outcome.
int WINAPI StepRotate(void*, float angle, int order) {
  steps += 'R';
  numbers.push_back(angle);
  integers.push_back(order);
  return 7;
}
int WINAPI StepScale(void*, float sx, float sy, int order) {
  steps += 'S';
  numbers.insert(numbers.end(), {sx, sy});
  integers.push_back(order);
  return 7;
}
int WINAPI FakeVisibleRegionRect(void*, float x, float y, float w, float h, void* graphics, BOOL* result) {
  numbers = {x, y, w, h};
  pointers = {graphics};
  *result = TRUE;
  return kStatusOk;
}

// Lets wrappers that hold made-up handles be destroyed without GDI+ seeing them.
int WINAPI FakeDelete(void*) { return kStatusOk; }

}  // namespace

TEST(MoreForwarding, ImagePointDrawsPassTheCornersInOrder) {
  // The replacements are declared before the wrappers. Locals are destroyed in reverse order, so
  // the fakes are still in place when the wrappers delete their handles.
  ScopedFlatFunction points("GdipDrawImagePoints", reinterpret_cast<void*>(&FakeImagePoints));
  ScopedFlatFunction pointsI("GdipDrawImagePointsI", reinterpret_cast<void*>(&FakeImagePointsI));
  ScopedFlatFunction pointsRect("GdipDrawImagePointsRect", reinterpret_cast<void*>(&FakeImagePointsRect));
  ScopedFlatFunction dispose("GdipDisposeImage", reinterpret_cast<void*>(&FakeDelete));
  ScopedFlatFunction deleteGraphics("GdipDeleteGraphics", reinterpret_cast<void*>(&FakeDelete));
  Graphics graphics;
  graphics.SetNativeHandle(H(0x10));
  Bitmap image;
  image.SetNativeHandle(H(0x20));
  // The six numbers are three corners, (1,2), (3,4) and (5,6), which must arrive as one array with
  // a count of 3.
  EXPECT_TRUE(graphics.DrawImagePoints(image, 1, 2, 3, 4, 5, 6));
  EXPECT_EQ(numbers, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(integers, std::vector<int>{3});
  EXPECT_EQ(pointers, std::vector<void*>{H(0x20)});
  EXPECT_TRUE(graphics.DrawImagePointsI(image, 7, 8, 9, 10, 11, 12));
  EXPECT_EQ(numbers, (std::vector<float>{7, 8, 9, 10, 11, 12}));
  // Serves here only as a wrapper to carry a second handle into the attributes argument.
  Image attributes;
  attributes.SetNativeHandle(H(0x30));
  EXPECT_TRUE(graphics.DrawImagePointsRect(image, 1, 2, 3, 4, 5, 6, 10, 20, 30, 40, std::nullopt, attributes));
  // 1 and 6 come from the first and third corners, followed by the source x, y, width and height.
  // The callback and its data, left out of the call, arrive as null.
  EXPECT_EQ(numbers, (std::vector<float>{1, 6, 10, 20, 30, 40}));
  EXPECT_EQ(integers, (std::vector<int>{3, 2})) << "pixel unit by default";
  EXPECT_EQ(pointers, (std::vector<void*>{H(0x20), H(0x30), nullptr, nullptr}));
}

TEST(MoreForwarding, SmallGraphicsRules) {
  ScopedFlatFunction cached("GdipDrawCachedBitmap", reinterpret_cast<void*>(&FakeCachedBitmap));
  ScopedFlatFunction flush("GdipFlush", reinterpret_cast<void*>(&FakeFlush));
  ScopedFlatFunction nearest("GdipGetNearestColor", reinterpret_cast<void*>(&FakeNearest));
  ScopedFlatFunction comment("GdipComment", reinterpret_cast<void*>(&FakeComment));
  ScopedFlatFunction multiply("GdipMultiplyWorldTransform", reinterpret_cast<void*>(&FakeMultiply));
  ScopedFlatFunction deleteGraphics("GdipDeleteGraphics", reinterpret_cast<void*>(&FakeDelete));
  Graphics graphics;
  graphics.SetNativeHandle(H(0x10));

  Image cachedBitmap;
  cachedBitmap.SetNativeHandle(H(0x40));
  // Rounding would give 3 and -2, and rounding down would give -2 for the second value; truncation
  // gives 2 and -1.
  EXPECT_TRUE(graphics.DrawCachedBitmap(cachedBitmap, 2.9f, -1.7f));
  EXPECT_EQ(integers, (std::vector<int>{2, -1})) << "truncated toward zero";
  // The image delete function is not replaced in this test, so the handle must be cleared before
  // the destructor runs.
  cachedBitmap.SetNativeHandle(nullptr);

  lastGdiplusStatus = 1234;
  EXPECT_EQ(graphics.Flush(), 5) << "the status itself";
  EXPECT_EQ(lastGdiplusStatus, 1234) << "not stored";
  // An omitted intention is passed as 0; the call below shows that an explicit 1 goes through
  // unchanged.
  EXPECT_EQ(integers, std::vector<int>{0});
  EXPECT_EQ(graphics.Flush(1), 5);
  EXPECT_EQ(integers, std::vector<int>{1});

  EXPECT_EQ(graphics.GetNearestColor(0xFF112233), 0xFF010203u);

  ByteSet data{1, 2, 3, 4, 5};
  EXPECT_TRUE(graphics.Comment(data));
  EXPECT_EQ(integers, std::vector<int>{5});
  // The native call gets the address of the caller's own bytes, with their number as the size.
  EXPECT_EQ(pointers, std::vector<void*>{data.data()});

  Matrix matrix;
  matrix.SetNativeHandle(H(0x50));
  EXPECT_TRUE(graphics.MultiplyWorldTransform(matrix));
  EXPECT_EQ(integers, std::vector<int>{0}) << "prepend by default";
  EXPECT_EQ(pointers, std::vector<void*>{H(0x50)});
  matrix.SetNativeHandle(nullptr);
  graphics.SetNativeHandle(nullptr);

  Graphics empty;
  // A zero width could also come from an empty clip, so the status is checked as well.
  RectF bounds = empty.GetClipBounds();
  EXPECT_FLOAT_EQ(bounds.width, 0) << "zeros after a failure";
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
}

TEST(MoreForwarding, CentredMatrixStepsAndTheLastStatus) {
  ScopedFlatFunction translate("GdipTranslateMatrix", reinterpret_cast<void*>(&StepTranslate));
  ScopedFlatFunction rotate("GdipRotateMatrix", reinterpret_cast<void*>(&StepRotate));
  ScopedFlatFunction scale("GdipScaleMatrix", reinterpret_cast<void*>(&StepScale));
  ScopedFlatFunction deleteMatrix("GdipDeleteMatrix", reinterpret_cast<void*>(&FakeDelete));
  Matrix matrix;
  matrix.SetNativeHandle(H(0x60));
  const struct {
    const char* name;
    bool rotate;
    std::optional<int> order;
    std::string steps;
    std::vector<float> numbers;
    std::vector<int> orders;
  } cases[] = {
      {"rotate, prepend", true, std::nullopt, "TRT", {3, 4, 30, -3, -4}, {0, 0, 0}},
      {"rotate, append", true, 1, "TRT", {-3, -4, 30, 3, 4}, {1, 1, 1}},
      {"scale, prepend", false, 0, "TST", {3, 4, 2, 5, -3, -4}, {0, 0, 0}},
      {"scale, append", false, 1, "TST", {-3, -4, 2, 5, 3, 4}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    // The step fakes append, and the translate fake succeeds only when exactly three steps are
    // recorded. Leftovers from an earlier case would change both the lists and the result.
    steps.clear();
    numbers.clear();
    integers.clear();
    bool ok = c.rotate ? matrix.RotateAt(30, PointF{3, 4}, c.order) : matrix.ScaleAt(2, 5, PointF{3, 4}, c.order);
    EXPECT_TRUE(ok) << c.name << ": the last step succeeded";
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(numbers, c.numbers) << c.name;
    EXPECT_EQ(integers, c.orders) << c.name;
  }
  matrix.SetNativeHandle(nullptr);
}

TEST(MoreForwarding, RegionRectangleProbePassesItsValues) {
  ScopedFlatFunction visible("GdipIsVisibleRegionRect", reinterpret_cast<void*>(&FakeVisibleRegionRect));
  ScopedFlatFunction deleteRegion("GdipDeleteRegion", reinterpret_cast<void*>(&FakeDelete));
  Region region;
  region.SetNativeHandle(H(0x70));
  EXPECT_TRUE(region.IsVisibleRect(RectF{1, 2, 3, 4}, Graphics()));
  EXPECT_EQ(numbers, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(pointers, std::vector<void*>{nullptr}) << "an empty graphics means none";
  region.SetNativeHandle(nullptr);
}
