// Bitmap creation, pixels, rotation and effects.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DrawTestSupport.h"
#include "draw/FlatBinder.h"
#include "draw/Graphics.h"
#include "draw/Image.h"
#include "draw/Status.h"

using namespace draw;

namespace {

using drawtest::kRed;
using drawtest::kGreen;
using drawtest::kBlue;
// Checks bitmap creation, conversion, rotation and effects, mostly on real GDI+ bitmaps of a few
// pixels whose colours can be compared one by one. Rotation is covered in three steps: the
// computed canvas size, the world transform that Rotate passes to GDI+, and the resulting pixels.
// The transform recorder forwards to the real function, so drawing still takes place. The effect
// test instead uses fakes and invented handles, and reads what they recorded from globals.
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr int kArgb32 = 0x0026200A;
constexpr int kRgb24 = 0x00021808;
constexpr int kNearestNeighbour = 5;
constexpr unsigned kReadOnly = 1;

// rows must not be empty, and its first row sets the width. A failed assertion leaves only this
// helper, not the test that called it.
void Fill(Bitmap& bitmap, const std::vector<std::vector<Argb>>& rows) {
  ASSERT_TRUE(bitmap.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      ASSERT_TRUE(bitmap.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]));
}

// ---- effect fake ----
RECT seenArea{};
bool seenAreaGiven = false;
BOOL seenUseAux = FALSE;
void* const kNewAux = reinterpret_cast<void*>(0xA0A0);
// Copies the rectangle, since the pointer need not stay valid after the call. New auxiliary data
// is handed back whatever useAux says.
int WINAPI FakeApplyEffect(void*, void*, RECT* area, BOOL useAux, void** aux, INT* size) {
  seenAreaGiven = area != nullptr;
  if (area) seenArea = *area;
  seenUseAux = useAux;
  *aux = kNewAux;
  *size = 12;
  return kStatusOk;
}
void* realSetWorldTransform = nullptr;
std::vector<float> worldElements;
// The six elements are read before forwarding, into a vector sized beforehand because GDI+ writes
// straight into it. If the transform is set more than once, the last one remains.
int WINAPI RecordWorldTransform(void* graphics, void* matrix) {
  worldElements.assign(6, 0.0f);
  using GetElements = int(WINAPI*)(void*, float*);
  reinterpret_cast<GetElements>(FindFlatFunction("GdipGetMatrixElements"))(matrix, worldElements.data());
  return reinterpret_cast<int(WINAPI*)(void*, void*)>(realSetWorldTransform)(graphics, matrix);
}

std::vector<void*> freed;
// Only notes the pointer. The addresses used in the test are invented, so passing them to a real
// free would crash.
void WINAPI RecordFree(void* pointer) { freed.push_back(pointer); }

}  // namespace

TEST(Rotation, BoundsKeepTheLastRowAndColumn) {
  // The size is |w cos| + |h sin| by |w sin| + |h cos|, rounded up. 20 by 10 at 30 degrees gives
  // 22.3 by 18.7, hence 23 by 19. At straight angles the computed sine or cosine may miss zero by
  // a tiny amount, and rounding that up must not add a pixel: 101 by 51 at 90 degrees stays 51 by
  // 101.
  const struct {
    float width, height, angle, outWidth, outHeight;
  } cases[] = {
      {101, 51, 90, 51, 101}, {101, 51, 0, 101, 51}, {101, 51, 180, 101, 51}, {4, 2, 270, 2, 4},
      {10, 10, 45, 15, 15},   {1, 1, 0, 1, 1},       {20, 10, 30, 23, 19},    {3, 2, -90, 2, 3},
  };
  for (const auto& c : cases) {
    float w = -1, h = -1;
    Bitmap::RotatedBounds(c.width, c.height, c.angle, w, h);
    EXPECT_FLOAT_EQ(w, c.outWidth) << c.width << "x" << c.height << " at " << c.angle;
    EXPECT_FLOAT_EQ(h, c.outHeight) << c.width << "x" << c.height << " at " << c.angle;
  }
}

