// What a setter stores, its getter reads back, on real GDI+ objects; and a
// few drawing operations checked on the pixels they change.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DrawTestSupport.h"
#include "draw/Brush.h"
#include "draw/FlatBinder.h"
#include "draw/Font.h"
#include "draw/FontFamily.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/Region.h"
#include "draw/Status.h"
#include "draw/StringFormat.h"

using namespace draw;

namespace {

using drawtest::kRed;
using drawtest::kBlue;
constexpr Argb kWhite = 0xFFFFFFFF;

LOGFONTA seenLogfont{};
bool logfontDcGiven = false;
// Takes the place of GdipCreateFontFromLogfontA: it copies the LOGFONT, notes whether a DC came
// with it and hands out a made-up handle. That handle points to no font, so it must never reach a
// real GDI+ call.
int WINAPI FakeFontFromLogfont(HDC dc, const LOGFONTA* logfont, void** font) {
  logfontDcGiven = dc != nullptr;
  seenLogfont = *logfont;
  *font = reinterpret_cast<void*>(0x5100);
  return kStatusOk;
}

// One setting as a pair of closures. get returns double so that int, bool, float and colour
// results share one type; a double holds any 32-bit integer exactly, so a colour such as
// 0xFFFFFFFF is compared without loss.
struct Check {
  const char* name;
  std::function<bool()> set;
  std::function<double()> get;
  double expected;
};

void RunChecks(const std::vector<Check>& checks) {
  for (const Check& c : checks) {
    // Each set is followed at once by its own get, in table order. Settings stay in place
    // afterwards, so a later row or the code after the table sees them.
    EXPECT_TRUE(c.set()) << c.name;
    EXPECT_DOUBLE_EQ(c.get(), c.expected) << c.name;
  }
}

}  // namespace

