// Drawing on real surfaces: an ARGB bitmap read back with GetPixel and a
// DIB section read back directly.
#include <windows.h>

#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "draw/Brush.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/Status.h"

using namespace draw;
using drawtest::Rgb;

namespace {

// The tests use literals such as 62 for "near the right edge" and 32 for "the middle", so they
// hold only while this stays 64.
constexpr int kSize = 64;
using drawtest::kRed;
using drawtest::kGreen;
using drawtest::kBlue;
constexpr Argb kWhite = 0xFFFFFFFF;
// With no smoothing a filled pixel takes the brush colour unblended, which lets the tests compare
// whole ARGB values for equality.
constexpr int kSmoothingNone = 3;
constexpr int kNearestNeighbour = 5;
constexpr int kPixelOffsetHalf = 4;  // pixel centres at .5

// A kSize x kSize ARGB bitmap with a graphics on it, cleared to white.
class Canvas : public ::testing::Test {
 protected:
  // The bitmap has to exist before a graphics can be made on it. A failed ASSERT here keeps the
  // test body from running.
  void SetUp() override {
    ASSERT_TRUE(bitmap.Create(kSize, kSize));
    ASSERT_TRUE(graphics.CreateFromImage(bitmap));
    ASSERT_TRUE(graphics.SetSmoothingMode(kSmoothingNone));
    ASSERT_TRUE(graphics.Clear(kWhite));
  }
  Argb At(int x, int y) { return bitmap.GetPixel(x, y); }
  // Counts pixels in the half-open ranges [x, x + width) and [y, y + height), adding each
  // comparison as 0 or 1. For example, (0, 8, kSize, 5) looks at rows 8 to 12.
  int CountRgb(Argb colour, int x, int y, int width, int height) {
    int count = 0;
    for (int row = y; row < y + height; ++row)
      for (int column = x; column < x + width; ++column) count += Rgb(At(column, row)) == Rgb(colour);
    return count;
  }

  // Declared before the graphics, so it is destroyed after it and outlives the object drawing on
  // it.
  Bitmap bitmap;
  Graphics graphics;
};

// A picture with a red left half and a blue right half.
drawtest::Picture Halves(int width, int height) {
  // Starts wholly red, then overwrites the columns from width / 2 on. Width 8 gives red 0 to 3 and
  // blue 4 to 7; an odd width gives blue the extra column.
  drawtest::Picture picture = drawtest::Solid(width, height, kRed);
  for (auto& row : picture)
    for (int x = width / 2; x < width; ++x) row[x] = kBlue;
  return picture;
}

}  // namespace

TEST_F(Canvas, ClearOmittedGivenZeroAndGivenColour) {
  // SetUp has already cleared to white, so without red first the omitted-colour check would pass
  // even if Clear() did nothing.
  ASSERT_TRUE(graphics.Clear(kRed));
  EXPECT_EQ(At(5, 5), kRed);
  ASSERT_TRUE(graphics.Clear());
  EXPECT_EQ(At(5, 5), 0xFFFFFFFFu) << "omitted clears to opaque white";
  ASSERT_TRUE(graphics.Clear(0));
  EXPECT_EQ(At(5, 5), 0u) << "a given 0 is transparent black, not the default";
}

TEST_F(Canvas, FillRectangleClipAndReset) {
  SolidBrush red, blue;
  ASSERT_TRUE(red.Create(kRed));
  ASSERT_TRUE(blue.Create(kBlue));
  ASSERT_TRUE(graphics.FillRectangle(red, 10, 10, 20, 20));
  EXPECT_EQ(At(15, 15), kRed);
  EXPECT_EQ(At(5, 5), kWhite);
  EXPECT_EQ(At(35, 35), kWhite);

  // The clip covers columns 0 to 31 at full height, so only the left half of the next fill
  // arrives.
  ASSERT_TRUE(graphics.SetClipRect(0, 0, 32, kSize));
  ASSERT_TRUE(graphics.FillRectangle(blue, 0, 0, kSize, kSize));
  EXPECT_EQ(At(5, 50), kBlue);
  EXPECT_EQ(At(50, 50), kWhite) << "outside the clip";

  GraphicsPath ellipse;
  ASSERT_TRUE(ellipse.Create());
  ASSERT_TRUE(ellipse.AddEllipse(16, 16, 32, 32));
  ASSERT_TRUE(graphics.SetClipPath(ellipse));  // replaces the rectangle clip
  ASSERT_TRUE(graphics.FillRectangle(red, 0, 0, kSize, kSize));
  // The ellipse has its centre at (32, 32) and radius 16. x = 45 is 13 from the centre but beyond
  // the old clip's edge at 32, so this would still be white if the two clips had been intersected.
  EXPECT_EQ(At(45, 32), kRed) << "inside the ellipse, outside the old clip";
  // (17, 17) is 15 left of and 15 above the centre, about 21 away and so outside the radius of 16;
  // the blue comes from the earlier fill.
  EXPECT_EQ(At(17, 17), kBlue) << "corner of the ellipse's box stays";

  ASSERT_TRUE(graphics.ResetClip());
  ASSERT_TRUE(graphics.FillRectangle(blue, 0, 0, kSize, kSize));
  // All 4096 pixels must be blue, which proves that neither earlier clip still has an effect.
  EXPECT_EQ(CountRgb(kBlue, 0, 0, kSize, kSize), kSize * kSize);
}