TEST(Rotation, TheSourceFillsTheWholeCanvas) {
  // The world transform Rotate sets must carry the source rectangle onto
  // the whole canvas: no row or column falls outside it.
  realSetWorldTransform = ReplaceFlatFunction("GdipSetWorldTransform", reinterpret_cast<void*>(&RecordWorldTransform));
  const struct {
    int width, height;
    float angle;
  } cases[] = {{3, 2, 90}, {3, 2, 180}, {3, 2, 270}, {101, 51, 90}, {5, 5, 0}, {4, 3, -90}};
  for (const auto& c : cases) {
    Bitmap source;
    ASSERT_TRUE(source.Create(c.width, c.height));
    Bitmap turned;
    // Emptied so that a Rotate that sets no transform fails the size check instead of passing on
    // the previous case's elements.
    worldElements.clear();
    ASSERT_TRUE(source.Rotate(c.angle, turned));
    ASSERT_EQ(worldElements.size(), 6u);
    float canvasWidth = static_cast<float>(turned.GetWidth()), canvasHeight = static_cast<float>(turned.GetHeight());
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // The extremes of a transformed rectangle lie at its corners, so four points suffice. For 3 by
    // 2 at 90 degrees the mapping is x' = 2 - y, y' = x, which spans 0 to 2 and 0 to 3, exactly
    // the turned canvas.
    for (float x : {0.0f, static_cast<float>(c.width)})
      for (float y : {0.0f, static_cast<float>(c.height)}) {
        const auto& m = worldElements;
        float tx = m[0] * x + m[2] * y + m[4], ty = m[1] * x + m[3] * y + m[5];
        minX = std::min(minX, tx), maxX = std::max(maxX, tx);
        minY = std::min(minY, ty), maxY = std::max(maxY, ty);
      }
    EXPECT_NEAR(minX, 0, 1e-3) << c.width << "x" << c.height << " at " << c.angle;
    EXPECT_NEAR(minY, 0, 1e-3) << c.width << "x" << c.height << " at " << c.angle;
    EXPECT_NEAR(maxX, canvasWidth, 1e-3) << c.width << "x" << c.height << " at " << c.angle;
    EXPECT_NEAR(maxY, canvasHeight, 1e-3) << c.width << "x" << c.height << " at " << c.angle;
  }
  RestoreFlatFunction("GdipSetWorldTransform");
}

TEST(Rotation, StraightTurnsKeepEveryPixel) {
  Bitmap source;
  // The pattern has no symmetry, so a mirrored or shifted copy would not match.
  Fill(source, {{kRed, kGreen, kBlue}, {kWhite, kBlue, kRed}});
  Bitmap same;
  // Nearest neighbour takes over source colours unblended, which the exact comparison depends on.
  ASSERT_TRUE(source.Rotate(0, same, std::nullopt, kNearestNeighbour));
  ASSERT_EQ(same.GetWidth(), 3u);
  ASSERT_EQ(same.GetHeight(), 2u);
  EXPECT_EQ(same.GetPixelFormat(), kArgb32);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(same.GetPixel(x, y), source.GetPixel(x, y)) << x << "," << y;
  Bitmap quarter;
  ASSERT_TRUE(source.Rotate(90, quarter));
  EXPECT_EQ(quarter.GetWidth(), 2u);
  EXPECT_EQ(quarter.GetHeight(), 3u);
}