TEST(RoundTrips, GraphicsSettings) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(8, 8));
  Graphics g;
  ASSERT_TRUE(g.CreateFromImage(bitmap));
  // The closures capture g by reference and run inside RunChecks, while it is still alive. The
  // page scale of 1.5 remains in force until it is set back to 1 below.
  RunChecks({
      {"compositing mode", [&] { return g.SetCompositingMode(1); }, [&] { return g.GetCompositingMode(); }, 1},
      {"compositing quality", [&] { return g.SetCompositingQuality(2); }, [&] { return g.GetCompositingQuality(); }, 2},
      {"smoothing", [&] { return g.SetSmoothingMode(4); }, [&] { return g.GetSmoothingMode(); }, 4},
      {"text hint", [&] { return g.SetTextRenderingHint(4); }, [&] { return g.GetTextRenderingHint(); }, 4},
      {"interpolation", [&] { return g.SetInterpolationMode(5); }, [&] { return g.GetInterpolationMode(); }, 5},
      {"pixel offset", [&] { return g.SetPixelOffsetMode(4); }, [&] { return g.GetPixelOffsetMode(); }, 4},
      {"page unit", [&] { return g.SetPageUnit(2); }, [&] { return g.GetPageUnit(); }, 2},
      {"page scale", [&] { return g.SetPageScale(1.5f); }, [&] { return g.GetPageScale(); }, 1.5},
      {"text contrast", [&] { return g.SetTextContrast(7); }, [&] { return g.GetTextContrast(); }, 7},
  });
  int x = -1, y = -1;
  ASSERT_TRUE(g.SetRenderingOrigin(3, 4));
  ASSERT_TRUE(g.GetRenderingOrigin(x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_GT(g.GetDpiX(), 0);
  EXPECT_GT(g.GetDpiY(), 0);

  Matrix set, read;
  // Identity scale with an offset of (5, 6), a pure shift, so the result does not depend on the
  // order in which the two are multiplied.
  ASSERT_TRUE(set.CreateFromElements(1, 0, 0, 1, 5, 6));
  ASSERT_TRUE(read.Create());
  ASSERT_TRUE(g.SetWorldTransform(set));
  ASSERT_TRUE(g.MultiplyWorldTransform(set, 1));
  ASSERT_TRUE(g.RotateWorldTransform(0));
  ASSERT_TRUE(g.GetWorldTransform(read));
  // The offset is 5 from the set plus 5 from the multiply; turning by 0 degrees adds nothing.
  EXPECT_FLOAT_EQ(read.GetOffsetX(), 10) << "filled into the given matrix";
  ASSERT_TRUE(g.ResetWorldTransform());
  ASSERT_TRUE(g.GetWorldTransform(read));
  EXPECT_TRUE(read.IsIdentity());

  // Back to 1 from 1.5, since clip rectangles are in page-scaled units and the numbers below count
  // single pixels.
  ASSERT_TRUE(g.SetPageScale(1));
  // The clip covers x and y from 1 up to 5, so point (2, 2) is inside and (6, 6) is outside.
  ASSERT_TRUE(g.SetClipRectI(1, 1, 4, 4));
  RectI clip = g.GetClipBoundsI();
  EXPECT_EQ(clip.width, 4);
  EXPECT_FALSE(g.IsClipEmpty());
  EXPECT_TRUE(g.IsVisiblePointI(2, 2));
  EXPECT_FALSE(g.IsVisiblePoint(6, 6));
  // The rectangle starts outside the clip but reaches into it from (1, 1); overlapping in part is
  // enough to be visible.
  EXPECT_TRUE(g.IsVisibleRect(0, 0, 2, 2));
  EXPECT_FALSE(g.IsVisibleRectI(6, 6, 1, 1));
  // Moves the left edge from 1 to 3; top and bottom stay, so the clip now spans x 3 to 7 and y 1
  // to 5.
  ASSERT_TRUE(g.TranslateClipI(2, 0));
  EXPECT_FLOAT_EQ(g.GetClipBounds().x, 3);
  Region region;
  ASSERT_TRUE(region.Create());
  // region receives a copy of the clip, so the SetClipRect that follows does not alter it and
  // SetClipRegion can bring it back.
  ASSERT_TRUE(g.GetClip(region));
  EXPECT_TRUE(region.IsVisiblePoint(PointF{4, 2}, g));
  ASSERT_TRUE(g.SetClipRect(0, 0, 1, 1, 3));
  EXPECT_GT(g.GetVisibleClipBounds().width, 0);
  ASSERT_TRUE(g.SetClipRegion(region));
  EXPECT_FALSE(g.IsVisibleClipEmpty());
  unsigned state = g.Save();
  ASSERT_TRUE(g.ResetClip());
  ASSERT_TRUE(g.Restore(state));
  EXPECT_EQ(g.GetClipBoundsI().x, 3) << "restored clip";
  unsigned container = g.BeginContainer2();
  EXPECT_TRUE(g.EndContainer(container));
  EXPECT_EQ(g.Flush(), 0);
}

TEST(RoundTrips, BrushPenAndTextSettings) {
  LinearGradientBrush line;
  ASSERT_TRUE(line.CreateFromRectWithAngle(RectF{1, 2, 30, 40}, kRed, kBlue, 45));
  SolidBrush solid;
  ASSERT_TRUE(solid.Create(kRed));
  PathGradientBrush path;
  ASSERT_TRUE(path.CreateFromPointsI({{0, 0}, {10, 0}, {10, 10}}));
  TextureBrush texture;
  Bitmap picture;
  ASSERT_TRUE(picture.Create(2, 2));
  ASSERT_TRUE(texture.CreateFromRectI(picture, 0, 0, 2, 2));
  Pen pen;
  ASSERT_TRUE(pen.CreateFromBrush(solid, 2));
  StringFormat format;
  ASSERT_TRUE(format.CreateGenericTypographic());
  float fx = 0, fy = 0;
  // Order matters here. Rows whose setter only returns true read a value fixed at creation. The
  // path focus row adds both outputs, 0.25 + 0.5 = 0.75, or yields -1 when the getter fails. The
  // pen line caps row sets start, end and dash in one call and expects 1 + 0 = 1; the caps left by
  // the rows before it would give 2 + 2 = 4.
  RunChecks({
      {"solid colour", [&] { return solid.SetColor(kBlue); }, [&] { return solid.GetColor(); }, kBlue},
      {"brush type", [] { return true; }, [&] { return line.GetType(); }, 4},
      {"line wrap", [&] { return line.SetWrapMode(3); }, [&] { return line.GetWrapMode(); }, 3},
      {"line gamma", [&] { return line.SetGammaCorrection(true); }, [&] { return line.GetGammaCorrection(); }, 1},
      {"path centre colour", [&] { return path.SetCenterColor(kWhite); }, [&] { return path.GetCenterColor(); },
       kWhite},
      {"path wrap", [&] { return path.SetWrapMode(1); }, [&] { return path.GetWrapMode(); }, 1},
      {"path points", [] { return true; }, [&] { return path.GetPointCount(); }, 3},
      {"path focus", [&] { return path.SetFocusScales(0.25f, 0.5f); },
       [&] { return path.GetFocusScales(fx, fy) ? fx + fy : -1; }, 0.75},
      {"path centre", [&] { return path.SetCenterPoint2(PointF{4, 5}); }, [&] { return path.GetCenterPointI().y; }, 5},
      {"texture wrap", [&] { return texture.SetWrapMode(2); }, [&] { return texture.GetWrapMode(); }, 2},
      {"pen width", [&] { return pen.SetWidth(3.5f); }, [&] { return pen.GetWidth(); }, 3.5},
      {"pen colour", [&] { return pen.SetColor(kRed); }, [&] { return pen.GetColor(); }, kRed},
      {"pen start cap", [&] { return pen.SetStartCap(2); }, [&] { return pen.GetStartCap(); }, 2},
      {"pen end cap", [&] { return pen.SetEndCap(3); }, [&] { return pen.GetEndCap(); }, 3},
      {"pen dash cap", [&] { return pen.SetDashCap(2); }, [&] { return pen.GetDashCap2(); }, 2},
      {"pen line caps", [&] { return pen.SetLineCap2(1, 1, 0); }, [&] { return pen.GetStartCap() + pen.GetDashCap(); },
       1},
      {"pen join", [&] { return pen.SetLineJoin(2); }, [&] { return pen.GetLineJoin(); }, 2},
      {"pen miter", [&] { return pen.SetMiterLimit(4); }, [&] { return pen.GetMiterLimit(); }, 4},
      {"pen alignment", [&] { return pen.SetAlignment(1); }, [&] { return pen.GetAlignment(); }, 1},
      {"pen fill type", [] { return true; }, [&] { return pen.GetFillType(); }, 0},
      {"pen unit", [] { return true; }, [&] { return pen.GetUnit(); }, 0},
      {"format flags", [&] { return format.SetFlags(0x1000); }, [&] { return format.GetFlags(); }, 0x1000},
      {"format alignment", [&] { return format.SetAlignment(1); }, [&] { return format.GetAlignment(); }, 1},
      {"format line alignment", [&] { return format.SetLineAlignment(2); }, [&] { return format.GetLineAlignment(); },
       2},
      {"format trimming", [&] { return format.SetTrimming(3); }, [&] { return format.GetTrimming(); }, 3},
      {"format hot key", [&] { return format.SetHotkeyPrefix(1); }, [&] { return format.GetHotkeyPrefix(); }, 1},
  });
  Argb start = 0, end = 0;
  ASSERT_TRUE(line.SetColors(kBlue, kRed));
  ASSERT_TRUE(line.GetColors(start, end));
  EXPECT_EQ(start, kBlue);
  EXPECT_EQ(end, kRed);
  RectF bounds = line.GetRect();
  EXPECT_FLOAT_EQ(bounds.x, 1);
  EXPECT_EQ(line.GetRectI().height, 40);
  EXPECT_FLOAT_EQ(path.GetRect().width, 10);
  EXPECT_EQ(path.GetSurroundColorCount(), 3);

  Matrix transform;
  ASSERT_TRUE(transform.Create());
  ASSERT_TRUE(pen.ScaleTransform(2, 3));
  ASSERT_TRUE(pen.GetTransform(transform));
  std::vector<float> elements;
  ASSERT_TRUE(transform.GetElements(elements));
  // Element order is m11, m12, m21, m22, dx, dy, so index 3 is the vertical scale, the 3 of
  // ScaleTransform(2, 3).
  EXPECT_FLOAT_EQ(elements[3], 3);
  ASSERT_TRUE(texture.TranslateTransform(4, 0));
  ASSERT_TRUE(texture.GetTransform(transform));
  EXPECT_FLOAT_EQ(transform.GetOffsetX(), 4);
  ASSERT_TRUE(path.ScaleTransform(2, 2));
  ASSERT_TRUE(path.GetTransform(transform));
  EXPECT_FALSE(transform.IsIdentity());
  ASSERT_TRUE(path.ResetTransform());
  ASSERT_TRUE(path.GetTransform(transform));
  EXPECT_TRUE(transform.IsIdentity());

  SolidBrush fill;
  ASSERT_TRUE(pen.GetBrushFill(fill));
  // The solid brush that made the pen is blue by now, while the pen was set to red in the table.
  // Red here therefore comes from the pen's own colour.
  EXPECT_EQ(fill.GetColor(), kRed) << "a new brush of the pen's colour";
  EXPECT_NE(fill.GetNativeHandle(), solid.GetNativeHandle());
  LinearGradientBrush copy;
  ASSERT_TRUE(line.Clone(copy));
  EXPECT_EQ(copy.GetType(), 4);
  Image tile;
  ASSERT_TRUE(texture.GetImage(tile));
  EXPECT_EQ(tile.GetWidth(), 2u);

  int method = -1, language = -1;
  ASSERT_TRUE(format.SetDigitSubstitution(2, 0x0804));
  ASSERT_TRUE(format.GetDigitSubstitution(method, language));
  EXPECT_EQ(method, 2);
  EXPECT_EQ(language, 0x0804);
  StringFormat clone;
  ASSERT_TRUE(format.Clone(clone));
  EXPECT_EQ(clone.GetAlignment(), 1);
}

TEST(RoundTrips, FontsAndFamilies) {
  Font font;
  // The name is checked again through GetLogFont and GetName, so this test needs the font to be
  // installed.
  ASSERT_TRUE(font.Create("宋体", 12, 0, 2));
  EXPECT_EQ(font.GetUnit(), 2);
  EXPECT_GT(font.GetHeightGivenDpi(96), 0);
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(4, 4));
  Graphics g;
  ASSERT_TRUE(g.CreateFromImage(bitmap));
  EXPECT_GT(font.GetHeight(g), 0);
  ByteSet logfont(sizeof(LOGFONTA), 0);
  ASSERT_TRUE(font.GetLogFont(g, logfont));
  EXPECT_STREQ(reinterpret_cast<const LOGFONTA*>(logfont.data())->lfFaceName, "宋体");
  Font clone;
  ASSERT_TRUE(font.Clone(clone));
  EXPECT_FLOAT_EQ(clone.GetSize(), 12);
  Font fromLogfont;
  ASSERT_TRUE(fromLogfont.CreateFromLogfont(g.GetDc(), reinterpret_cast<const LOGFONTA*>(logfont.data())));

  FontFamily family, copy;
  ASSERT_TRUE(font.GetFamily(family));
  int em = family.GetEmHeight(0);
  EXPECT_GT(em, 0);
  EXPECT_GT(family.GetCellAscent(0), 0);
  EXPECT_GE(family.GetCellDescent(0), 0);
  // Both figures are in the font's design units, so line spacing can be compared with the em
  // height without a size or a resolution.
  EXPECT_GE(family.GetLineSpacing(0), em);
  EXPECT_TRUE(family.IsStyleAvailable(0));
  ASSERT_TRUE(family.Clone(copy));
  EXPECT_EQ(copy.GetName(), "宋体");
  EXPECT_TRUE(copy.Delete());
  EXPECT_TRUE(family.Delete());

}

