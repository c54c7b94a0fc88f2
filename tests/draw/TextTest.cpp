// Fonts, families, string formats and text drawn, measured and outlined.
#include <windows.h>

#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "draw/Brush.h"
#include "draw/Font.h"
#include "draw/FontCollection.h"
#include "draw/FontFamily.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Status.h"
#include "draw/StringFormat.h"

using namespace draw;

namespace {

constexpr Argb kBlack = 0xFF000000;
constexpr Argb kWhite = 0xFFFFFFFF;
// Sizes given in this unit are pixels, not points, so the pixel limits in the tests do not depend
// on the device's resolution.
constexpr int kUnitPixel = 2;
constexpr int kStyleBold = 1;
constexpr int kAlignFar = 2;
constexpr int kAlignCenter = 1;
constexpr int kTrimCharacter = 1;
constexpr int kTextAntiAliasOff = 5;  // single bit per pixel, grid fit
// Written as escapes so that the bytes stay the same whatever encoding the compiler uses for
// string literals.
constexpr const char kSongTi[] = "\xCB\xCE\xCC\xE5";  // 宋体 in GBK

// Bounding box of the pixels that are not white.
struct Ink {
  // The starting values lose to any real coordinate, so the first inked pixel sets all four sides.
  // With no ink, left and top stay huge, right and bottom stay -1 and count is 0.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

// Right and bottom are the last inked pixels, not one past them, so callers compare them with a
// layout's far edge by "less than".
Ink InkOf(Bitmap& bitmap, int width, int height) {
  Ink ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bitmap.GetPixel(x, y) != kWhite) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ++ink.count;
      }
  return ink;
}

class TextCanvas : public ::testing::Test {
 protected:
  static constexpr int kWidth = 120, kHeight = 40;
  void SetUp() override {
    // Bitmap first, then the graphics on it, then the clear: InkOf counts whatever is not exactly
    // opaque white, so an uncleared bitmap would count as ink.
    ASSERT_TRUE(bitmap.Create(kWidth, kHeight));
    ASSERT_TRUE(graphics.CreateFromImage(bitmap));
    ASSERT_TRUE(graphics.Clear(kWhite));
    ASSERT_TRUE(graphics.SetTextRenderingHint(kTextAntiAliasOff));
    ASSERT_TRUE(font.Create(kSongTi, 16, std::nullopt, kUnitPixel));
    ASSERT_TRUE(black.Create(kBlack));
  }
  Bitmap bitmap;
  Graphics graphics;
  Font font;
  SolidBrush black;
};

}  // namespace

TEST(Fonts, CreateByNameAndReadBack) {
  Font font;
  ASSERT_TRUE(font.Create("宋体", 13, kStyleBold));
  EXPECT_FLOAT_EQ(font.GetSize(), 13);
  EXPECT_EQ(font.GetStyle(), kStyleBold);
  FontFamily family;
  // The family is handed back in a wrapper supplied by the caller, and the test then deletes it
  // itself.
  ASSERT_TRUE(font.GetFamily(family));
  EXPECT_EQ(family.GetName(), kSongTi);
  EXPECT_TRUE(family.Delete());
}

TEST(Fonts, MissingFaceFailsAndLeavesTheWrapperEmpty) {
  Font font;
  EXPECT_FALSE(font.Create("No Such Face 42", 12));
  EXPECT_EQ(font.GetNativeHandle(), nullptr);
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter) << "status of the font creation, not of the family lookup";
  FontFamily family;
  EXPECT_FALSE(family.CreateFromName("No Such Face 42", FontCollection()));
  EXPECT_EQ(family.GetNativeHandle(), nullptr);
  // The wrapper holds no family after the failed creation, and reading its name must still return
  // normally.
  EXPECT_EQ(family.GetName(), "") << "failed name read gives the empty text";
}

TEST(Fonts, GbkFamilyNameRoundTrips) {
  FontFamily family;
  ASSERT_TRUE(family.CreateFromName(kSongTi, FontCollection())) << "no font named 宋体 in the Wine prefix";
  EXPECT_EQ(family.GetName(), kSongTi);
  Font font;
  ASSERT_TRUE(font.CreateFromFamily(family, 20, std::nullopt, kUnitPixel));
  EXPECT_FLOAT_EQ(font.GetSize(), 20);
  EXPECT_TRUE(family.Delete());
}