TEST(Rotation, GivenSizeAndBackground) {
  Bitmap source;
  Fill(source, {{kBlue, kBlue}, {kBlue, kBlue}});
  // Two different values, so swapped or dropped resolutions would show in the target.
  ASSERT_TRUE(source.SetResolution(120, 150));
  Bitmap target;
  // The 2 by 2 source leaves margins of (6 - 2) / 2 = 2 and (4 - 2) / 2 = 1, so blue covers x 2 to
  // 3 and y 1 to 2, with red around it.
  ASSERT_TRUE(source.Rotate(0, target, kRed, kNearestNeighbour, SizeF{6, 4}));
  ASSERT_EQ(target.GetWidth(), 6u);
  ASSERT_EQ(target.GetHeight(), 4u);
  EXPECT_FLOAT_EQ(target.GetHorizontalResolution(), 120);
  EXPECT_FLOAT_EQ(target.GetVerticalResolution(), 150);
  EXPECT_EQ(target.GetPixel(0, 0), kRed);
  EXPECT_EQ(target.GetPixel(5, 3), kRed);
  EXPECT_EQ(target.GetPixel(2, 1), kBlue) << "centred";
  EXPECT_EQ(target.GetPixel(3, 2), kBlue);

  Bitmap transparent;
  ASSERT_TRUE(source.Rotate(0, transparent, std::nullopt, std::nullopt, SizeF{4, 4}));
  EXPECT_EQ(transparent.GetPixel(0, 0) >> 24, 0u) << "no background: transparent";

  Bitmap empty, none;
  EXPECT_FALSE(empty.Rotate(90, none)) << "nothing to turn";
  EXPECT_EQ(none.GetNativeHandle(), nullptr);
}

TEST(Bitmaps, CreatorsAndConversions) {
  std::uint32_t pixels[2 * 2] = {kRed, kGreen, kBlue, kWhite};
  Bitmap scan0;
  // The stride is 2 pixels of 4 bytes. GDI+ does not copy memory given this way, so pixels is
  // declared before the bitmap and outlives it.
  ASSERT_TRUE(scan0.CreateFromScan0(2, 2, 8, kArgb32, pixels));
  EXPECT_EQ(scan0.GetPixel(1, 1), kWhite);

  Bitmap area;
  ASSERT_TRUE(scan0.CloneArea(RectF{1, 0, 1, 2}, kArgb32, area));
  EXPECT_EQ(area.GetWidth(), 1u);
  EXPECT_EQ(area.GetPixel(0, 1), kWhite);

  BitmapData data;
  ASSERT_TRUE(scan0.LockBits(RectI{0, 0, 2, 2}, kReadOnly, kArgb32, data));
  EXPECT_EQ(data.width, 2u);
  EXPECT_EQ(data.stride, 8);
  ASSERT_NE(data.scan0, nullptr);
  // Read before UnlockBits, because the pointer is valid only while the bits are locked. Index 1
  // is the second pixel of the first row.
  EXPECT_EQ(static_cast<const std::uint32_t*>(data.scan0)[1], kGreen);
  EXPECT_TRUE(scan0.UnlockBits(data));

  HBITMAP gdi = scan0.ToHbitmap();
  ASSERT_NE(gdi, nullptr);
  Bitmap fromGdi;
  ASSERT_TRUE(fromGdi.CreateFromHbitmap(gdi));
  EXPECT_EQ(drawtest::Rgb(fromGdi.GetPixel(0, 1)), drawtest::Rgb(kBlue));
  // The caller owns the GDI bitmap, and likewise the icon below, so both are released here.
  DeleteObject(gdi);

  HICON icon = scan0.ToHicon();
  ASSERT_NE(icon, nullptr);
  DestroyIcon(icon);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 2;
  // A negative height means rows stored from the top down; this is a single row of two pixels.
  info.bmiHeader.biHeight = -1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::uint32_t bits[2] = {0x00123456, 0x00654321};
  Bitmap dib;
  ASSERT_TRUE(dib.CreateFromGdiDib(&info, bits));
  EXPECT_EQ(drawtest::Rgb(dib.GetPixel(1, 0)), 0x654321u);

  Bitmap canvas;
  ASSERT_TRUE(canvas.Create(4, 4, kRgb24));
  EXPECT_EQ(canvas.GetPixelFormat(), kRgb24);
  Graphics graphics;
  ASSERT_TRUE(graphics.CreateFromImage(canvas));
  Bitmap compatible;
  ASSERT_TRUE(compatible.CreateFromGraphics(3, 5, graphics));
  EXPECT_EQ(compatible.GetHeight(), 5u);

  Bitmap missing;
  EXPECT_FALSE(missing.CreateFromResource(GetModuleHandleA(nullptr), L"NO_SUCH_PICTURE"));
  EXPECT_EQ(missing.GetNativeHandle(), nullptr);
}