TEST_F(Canvas, LinesRectanglesPathsAndPenWidth) {
  Pen pen;
  ASSERT_TRUE(pen.Create(kRed, 1));
  ASSERT_TRUE(graphics.DrawLine(pen, 0, 10, kSize, 10));
  // The band of rows 8 to 12 allows the line to land a row off, and the 2 allows for missing end
  // pixels.
  EXPECT_GE(CountRgb(kRed, 0, 8, kSize, 5), kSize - 2);
  EXPECT_EQ(CountRgb(kRed, 0, 0, kSize, 6), 0);
  // Taken while the one-pixel line is the only red on the canvas, so it is the baseline for the
  // wide line below.
  int thin = CountRgb(kRed, 0, 0, kSize, kSize);

  ASSERT_TRUE(pen.SetWidth(7));
  ASSERT_TRUE(graphics.DrawLine(pen, 0, 40, kSize, 40));
  // A line seven wide should cover about seven times the thin one; asking for six leaves room at
  // the ends and edges.
  EXPECT_GE(CountRgb(kRed, 0, 30, kSize, 20), 6 * thin);
  EXPECT_EQ(Rgb(At(32, 40)), Rgb(kRed));
  // Rows 38 and 42 both lie within 3.5 of row 40, so the width must spread to both sides of the
  // line.
  EXPECT_EQ(Rgb(At(32, 38)), Rgb(kRed));
  EXPECT_EQ(Rgb(At(32, 42)), Rgb(kRed));

  // Wipes the red lines, since the checks below look for white and for red drawn by the path.
  ASSERT_TRUE(graphics.Clear(kWhite));
  SolidBrush blue;
  ASSERT_TRUE(blue.Create(kBlue));
  Pen fromBrush;
  ASSERT_TRUE(fromBrush.CreateFromBrush(blue, 1));
  ASSERT_TRUE(graphics.DrawRectangle(fromBrush, 10, 10, 40, 40));
  EXPECT_EQ(Rgb(At(30, 10)), Rgb(kBlue));
  EXPECT_EQ(Rgb(At(10, 30)), Rgb(kBlue));
  EXPECT_EQ(At(30, 30), kWhite) << "outline only";

  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  ASSERT_TRUE(path.AddLine(20, 20, 40, 20));
  ASSERT_TRUE(path.AddLine(40, 20, 40, 40));
  // Joins (40, 40) back to the start at (20, 20). (30, 30) lies on that edge, while (25, 35) is
  // outside the triangle.
  ASSERT_TRUE(path.CloseFigure());
  Pen red;
  ASSERT_TRUE(red.Create(kRed, 1));
  ASSERT_TRUE(graphics.DrawPath(red, path));
  EXPECT_EQ(Rgb(At(30, 20)), Rgb(kRed));
  EXPECT_EQ(Rgb(At(40, 30)), Rgb(kRed));
  EXPECT_EQ(Rgb(At(30, 30)), Rgb(kRed)) << "the closing diagonal";
  EXPECT_EQ(At(25, 35), kWhite);
}