TEST(RoundTrips, StockFontIsTheDefaultGuiFontOnTheScreen) {
  // Creation is intercepted because a finished font would not show which LOGFONT and DC it was
  // made from.
  ScopedFlatFunction fake("GdipCreateFontFromLogfontA", reinterpret_cast<void*>(&FakeFontFromLogfont));
  LOGFONTA expected{};
  ASSERT_NE(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(expected), &expected), 0);
  Font stock;
  EXPECT_TRUE(stock.CreateFromStockFont());
  EXPECT_TRUE(logfontDcGiven);
  EXPECT_STREQ(seenLogfont.lfFaceName, expected.lfFaceName);
  EXPECT_EQ(seenLogfont.lfHeight, expected.lfHeight);
  EXPECT_EQ(stock.GetNativeHandle(), reinterpret_cast<void*>(0x5100));
  // 0x5100 is not a real font. The handle is taken out before stock is destroyed, so that the
  // destructor does not hand it to GDI+.
  stock.SetNativeHandle(nullptr);
}

TEST(Drawing, ShapesFillTheirPixels) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(32, 32));
  Graphics g;
  ASSERT_TRUE(g.CreateFromImage(bitmap));
  // Set before any drawing: the checks compare whole colours, and blended edge pixels would not
  // equal kRed or kBlue.
  ASSERT_TRUE(g.SetSmoothingMode(3));
  SolidBrush red;
  ASSERT_TRUE(red.Create(kRed));
  Pen blue;
  ASSERT_TRUE(blue.Create(kBlue, 1));
  // Each probe point lies inside its own shape and outside all shapes drawn before it, so a call
  // that draws nothing is caught. The pie, for example, has its centre at (8, 16) and sweeps 90
  // degrees clockwise from the right, so it fills the lower right quarter, where (10, 18) lies.
  const struct {
    const char* name;
    std::function<bool()> draw;
    int x, y;
    Argb colour;
  } cases[] = {
      {"FillRectangleRect", [&] { return g.FillRectangleRect(red, RectF{0, 0, 4, 4}); }, 2, 2, kRed},
      {"FillRectangleI", [&] { return g.FillRectangleI(red, 4, 0, 4, 4); }, 6, 2, kRed},
      {"FillRectangles", [&] { return g.FillRectangles(red, {RectF{8, 0, 4, 4}}); }, 10, 2, kRed},
      {"FillEllipseI", [&] { return g.FillEllipseI(red, 12, 0, 8, 8); }, 16, 4, kRed},
      {"FillPolygonI", [&] { return g.FillPolygonI(red, {{20, 0}, {28, 0}, {20, 8}}); }, 21, 1, kRed},
      {"FillPie", [&] { return g.FillPie(red, 0, 8, 16, 16, 0, 90); }, 10, 18, kRed},
      {"FillRegion",
       [&] {
         // Created inside the closure, so it lives just long enough for the fill; if creation
         // fails, FillRegion is not called and the row fails.
         Region region;
         return region.CreateFromRectI(RectI{24, 24, 4, 4}) && g.FillRegion(red, region);
       },
       26, 26, kRed},
      {"DrawLineI", [&] { return g.DrawLineI(blue, 0, 30, 31, 30); }, 5, 30, kBlue},
      {"DrawRectangleI", [&] { return g.DrawRectangleI(blue, 18, 12, 5, 5); }, 18, 14, kBlue},
      {"DrawLines", [&] { return g.DrawLines(blue, {{0, 28}, {10, 28}}); }, 5, 28, kBlue},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.draw()) << c.name;
    EXPECT_EQ(bitmap.GetPixel(c.x, c.y), c.colour) << c.name;
  }
}