TEST(Bitmaps, ImageQueries) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(6, 3));
  int unit = -1;
  RectF bounds = bitmap.GetBounds(unit);
  EXPECT_FLOAT_EQ(bounds.width, 6);
  EXPECT_EQ(unit, 2) << "pixels";
  SizeF size = bitmap.GetDimension();
  EXPECT_FLOAT_EQ(size.height, 3);
  EXPECT_EQ(bitmap.GetType(), 1) << "a bitmap";
  EXPECT_TRUE(bitmap.SetResolution(72, 96));
  EXPECT_FLOAT_EQ(bitmap.GetVerticalResolution(), 96);
  EXPECT_EQ(bitmap.GetFlags() & 0x2u, 0x2u) << "has alpha";

  Image copy;
  ASSERT_TRUE(bitmap.Clone(copy));
  EXPECT_NE(copy.GetNativeHandle(), bitmap.GetNativeHandle());
  EXPECT_EQ(copy.GetWidth(), 6u);
  Image thumbnail;
  ASSERT_TRUE(bitmap.GetThumbnail(3, 2, thumbnail));
  EXPECT_EQ(thumbnail.GetWidth(), 3u);

  Image empty;
  int untouchedUnit = 5;
  RectF none = empty.GetBounds(untouchedUnit);
  EXPECT_FLOAT_EQ(none.width, 0);
  EXPECT_EQ(empty.GetRawFormat(), "");
}

TEST(Effects, AreaIsPassedAsARectAndAuxiliaryDataIsReplaced) {
  ScopedFlatFunction apply("GdipBitmapApplyEffect", reinterpret_cast<void*>(&FakeApplyEffect));
  ScopedFlatFunction free("GdipFree", reinterpret_cast<void*>(&RecordFree));
  Bitmap bitmap;
  bitmap.SetNativeHandle(reinterpret_cast<void*>(0x70));
  BitmapEffect effect;
  effect.nativeEffect = reinterpret_cast<void*>(0x71);
  effect.useAuxData = true;
  effect.auxData = reinterpret_cast<void*>(0xB0B0);
  freed.clear();
  EXPECT_TRUE(bitmap.ApplyEffect(effect, RectI{1, 2, 3, 4}));
  EXPECT_TRUE(seenAreaGiven);
  EXPECT_EQ(seenArea.left, 1);
  EXPECT_EQ(seenArea.top, 2);
  EXPECT_EQ(seenArea.right, 4) << "left + width";
  EXPECT_EQ(seenArea.bottom, 6) << "top + height";
  EXPECT_EQ(seenUseAux, TRUE);
  // Exactly one release is expected, so the new data must not be freed along with the old.
  EXPECT_EQ(freed, std::vector<void*>{reinterpret_cast<void*>(0xB0B0)}) << "the old auxiliary data is released";
  EXPECT_EQ(effect.auxData, kNewAux);
  EXPECT_EQ(effect.auxDataSize, 12);

  effect.useAuxData = false;
  EXPECT_TRUE(bitmap.ApplyEffect(effect));
  // seenArea still holds the previous rectangle, so the flag is what tells that a null area was
  // passed.
  EXPECT_FALSE(seenAreaGiven) << "no area: the whole bitmap";
  EXPECT_EQ(seenUseAux, FALSE);
  bitmap.SetNativeHandle(nullptr);
}