TEST_F(Canvas, FillPathAndWorldBounds) {
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  ASSERT_TRUE(path.AddRectangle(8, 12, 20, 10));
  ASSERT_TRUE(path.AddArc(40, 40, 16, 16, 0, 360));
  // Matrix and pen are left uncreated, and the bounds expected are those of the bare path: from
  // the rectangle's corner (8, 12) to the circle's far side at 40 + 16 = 56.
  RectF bounds = path.GetWorldBounds(Matrix(), Pen());
  EXPECT_FLOAT_EQ(bounds.x, 8);
  EXPECT_FLOAT_EQ(bounds.y, 12);
  EXPECT_NEAR(bounds.x + bounds.width, 56, 0.5);
  EXPECT_NEAR(bounds.y + bounds.height, 56, 0.5);

  SolidBrush green;
  ASSERT_TRUE(green.Create(kGreen));
  ASSERT_TRUE(graphics.FillPath(green, path));
  EXPECT_EQ(At(15, 15), kGreen);
  EXPECT_EQ(At(48, 48), kGreen);
  // Inside the common bounds but between the two figures, so a fill of the bounding box would be
  // caught here.
  EXPECT_EQ(At(33, 33), kWhite);

  ASSERT_TRUE(path.Reset());
  RectF none = path.GetWorldBounds(Matrix(), Pen());
  EXPECT_FLOAT_EQ(none.width, 0);
  // Unlike the path just reset, which is valid and empty, this one was never created, so the call
  // fails and yields a zero rectangle.
  GraphicsPath empty;
  RectF failed = empty.GetWorldBounds(Matrix(), Pen());
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  EXPECT_FLOAT_EQ(failed.x, 0);
  EXPECT_FLOAT_EQ(failed.width, 0);
}

TEST_F(Canvas, TheThreeImageDraws) {
  Bitmap picture;
  ASSERT_TRUE(picture.LoadFromBytes(drawtest::MakePng(Halves(8, 8))));
  // Together with the half-pixel offset this makes each target pixel take one source pixel
  // unblended, so exact colours can be expected next to the red and blue border.
  ASSERT_TRUE(graphics.SetInterpolationMode(kNearestNeighbour));
  ASSERT_TRUE(graphics.SetPixelOffsetMode(kPixelOffsetHalf));

  // Eight pixels wide from x = 2, the picture covers 2 to 9 and turns blue at 6.
  ASSERT_TRUE(graphics.DrawImage(picture, 2, 2));
  EXPECT_EQ(At(3, 3), kRed);
  EXPECT_EQ(At(8, 8), kBlue);
  EXPECT_EQ(At(11, 11), kWhite);

  // The colours now meet at 16 + 4 * 4 = 32, between the probes at 30 and 34, and the picture ends
  // before 48.
  ASSERT_TRUE(graphics.DrawImageRect(picture, 16, 16, 32, 32));  // stretched four times
  EXPECT_EQ(At(18, 30), kRed);
  EXPECT_EQ(At(30, 30), kRed);
  EXPECT_EQ(At(34, 30), kBlue);
  EXPECT_EQ(At(46, 46), kBlue);
  EXPECT_EQ(At(50, 50), kWhite);

  // Source columns 4 to 7 land on 54 to 57 and rows 0 to 7 on 2 to 9, so (57, 9) is the last pixel
  // drawn.
  ASSERT_TRUE(graphics.DrawImagePointRect(picture, 54, 2, 4, 0, 4, 8));  // the blue half only
  EXPECT_EQ(At(55, 3), kBlue);
  EXPECT_EQ(At(57, 9), kBlue);
  EXPECT_EQ(At(59, 3), kWhite);
}

TEST_F(Canvas, LinearGradients) {
  LinearGradientBrush brush;
  ASSERT_TRUE(brush.Create(PointF{0, 0}, PointF{kSize, 0}, kRed, kBlue));
  ASSERT_TRUE(graphics.FillRectangle(brush, 0, 0, kSize, 16));
  Argb left = At(1, 8), right = At(62, 8);
  // Argb holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The probes sit just
  // inside the ends, so the channels are near their limits rather than at them.
  EXPECT_GT((left >> 16) & 0xFF, 0xE0u);
  EXPECT_LT(left & 0xFF, 0x20u);
  EXPECT_GT(right & 0xFF, 0xE0u);
  EXPECT_LT((right >> 16) & 0xFF, 0x20u);

  // The three colours replace the two given to Create; x = 32 is position 0.5 of 64, where green
  // is expected.
  ASSERT_TRUE(brush.SetPresetBlend({kRed, kGreen, kBlue}, {0.0f, 0.5f, 1.0f}));
  ASSERT_TRUE(graphics.FillRectangle(brush, 0, 16, kSize, 16));
  Argb middle = At(32, 24);
  EXPECT_GT((middle >> 8) & 0xFF, 0xE0u) << std::hex << middle;

  EXPECT_FALSE(brush.SetPresetBlend({kRed, kGreen, kBlue}, {0.0f, 1.0f}));
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter) << "too few positions are refused";

  // A new brush, because the first one now carries preset colours.
  LinearGradientBrush falloff;
  ASSERT_TRUE(falloff.Create(PointF{0, 0}, PointF{kSize, 0}, kRed, kBlue));
  ASSERT_TRUE(falloff.SetLinearBlend(0.5f, 1.0f));
  ASSERT_TRUE(graphics.FillRectangle(falloff, 0, 32, kSize, 16));
  EXPECT_GT(At(32, 40) & 0xFF, 0xE0u) << "end colour at the focus";
  EXPECT_GT((At(1, 40) >> 16) & 0xFF, 0xE0u) << "start colour at both ends";
  EXPECT_GT((At(62, 40) >> 16) & 0xFF, 0xE0u);
}