TEST(RoundTrips, BrushCreatorDefaultsAndFilledObjects) {
  const struct {
    const char* name;
    std::function<int()> wrapMode;
    int expected;
  } cases[] = {
      {"path gradient from points: clamp",
       [] {
         PathGradientBrush brush;
         return brush.CreateFromPoints({{0, 0}, {4, 0}, {0, 4}}) ? brush.GetWrapMode() : -1;
       },
       4},
      {"path gradient, given wrap",
       [] {
         // A wrap of 1 differs from the default of 4 in the row above, which shows that the
         // argument is really used.
         PathGradientBrush brush;
         return brush.CreateFromPoints({{0, 0}, {4, 0}, {0, 4}}, 1) ? brush.GetWrapMode() : -1;
       },
       1},
      {"linear from rectangle: tile",
       [] {
         // The last argument is not the wrap mode: it is 1 here, yet the brush must report 0.
         LinearGradientBrush brush;
         return brush.CreateFromRectI(RectI{0, 0, 4, 4}, kRed, kBlue, 1) ? brush.GetWrapMode() : -1;
       },
       0},
      {"linear from points: tile",
       [] {
         LinearGradientBrush brush;
         return brush.CreateI(PointI{0, 0}, PointI{4, 0}, kRed, kBlue) ? brush.GetWrapMode() : -1;
       },
       0},
      {"texture part: tile",
       [] {
         // The picture is declared first, so it is destroyed after the brush that was made from
         // it. && binds tighter than ?:, so a failure of either creation gives -1.
         Bitmap picture;
         TextureBrush brush;
         return picture.Create(4, 4) && brush.CreateFromRect(picture, 0, 0, 2, 2) ? brush.GetWrapMode() : -1;
       },
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.wrapMode(), c.expected) << c.name;
}