TEST(Fonts, CreateFromHdcUsesTheGivenOrTheSelectedFont) {
  drawtest::DibSurface surface(8, 8);
  // A negative height asks GDI for character height rather than cell height, so the two fonts
  // differ by 24 to 10.
  HFONT given = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, kSongTi);
  HFONT selected = CreateFontA(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, kSongTi);
  HGDIOBJ old = SelectObject(surface.dc(), selected);
  Font fromHandle, fromDc;
  // The bold font is selected in the DC at this point, so the size check below shows whether the
  // given handle took precedence.
  ASSERT_TRUE(fromHandle.CreateFromHdc(surface.dc(), given));
  // A null handle means the font currently selected in the DC, recognised below by its bold style.
  ASSERT_TRUE(fromDc.CreateFromHdc(surface.dc(), nullptr));
  // The expected ratio is 2.4; 1.8 leaves room for rounding of the sizes.
  EXPECT_GT(fromHandle.GetSize(), fromDc.GetSize() * 1.8f);
  EXPECT_EQ(fromDc.GetStyle() & kStyleBold, kStyleBold);
  FontFamily family;
  ASSERT_TRUE(fromHandle.GetFamily(family));
  EXPECT_EQ(family.GetName(), kSongTi);
  family.Delete();
  // A font must not be deleted while it is selected in a DC, so the old one goes back first.
  SelectObject(surface.dc(), old);
  DeleteObject(given);
  DeleteObject(selected);
}

TEST_F(TextCanvas, DrawStringStaysInsideItsLayout) {
  StringFormat format;
  ASSERT_TRUE(format.Create());
  const RectF layout{10, 8, 100, 24};
  ASSERT_TRUE(graphics.DrawString("收入123", font, black, layout, format));
  Ink ink = InkOf(bitmap, kWidth, kHeight);
  // Must come before the side checks: an Ink without pixels has left and top huge and right and
  // bottom -1, which would pass all four of them.
  ASSERT_GT(ink.count, 20);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 8);
  EXPECT_LT(ink.right, 110);
  EXPECT_LT(ink.bottom, 32);
}

TEST_F(TextCanvas, AlignmentMovesTheText) {
  StringFormat format;
  ASSERT_TRUE(format.Create());
  ASSERT_TRUE(format.SetAlignment(kAlignFar));
  ASSERT_TRUE(format.SetLineAlignment(kAlignCenter));
  ASSERT_TRUE(format.SetTrimming(kTrimCharacter));
  // The layout is the whole canvas, so the position of the ink depends on the format alone.
  ASSERT_TRUE(graphics.DrawString("Ab", font, black, RectF{0, 0, kWidth, kHeight}, format));
  Ink ink = InkOf(bitmap, kWidth, kHeight);
  ASSERT_GT(ink.count, 5);
  EXPECT_GT(ink.left, kWidth / 2) << "far alignment puts the text at the right";
  // A 16 pixel line centred in 40 leaves about 12 above and below, so a margin of 4 tells it from
  // text set at either edge.
  EXPECT_GT(ink.top, 4) << "centred line";
  EXPECT_LT(ink.bottom, kHeight - 4);
  // Never created, so there is no native format to change and the setter must report failure.
  StringFormat empty;
  EXPECT_FALSE(empty.SetAlignment(kAlignFar));
}

TEST_F(TextCanvas, MeasureStringFillsTheCallersBounds) {
  StringFormat format;  // empty: GDI+'s default format
  RectF shortBounds, longBounds;
  const RectF layout{0, 0, 1000, 100};
  ASSERT_TRUE(graphics.MeasureString("收", font, layout, format, shortBounds));
  ASSERT_TRUE(graphics.MeasureString("收入收入", font, layout, format, longBounds));
  EXPECT_GT(shortBounds.width, 10);
  EXPECT_GT(shortBounds.height, 14);
  // Four characters against one, but measured widths include some padding, so only 2.4 times the
  // short width is required.
  EXPECT_GT(longBounds.width, 3 * shortBounds.width * 0.8f);
  // Equal heights show that the longer text stayed on one line.
  EXPECT_NEAR(longBounds.height, shortBounds.height, 1.0f);
  RectF unlimited;
  ASSERT_TRUE(graphics.MeasureString("收入收入", font, RectF{}, format, unlimited)) << "empty layout: no limit";
  EXPECT_NEAR(unlimited.width, longBounds.width, 1.0f);
  // A font that was never created makes the measurement fail with a recorded status.
  Font empty;
  RectF untouched{1, 2, 3, 4};
  EXPECT_FALSE(graphics.MeasureString("x", empty, layout, format, untouched));
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
}

TEST_F(TextCanvas, AddStringOutlinesTextIntoAPath) {
  FontFamily family;
  ASSERT_TRUE(family.CreateFromName(kSongTi, FontCollection()));
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  StringFormat format;  // Wine refuses an empty one here
  ASSERT_TRUE(format.Create());
  // Takes a family and a size in place of a Font. The layout spans x from 30 to 90, which the ink
  // checks below repeat.
  ASSERT_TRUE(path.AddString("Hi", family, 20, RectF{30, 5, 60, 30}, std::nullopt, format));
  // A path has no pixels of its own; filling it is what lets InkOf see the outlines.
  ASSERT_TRUE(graphics.FillPath(black, path));
  Ink ink = InkOf(bitmap, kWidth, kHeight);
  EXPECT_GT(ink.count, 20);
  EXPECT_GE(ink.left, 30);
  EXPECT_LT(ink.right, 90);
  EXPECT_TRUE(family.Delete());
}
