// Operations whose GDI+ function always fails here return false and record
// the status; those whose function would end the process here are checked
// through replaced flat functions only.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "draw/Brush.h"
#include "draw/FlatBinder.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/Status.h"

using namespace draw;

namespace {

// Turns a small number into a recognisable handle. It points to nothing, so it may only reach the
// fakes, which store it without reading through it.
void* H(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// Outside the range of units passed in the test, so -1 means the fake was not called.
int seenUnit = -1;
// Installed through a void* cast, so the compiler cannot check it: calling convention and
// parameters have to match the flat function it replaces.
int WINAPI FakeSetPenUnit(void*, int unit) {
  seenUnit = unit;
  return kStatusOk;
}

// What a fake metafile enumeration saw.
struct Enumeration {
  // Kept in this order by each fake, so exchanged handles show up as an unequal vector.
  std::vector<void*> handles;  // graphics, metafile, attributes
  // Destination and source are kept as addresses. The test compares them with the caller's own
  // variables, so a copy made on the way would be noticed.
  const void* destination = nullptr;
  const void* source = nullptr;
  // In count and unit, -1 stands for an argument that the called variant does not have.
  int count = -1;
  int unit = -1;
  void* callback = nullptr;
  void* data = nullptr;
};
// Global because the fakes are plain functions and cannot capture anything.
Enumeration seen;

// One fake can serve the point and rectangle variants, both float and integer, because each passes
// its destination as a pointer.
int WINAPI FakeDest(void* g, void* m, const void* destination, void* callback, void* data, void* attributes) {
  // The values follow the member order of Enumeration: handles, destination, source, count, unit,
  // callback, data. Reordering the members would break all four fakes.
  seen = {{g, m, attributes}, destination, nullptr, -1, -1, callback, data};
  return kStatusOk;
}
int WINAPI FakeDestPoints(void* g, void* m, const void* points, int count, void* callback, void* data,
                          void* attributes) {
  seen = {{g, m, attributes}, points, nullptr, count, -1, callback, data};
  return kStatusOk;
}
int WINAPI FakeSrcDest(void* g, void* m, const void* destination, const void* source, int unit, void* callback,
                       void* data, void* attributes) {
  seen = {{g, m, attributes}, destination, source, -1, unit, callback, data};
  return kStatusOk;
}
int WINAPI FakeSrcDestPoints(void* g, void* m, const void* points, int count, const void* source, int unit,
                             void* callback, void* data, void* attributes) {
  seen = {{g, m, attributes}, points, source, count, unit, callback, data};
  // A status other than kStatusOk, so these two variants also show that a failure becomes false
  // after the arguments were passed on.
  return 3;
}

// The fakes do not call it; only its address is compared.
BOOL CALLBACK NoRecords(int, UINT, UINT, const BYTE*, void*) { return TRUE; }

}  // namespace

TEST(Unavailable, AlwaysFailingOperationsReturnFalse) {
  // The objects are properly created, so that a failure below comes from the operation and not
  // from an empty wrapper.
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(8, 8));
  Graphics graphics;
  ASSERT_TRUE(graphics.CreateFromImage(bitmap));
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  ASSERT_TRUE(path.AddRectangle(0, 0, 4, 4));
  LinearGradientBrush gradient;
  ASSERT_TRUE(gradient.CreateFromRect(RectF{0, 0, 4, 4}, 0xFF000000, 0xFFFFFFFF));
  Matrix identity;
  ASSERT_TRUE(identity.Create());
  PathGradientBrush pathGradient;
  ASSERT_TRUE(pathGradient.CreateFromPath(path));
  GraphicsPath filled;
  ASSERT_TRUE(filled.Create());
  // The lambdas capture by reference and run in the loop below, so the objects above must stay
  // alive until then.
  const struct {
    const char* name;
    std::function<bool()> call;
  } cases[] = {
      {"GraphicsPath::Warp",
       [&] {
         std::vector<PointF> corners{{0, 0}, {8, 0}, {0, 8}};
         return path.Warp(corners, RectF{0, 0, 4, 4}, identity);
       }},
      {"GraphicsPath::Outline", [&] { return path.Outline(identity); }},
      {"Bitmap::ApplyEffect",
       [&] {
         BitmapEffect effect;
         return bitmap.ApplyEffect(effect, RectI{0, 0, 2, 2});
       }},
      {"Graphics::Comment", [&] { return graphics.Comment(ByteSet{1, 2, 3}); }},
      {"Image::RemovePropertyItem", [&] { return bitmap.RemovePropertyItem(0x0320); }},
      {"LinearGradientBrush::RotateTransform", [&] { return gradient.RotateTransform(30); }},
      {"PathGradientBrush::GetPath", [&] { return pathGradient.GetPath(filled); }},
      {"PathGradientBrush::GetPath2", [&] { return pathGradient.GetPath2(filled); }},
  };
  for (const auto& c : cases) {
    // Reset before each call; otherwise the failure of the previous case could stand in for a
    // status this one did not record.
    lastGdiplusStatus = kStatusOk;
    EXPECT_FALSE(c.call()) << c.name;
    EXPECT_NE(lastGdiplusStatus, kStatusOk) << c.name;
  }
  EXPECT_TRUE(graphics.Clear(0xFF000000)) << "still drawing afterwards";
}