TEST_F(Canvas, PathGradientCentreAndSurround) {
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  ASSERT_TRUE(path.AddRectangle(0, 0, kSize, kSize));
  PathGradientBrush brush;
  ASSERT_TRUE(brush.CreateFromPath(path));
  ASSERT_TRUE(brush.SetCenterColor(kRed));
  std::vector<Argb> surround{kBlue};
  // One more than the single colour in the vector; the call without a count is the accepted form.
  int tooMany = 2;
  EXPECT_FALSE(brush.SetSurroundColors(surround, &tooMany)) << "count beyond the array is refused";
  EXPECT_TRUE(brush.SetSurroundColors(surround));
  ASSERT_TRUE(brush.SetCenterPoint(PointF{32, 32}));
  // The centre colour fills an inner area of about 0.2 * 64 = 12.8 pixels across, so (32, 32) is
  // well inside it and x = 1 is almost wholly the surround colour.
  ASSERT_TRUE(brush.SetFocusScales(0.2f, 0.2f));
  ASSERT_TRUE(graphics.FillRectangle(brush, 0, 0, kSize, kSize));
  Argb centre = At(32, 32), edge = At(1, 32);
  EXPECT_GT((centre >> 16) & 0xFF, 0xD0u) << std::hex << centre;
  EXPECT_LT(centre & 0xFF, 0x30u) << std::hex << centre;
  EXPECT_GT(edge & 0xFF, 0xD0u) << std::hex << edge;
}

TEST_F(Canvas, TextureTiles) {
  drawtest::Picture checker = drawtest::Solid(2, 2, kRed);
  // Indexed by row, then column: a pixel is red where x + y is even and blue where it is odd.
  // Repeated tiles keep this, so (9, 9) is red and (14, 15) is blue.
  checker[0][1] = kBlue;
  checker[1][0] = kBlue;
  Image tile;
  ASSERT_TRUE(tile.LoadFromBytes(drawtest::MakeBmp(checker)));
  TextureBrush brush;
  ASSERT_TRUE(brush.Create(tile));
  ASSERT_TRUE(graphics.FillRectangle(brush, 0, 0, 16, 16));
  const struct {
    int x, y;
    Argb colour;
  } expected[] = {{0, 0, kRed}, {1, 0, kBlue}, {2, 0, kRed}, {0, 1, kBlue}, {9, 9, kRed}, {14, 15, kBlue}};
  for (const auto& e : expected) EXPECT_EQ(Rgb(At(e.x, e.y)), Rgb(e.colour)) << e.x << "," << e.y;
  EXPECT_EQ(At(20, 20), kWhite);
}

TEST(DeviceContext, DrawsOnADib) {
  drawtest::DibSurface surface(32, 32);
  Graphics graphics;
  ASSERT_TRUE(graphics.CreateFromHdc(surface.dc()));
  ASSERT_TRUE(graphics.Clear(0xFF102030));
  SolidBrush brush;
  ASSERT_TRUE(brush.Create(kGreen));
  ASSERT_TRUE(graphics.FillRectangle(brush, 4, 4, 8, 8));
  // The graphics is released before the pixels are read, so that its drawing has reached the DIB.
  ASSERT_TRUE(graphics.Delete());
  EXPECT_EQ(surface.Pixel(20, 20), 0x102030u);
  EXPECT_EQ(surface.Count(0x00FF00, 4, 4, 8, 8), 64);
  // The same 64 as within the rectangle, so no green fell outside the 8 x 8 area.
  EXPECT_EQ(surface.Count(0x00FF00, 0, 0, 32, 32), 64);
}