TEST(Unavailable, PenUnitIsTruncatedTowardZero) {
  // In place before the first SetUnit, because the pen's handle below is not a real one.
  ScopedFlatFunction fake("GdipSetPenUnit", reinterpret_cast<void*>(&FakeSetPenUnit));
  Pen pen;
  pen.SetNativeHandle(H(0x80));
  // 2.9 gives 2, where rounding would give 3, and -0.5 gives 0, where rounding down would give -1.
  const struct {
    float given;
    int passed;
  } cases[] = {{2.9f, 2}, {0, 0}, {5.0f, 5}, {-0.5f, 0}};
  for (const auto& c : cases) {
    seenUnit = -1;
    EXPECT_TRUE(pen.SetUnit(c.given));
    EXPECT_EQ(seenUnit, c.passed) << c.given;
  }
  // Clears the made-up handle before the wrapper is destroyed, so it cannot be passed on as a real
  // pen.
  pen.SetNativeHandle(nullptr);
}

TEST(Unavailable, MetafileEnumerationsPassEverythingThrough) {
  // Holds the replacements for the whole test. Each sits behind a pointer, so growth of the vector
  // does not move it. Declared before the wrappers, it is also destroyed after them.
  std::vector<std::unique_ptr<ScopedFlatFunction>> fakes;
  // The auto* parameter accepts the four different fake signatures, which are then reduced to
  // void*.
  auto fake = [&](const char* name, auto* function) {
    fakes.push_back(std::make_unique<ScopedFlatFunction>(name, reinterpret_cast<void*>(function)));
  };
  for (const char* name : {"GdipEnumerateMetafileDestPoint", "GdipEnumerateMetafileDestPointI",
                           "GdipEnumerateMetafileDestRect", "GdipEnumerateMetafileDestRectI"})
    fake(name, &FakeDest);
  for (const char* name : {"GdipEnumerateMetafileDestPoints", "GdipEnumerateMetafileDestPointsI"})
    fake(name, &FakeDestPoints);
  for (const char* name : {"GdipEnumerateMetafileSrcRectDestPoint", "GdipEnumerateMetafileSrcRectDestPointI",
                           "GdipEnumerateMetafileSrcRectDestRect", "GdipEnumerateMetafileSrcRectDestRectI"})
    fake(name, &FakeSrcDest);
  for (const char* name : {"GdipEnumerateMetafileSrcRectDestPoints", "GdipEnumerateMetafileSrcRectDestPointsI"})
    fake(name, &FakeSrcDestPoints);

  Graphics graphics;
  // Three different values, so that graphics, metafile and attributes cannot be mistaken for one
  // another.
  graphics.SetNativeHandle(H(0x10));
  Image metafile;
  metafile.SetNativeHandle(H(0x20));
  GraphicsPath attributes;  // any wrapper stands for image attributes
  attributes.SetNativeHandle(H(0x30));
  int data = 0;
  // These variables are both passed to the calls and named by address in the table. The vectors
  // must not grow after the table is built, since it stores their data() pointers.
  PointF pointF{1, 2};
  PointI pointI{3, 4};
  RectF rectF{1, 2, 3, 4}, sourceF{5, 6, 7, 8};
  RectI rectI{1, 2, 3, 4}, sourceI{5, 6, 7, 8};
  std::vector<PointF> pointsF{{0, 0}, {1, 0}, {0, 1}};
  std::vector<PointI> pointsI{{0, 0}, {1, 0}, {0, 1}};
  // Each row holds a call and what the fake should have seen, with ok as the expected result.
  const struct {
    const char* name;
    std::function<bool()> call;
    const void* destination;
    const void* source;
    int count, unit;
    bool ok;
  } cases[] = {
      {"DestPoint", [&] { return graphics.EnumerateMetafileDestPoint(metafile, pointF, NoRecords, &data, attributes); },
       &pointF, nullptr, -1, -1, true},
      {"DestPointI",
       [&] { return graphics.EnumerateMetafileDestPointI(metafile, pointI, NoRecords, &data, attributes); }, &pointI,
       nullptr, -1, -1, true},
      {"DestPoints",
       [&] { return graphics.EnumerateMetafileDestPoints(metafile, pointsF, NoRecords, &data, attributes); },
       pointsF.data(), nullptr, 3, -1, true},
      {"DestPointsI",
       [&] { return graphics.EnumerateMetafileDestPointsI(metafile, pointsI, NoRecords, &data, attributes); },
       pointsI.data(), nullptr, 3, -1, true},
      {"DestRect", [&] { return graphics.EnumerateMetafileDestRect(metafile, rectF, NoRecords, &data, attributes); },
       &rectF, nullptr, -1, -1, true},
      {"DestRectI", [&] { return graphics.EnumerateMetafileDestRectI(metafile, rectI, NoRecords, &data, attributes); },
       &rectI, nullptr, -1, -1, true},
      {"SrcRectDestPoint",
       [&] {
         return graphics.EnumerateMetafileSrcRectDestPoint(metafile, pointF, sourceF, 2, NoRecords, &data, attributes);
       },
       &pointF, &sourceF, -1, 2, true},
      {"SrcRectDestPointI",
       [&] {
         // Uses unit 3 where the neighbouring row uses 2, so a fixed unit in the wrapper would be
         // noticed.
         return graphics.EnumerateMetafileSrcRectDestPointI(metafile, pointI, sourceI, 3, NoRecords, &data, attributes);
       },
       &pointI, &sourceI, -1, 3, true},
      {"SrcRectDestPoints",
       [&] {
         // Expected to return false because of the fake's status, yet the arguments are checked as
         // in the other rows.
         return graphics.EnumerateMetafileSrcRectDestPoints(metafile, pointsF, sourceF, 2, NoRecords, &data,
                                                            attributes);
       },
       pointsF.data(), &sourceF, 3, 2, false},
      {"SrcRectDestPointsI",
       [&] {
         return graphics.EnumerateMetafileSrcRectDestPointsI(metafile, pointsI, sourceI, 2, NoRecords, &data,
                                                             attributes);
       },
       pointsI.data(), &sourceI, 3, 2, false},
      {"SrcRectDestRect",
       [&] {
         return graphics.EnumerateMetafileSrcRectDestRect(metafile, rectF, sourceF, 4, NoRecords, &data, attributes);
       },
       &rectF, &sourceF, -1, 4, true},
      {"SrcRectDestRectI",
       [&] {
         return graphics.EnumerateMetafileSrcRectDestRectI(metafile, rectI, sourceI, 4, NoRecords, &data, attributes);
       },
       &rectI, &sourceI, -1, 4, true},
  };
  for (const auto& c : cases) {
    // Back to an empty handle list, so a call that does not reach its fake cannot pass on the
    // previous row's data.
    seen = {};
    EXPECT_EQ(c.call(), c.ok) << c.name;
    EXPECT_EQ(seen.handles, (std::vector<void*>{H(0x10), H(0x20), H(0x30)})) << c.name;
    EXPECT_EQ(seen.destination, c.destination) << c.name << ": the caller's record";
    EXPECT_EQ(seen.source, c.source) << c.name;
    EXPECT_EQ(seen.count, c.count) << c.name;
    EXPECT_EQ(seen.unit, c.unit) << c.name;
    EXPECT_EQ(seen.callback, reinterpret_cast<void*>(&NoRecords)) << c.name;
    EXPECT_EQ(seen.data, &data) << c.name;
  }
  // The last rows of the table succeed, so this shows that a success replaces the failure status
  // left by the SrcRectDestPoints rows. Moving those rows to the end would break it.
  EXPECT_EQ(lastGdiplusStatus, kStatusOk);
  // The handles are made up, so they are taken out before the wrappers are destroyed.
  graphics.SetNativeHandle(nullptr);
  metafile.SetNativeHandle(nullptr);
  attributes.SetNativeHandle(nullptr);
}
