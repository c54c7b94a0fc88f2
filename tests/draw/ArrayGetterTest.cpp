// Getters that resize the caller's arrays, operations that write back into
// the caller's records, and length-and-array pairs kept inside the array.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DrawTestSupport.h"
#include "draw/Brush.h"
#include "draw/FlatBinder.h"
#include "draw/Font.h"
#include "draw/FontCollection.h"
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

// Checks how the drawing wrappers size, fill or refuse the arrays they exchange with GDI+. Some
// tests run on real GDI+ objects; others replace one flat function by name with a recorder from
// the unnamed namespace and give the wrapper an invented handle. The recorders write to shared
// globals, which a test resets before the call it wants to observe. Invented handles are set back
// to null before their owner goes out of scope, so no destructor meets them. Refusals are read
// from the return value and, in many cases, from lastGdiplusStatus.
constexpr int kWorldSpace = 0;
constexpr int kDeviceSpace = 2;
constexpr int kDashDot = 3;
constexpr int kLineType = 1;
constexpr int kStartType = 0;

// The result points to nothing, so an object holding it may only make calls that end in a replaced
// function or are refused beforehand.
void* H(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

struct ArcCall {
  float x, y, width, height, start, sweep;
};
std::vector<ArcCall> arcs;
int closes = 0;
// Returns a status other than kStatusOk, so the rounded rectangle test can tell that the final
// status was set by the closing call and not by an arc.
int WINAPI RecordArc(void*, float x, float y, float w, float h, float start, float sweep) {
  arcs.push_back({x, y, w, h, start, sweep});
  return 7;  // the arcs' statuses are not examined
}
int WINAPI RecordClose(void*) {
  ++closes;
  return kStatusOk;
}

std::wstring drawn;
int drawnLength = -1;
// Copies exactly length characters, so the wrapper has to pass a real count. The -1 that GDI+
// accepts for terminated text would make assign throw.
int WINAPI RecordDrawString(void*, const wchar_t* text, int length, void*, const RectF*, void*, void*) {
  drawn.assign(text, length);
  drawnLength = length;
  return kStatusOk;
}

int driverCalls = 0;
// Succeeds only when flags is exactly 1. That lets the last check of the driver string test prove
// which value stands in for omitted flags.
int WINAPI RecordDriverString(void*, const UINT16*, int, void*, void*, const PointF*, int flags, void*) {
  ++driverCalls;
  return flags == 1 ? kStatusOk : 5;
}

int logFontCalls = 0;
// Sets only lfHeight, the first member of LOGFONTA, so the caller can find it at offset 0 of its
// byte buffer.
int WINAPI FakeGetLogFont(void*, void*, LOGFONTA* logfont) {
  ++logFontCalls;
  logfont->lfHeight = -13;
  return kStatusOk;
}

// Treats the incoming count as the room available and fills all of it, then reports 2. With room
// for three, the written and reported numbers differ, which shows that the wrapper hands back the
// reported one.
int WINAPI FakeSurroundColors(void*, Argb* colours, int* count) {
  for (int i = 0; i < *count; ++i) colours[i] = 0xFF000000u + i;
  *count = 2;
  return kStatusOk;
}

// A graphics over a small bitmap.
}  // namespace

TEST(PathArrays, DataPointsAndTypesResizeToThePath) {
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  PathData data;
  // Both arrays start with three entries so that emptying them is visible. GetData clears its
  // arrays when it fails, whereas GetPoints, tried next, leaves its vector as it was.
  data.points.resize(3);
  data.types.resize(3);
  EXPECT_FALSE(path.GetData(data)) << "an empty path has no data";
  EXPECT_TRUE(data.points.empty());
  EXPECT_TRUE(data.types.empty());
  std::vector<PointF> points{PointF{}};
  EXPECT_FALSE(path.GetPoints(points));
  EXPECT_EQ(points.size(), 1u) << "unchanged without points";

  ASSERT_TRUE(path.AddLines({{0, 0}, {10, 0}, {10, 5}}));
  EXPECT_EQ(path.GetPointCount(), 3);
  ASSERT_TRUE(path.GetData(data));
  EXPECT_EQ(data.count, 3);
  ASSERT_EQ(data.points.size(), 3u);
  EXPECT_FLOAT_EQ(data.points[2].y, 5);
  // The first point opens the figure and the other two each end a line, so three points give one
  // start type and two line types.
  EXPECT_EQ(data.types, (std::vector<std::uint8_t>{kStartType, kLineType, kLineType}));
  ASSERT_TRUE(path.GetPoints(points));
  EXPECT_EQ(points.size(), 3u);
  EXPECT_FLOAT_EQ(points[1].x, 10);
  std::vector<std::uint8_t> types;
  ASSERT_TRUE(path.GetTypes(types));
  EXPECT_EQ(types, data.types);
  EXPECT_TRUE(path.GetTypes(types, 3));
  PointF last = path.GetLastPoint();
  EXPECT_FLOAT_EQ(last.x, 10);
  EXPECT_FLOAT_EQ(last.y, 5);

  // Rebuilt from its own data, the path is the same.
  GraphicsPath copy;
  ASSERT_TRUE(copy.CreateFromPoints(data.points, data.types));
  EXPECT_EQ(copy.GetPointCount(), 3);
  // data.types still holds three entries from the path above, so these two points leave the last
  // type unmatched.
  std::vector<PointF> twoPoints{{0, 0}, {1, 1}};
  GraphicsPath refused;
  EXPECT_FALSE(refused.CreateFromPoints(twoPoints, data.types)) << "a type without its point";
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);

  // Create is not called here, so there is no native path to ask and the getter falls back to a
  // zero point.
  GraphicsPath empty;
  EXPECT_FLOAT_EQ(empty.GetLastPoint().x, 0);
}

TEST(PathArrays, RoundedRectangleArcsAndClamping) {
  ScopedFlatFunction arc("GdipAddPathArc", reinterpret_cast<void*>(&RecordArc));
  ScopedFlatFunction close("GdipClosePathFigure", reinterpret_cast<void*>(&RecordClose));
  // The last two columns are the expected corner box: the percentage is limited to 1 to 100,
  // applied to each side, and the fraction dropped. For 100 by 50, 20 % gives 20 by 10. A
  // percentage of 0 counts as 1 and gives 1 by 0.5, which becomes 1 by 0. For 10.9 at 10 %, 1.09
  // becomes 1.
  const struct {
    const char* name;
    float x, y, width, height;
    int percent;
    float cw, ch;
  } cases[] = {
      {"20 %", 0, 0, 100, 50, 20, 20, 10},
      {"0 behaves as 1", 0, 0, 100, 50, 0, 1, 0},
      {"150 behaves as 100", 0, 0, 100, 50, 150, 100, 50},
      {"corner sizes truncated", 0, 0, 10.9f, 10.9f, 10, 1, 1},
      {"offset", 5, 7, 40, 20, 50, 20, 10},
  };
  GraphicsPath path;
  path.SetNativeHandle(H(0x30));
  for (const auto& c : cases) {
    arcs.clear();
    closes = 0;
    EXPECT_TRUE(path.AddRoundedRectangle(c.x, c.y, c.width, c.height, c.percent)) << c.name;
    ASSERT_EQ(arcs.size(), 4u) << c.name;
    float right = c.x + c.width, bottom = c.y + c.height;
    // The arcs run clockwise from the top right corner, each starting at the angle where the
    // previous one ended. cw and ch are the full size of the arc's bounding box, not a radius. In
    // the first case right is 100 and bottom is 50, so the boxes start at (80, 0), (80, 40), (0,
    // 40) and (0, 0).
    const ArcCall expected[4] = {{right - c.cw, c.y, c.cw, c.ch, 270, 90},
                             {right - c.cw, bottom - c.ch, c.cw, c.ch, 0, 90},
                             {c.x, bottom - c.ch, c.cw, c.ch, 90, 90},
                             {c.x, c.y, c.cw, c.ch, 180, 90}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(arcs[i].x, expected[i].x) << c.name << " arc " << i;
      EXPECT_FLOAT_EQ(arcs[i].y, expected[i].y) << c.name << " arc " << i;
      EXPECT_FLOAT_EQ(arcs[i].width, expected[i].width) << c.name << " arc " << i;
      EXPECT_FLOAT_EQ(arcs[i].height, expected[i].height) << c.name << " arc " << i;
      EXPECT_FLOAT_EQ(arcs[i].start, expected[i].start) << c.name << " arc " << i;
      EXPECT_FLOAT_EQ(arcs[i].sweep, 90) << c.name << " arc " << i;
    }
    EXPECT_EQ(closes, 1) << c.name;
    EXPECT_EQ(lastGdiplusStatus, kStatusOk) << c.name << ": the closing call's status";
  }
  path.SetNativeHandle(nullptr);
}

TEST(PathArrays, FiguresTransformsAndHitTests) {
  drawtest::BitmapCanvas device(8);
  GraphicsPath path;
  ASSERT_TRUE(path.Create(1));
  EXPECT_EQ(path.GetFillMode(), 1);
  EXPECT_TRUE(path.SetFillMode(0));
  EXPECT_TRUE(path.AddRectangleI(0, 0, 10, 10));
  // A new figure keeps the ellipse from being joined to what was added before it.
  EXPECT_TRUE(path.StartFigure());
  EXPECT_TRUE(path.AddEllipseI(20, 0, 10, 10));
  EXPECT_TRUE(path.AddBezier(0, 0, 1, 1, 2, 2, 3, 3));
  EXPECT_TRUE(path.AddCurve({{0, 0}, {5, 5}, {10, 0}}));
  EXPECT_TRUE(path.AddClosedCurve2({{0, 0}, {5, 5}, {10, 0}}, 0.5f));
  EXPECT_TRUE(path.AddPolygonI({{40, 0}, {50, 0}, {45, 5}}));
  EXPECT_TRUE(path.AddPieI(60, 0, 10, 10, 0, 90));
  EXPECT_TRUE(path.AddRectangles({RectF{80, 0, 5, 5}}));
  EXPECT_TRUE(path.CloseAllFigures());
  EXPECT_TRUE(path.SetMarker());
  EXPECT_TRUE(path.ClearMarkers());
  // (5, 5) lies within the rectangle, while (15, 5) falls in the gap between its right edge at 10
  // and the ellipse's left edge at 20.
  EXPECT_TRUE(path.IsVisiblePoint(5, 5, device.graphics));
  EXPECT_FALSE(path.IsVisiblePointI(15, 5, Graphics()));

  GraphicsPath copy;
  ASSERT_TRUE(path.Clone(copy));
  EXPECT_EQ(copy.GetPointCount(), path.GetPointCount());
  EXPECT_TRUE(copy.Reverse());
  GraphicsPath joined;
  ASSERT_TRUE(joined.Create());
  EXPECT_TRUE(joined.AddPath(path));
  EXPECT_EQ(joined.GetPointCount(), path.GetPointCount());

  Matrix shift;
  // The last two elements are the offset, so x grows by 100 and y stays as it is.
  ASSERT_TRUE(shift.CreateFromElements(1, 0, 0, 1, 100, 0));
  EXPECT_TRUE(path.Transform(shift));
  // This is the earlier hit at (5, 5) moved by the offset. The Graphics has no native object, so
  // the hit test has to work without a device.
  EXPECT_TRUE(path.IsVisiblePoint(105, 5, Graphics()));
  EXPECT_TRUE(path.Flatten(Matrix()));
  Pen pen;
  ASSERT_TRUE(pen.Create(0xFF000000, 4));
  GraphicsPath line;
  ASSERT_TRUE(line.Create());
  ASSERT_TRUE(line.AddLineI(0, 10, 100, 10));
  // A pen of width 4 centred on y = 10 covers y from 8 to 12, so 11 is a hit and 30 a miss.
  // Widening the same line therefore gives an outline about 4 high.
  EXPECT_TRUE(line.IsOutlineVisiblePoint(50, 11, pen, Graphics()));
  EXPECT_FALSE(line.IsOutlineVisiblePointI(50, 30, pen, Graphics()));
  EXPECT_TRUE(line.Widen(pen, Matrix()));
  RectF bounds = line.GetWorldBounds(Matrix(), Pen());
  EXPECT_NEAR(bounds.height, 4, 0.5f) << "widened into an outline of the pen's width";
}

TEST(PenArrays, DashAndCompoundGettersResize) {
  Pen pen;
  ASSERT_TRUE(pen.Create(0xFF000000, 2));
  // Five entries is a deliberately wrong starting size. What GDI+ reports for a solid pen is not
  // assumed; only the returned count and the new size must agree.
  std::vector<float> pattern{1, 2, 3, 4, 5};
  int solidCount = pen.GetDashPattern(pattern);
  EXPECT_EQ(pattern.size(), static_cast<std::size_t>(solidCount)) << "resized to the count GDI+ reports";

  EXPECT_TRUE(pen.SetDashPattern({4, 2, 1, 2}));
  EXPECT_EQ(pen.GetDashPattern(pattern), 4);
  EXPECT_EQ(pattern, (std::vector<float>{4, 2, 1, 2}));
  // Comes after the pattern has been read back, because choosing a predefined style replaces the
  // custom pattern.
  EXPECT_TRUE(pen.SetDashStyle(kDashDot));
  EXPECT_EQ(pen.GetDashStyle(), kDashDot);
  EXPECT_TRUE(pen.SetDashOffset(1.5f));
  EXPECT_FLOAT_EQ(pen.GetDashOffset(), 1.5f);

  std::vector<float> compound;
  // The values are rising fractions of the pen's width, taken in pairs as stripes. With width 2,
  // the stripes cover 0 to 0.5 and 1.5 to 2, with a gap of 1 between them.
  EXPECT_TRUE(pen.SetCompoundArray({0, 0.25f, 0.75f, 1}));
  EXPECT_EQ(pen.GetCompoundArray(compound), 4);
  EXPECT_EQ(compound, (std::vector<float>{0, 0.25f, 0.75f, 1}));

  // Without a native pen there is no count to size the array by, so the getters return 0 before
  // touching it.
  Pen empty;
  std::vector<float> untouched{9};
  EXPECT_EQ(empty.GetDashPattern(untouched), 0);
  EXPECT_EQ(untouched, std::vector<float>{9}) << "count not read: array unchanged";
  EXPECT_EQ(empty.GetCompoundArray(untouched), 0);
  EXPECT_EQ(untouched, std::vector<float>{9});
}

TEST(BrushArrays, BlendGettersResizeAndSettersStayInsideBothArrays) {
  LinearGradientBrush linear;
  ASSERT_TRUE(linear.CreateFromRect(RectF{0, 0, 10, 10}, 0xFF000000, 0xFFFFFFFF));
  // One array starts too long and the other empty, so the getter has to shrink the first and grow
  // the second to the same count.
  std::vector<float> factors{1, 1, 1, 1, 1, 1, 1}, positions;
  int plain = linear.GetBlend(factors, positions);
  EXPECT_EQ(factors.size(), static_cast<std::size_t>(plain));
  EXPECT_EQ(positions.size(), static_cast<std::size_t>(plain));

  EXPECT_TRUE(linear.SetBlend({0, 0.5f, 1}, {0, 0.5f, 1}));
  EXPECT_EQ(linear.GetBlend(factors, positions), 3);
  EXPECT_EQ(factors, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_EQ(positions, (std::vector<float>{0, 0.5f, 1}));
  // Passing on a count of three would make GDI+ read a third position that does not exist.
  EXPECT_FALSE(linear.SetBlend({0, 0.5f, 1}, {0, 1})) << "count from the first array, second shorter";
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);

  std::vector<Argb> colours;
  // GDI+ requires the positions of a preset blend to begin at 0 and end at 1.
  EXPECT_TRUE(linear.SetPresetBlend({0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0, 0.3f, 1}));
  EXPECT_EQ(linear.GetPresetBlend(colours, positions), 3);
  EXPECT_EQ(colours, (std::vector<Argb>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
  EXPECT_EQ(positions, (std::vector<float>{0, 0.3f, 1}));

  PathGradientBrush path;
  ASSERT_TRUE(path.CreateFromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(path.SetBlend({0, 1}, {0, 1}));
  EXPECT_EQ(path.GetBlend(factors, positions), 2);
  EXPECT_EQ(factors.size(), 2u);
  // The path gradient keeps the same rule, both for one missing position and for no positions at
  // all.
  EXPECT_FALSE(path.SetPresetBlend({1, 2, 3}, {0, 1}));
  EXPECT_FALSE(path.SetBlend({1, 2}, {}));

  LinearGradientBrush empty;
  std::vector<float> kept{5};
  EXPECT_EQ(empty.GetBlend(kept, positions), 0);
  EXPECT_EQ(kept, std::vector<float>{5});
}

TEST(BrushArrays, SurroundColoursStayInsideTheRoomGiven) {
  ScopedFlatFunction fake("GdipGetPathGradientSurroundColorsWithCount", reinterpret_cast<void*>(&FakeSurroundColors));
  PathGradientBrush brush;
  brush.SetNativeHandle(H(0x40));
  std::vector<Argb> colours(3, 0);
  // count is both input and output: the number wanted going in, the number reported coming out.
  // Four wanted with three entries has to be refused before the native call, and the untouched
  // zeros show that the fake never ran.
  int count = 4;
  EXPECT_FALSE(brush.GetSurroundColors(colours, count)) << "more wanted than the array holds";
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  EXPECT_EQ(colours, (std::vector<Argb>{0, 0, 0}));
  count = 3;
  EXPECT_TRUE(brush.GetSurroundColors(colours, count));
  EXPECT_EQ(count, 2) << "the number GDI+ wrote";
  // The fake filled three entries but reported two. The third value is still there, so the wrapper
  // neither clears nor trims what lies beyond the reported count.
  EXPECT_EQ(colours, (std::vector<Argb>{0xFF000000, 0xFF000001, 0xFF000002}));
  EXPECT_EQ(colours.size(), 3u) << "not resized";
  brush.SetNativeHandle(nullptr);
}

TEST(TextArrays, TabStopsAndCharacterRanges) {
  StringFormat format;
  ASSERT_TRUE(format.Create());
  EXPECT_TRUE(format.SetTabStops(4, {10, 20, 30}));
  // Both outputs start with wrong contents, so a getter that failed to write either of them would
  // be noticed.
  float first = -1;
  std::vector<float> stops{1};
  EXPECT_EQ(format.GetTabStops(first, stops), 3);
  EXPECT_EQ(stops, (std::vector<float>{10, 20, 30}));
  EXPECT_FLOAT_EQ(first, 4);
  EXPECT_TRUE(format.SetMeasurableCharacterRanges({{0, 1}, {2, 3}}));
  EXPECT_EQ(format.GetMeasurableCharacterRangeCount(), 2);

  StringFormat empty;
  std::vector<float> kept{7};
  EXPECT_EQ(empty.GetTabStops(first, kept), 0);
  EXPECT_EQ(kept, std::vector<float>{7});
}

TEST(TextArrays, WideTextIsCountedInsideItsByteSet) {
  ScopedFlatFunction draw("GdipDrawString", reinterpret_cast<void*>(&RecordDrawString));
  Graphics graphics;
  graphics.SetNativeHandle(H(0x50));
  // Each character takes two bytes, low byte first. The first set holds a, b, a zero and c, and
  // counting stops at the zero, giving 2. Three bytes hold one whole character, so the spare byte
  // is dropped and the count is 1.
  const struct {
    const char* name;
    ByteSet bytes;
    std::wstring text;
  } cases[] = {
      {"terminated", {'a', 0, 'b', 0, 0, 0, 'c', 0}, L"ab"},
      {"no terminator", {'a', 0, 'b', 0}, L"ab"},
      {"odd last byte ignored", {'a', 0, 'b'}, L"a"},
      {"empty", {}, L""},
  };
  for (const auto& c : cases) {
    // Two neighbouring cases expect the same text, so a stale drawn could hide a call that never
    // arrived. Resetting the length to -1 exposes that.
    drawnLength = -1;
    EXPECT_TRUE(graphics.DrawStringWide(c.bytes, Font(), SolidBrush(), RectF{}, StringFormat())) << c.name;
    EXPECT_EQ(drawn, c.text) << c.name;
    EXPECT_EQ(drawnLength, static_cast<int>(c.text.size())) << c.name;
  }
  graphics.SetNativeHandle(nullptr);
}

TEST(TextArrays, DriverStringNeedsAPositionPerGlyph) {
  ScopedFlatFunction driver("GdipDrawDriverString", reinterpret_cast<void*>(&RecordDriverString));
  Graphics graphics;
  graphics.SetNativeHandle(H(0x50));
  // The text has three characters, so three positions are normally needed. With the realized
  // advance flag, 4, GDI+ computes the rest from the first position, so one is enough and none is
  // still refused.
  const struct {
    const char* name;
    std::size_t positions;
    std::optional<int> flags;
    bool called;
  } cases[] = {
      {"one per character", 3, std::nullopt, true},
      {"too few", 2, std::nullopt, false},
      {"realized advance: the first only", 1, 4 | 1, true},
      {"realized advance without any", 0, 4 | 1, false},
  };
  for (const auto& c : cases) {
    driverCalls = 0;
    std::vector<PointF> positions(c.positions);
    // The result is ignored on purpose: the recorder answers with an error for flags 5 even though
    // the call was rightly made. The call counter decides instead.
    graphics.DrawDriverString("abc", Font(), SolidBrush(), positions, c.flags, Matrix());
    EXPECT_EQ(driverCalls, c.called ? 1 : 0) << c.name;
    if (!c.called) {
      EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter) << c.name;
    }
  }
  std::vector<PointF> three(3);
  EXPECT_TRUE(graphics.DrawDriverString("abc", Font(), SolidBrush(), three, std::nullopt, Matrix()))
      << "flags default to 1";
  graphics.SetNativeHandle(nullptr);
}

TEST(TextArrays, LogFontNeedsRoomForTheWholeRecord) {
  ScopedFlatFunction fake("GdipGetLogFontA", reinterpret_cast<void*>(&FakeGetLogFont));
  Font font;
  font.SetNativeHandle(H(0x60));
  // One byte short of the record. The refusal has to come before the native call, which would
  // otherwise write past the end of the buffer.
  ByteSet small(sizeof(LOGFONTA) - 1, 0);
  logFontCalls = 0;
  EXPECT_FALSE(font.GetLogFont(Graphics(), small));
  EXPECT_EQ(logFontCalls, 0);
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  ByteSet room(sizeof(LOGFONTA), 0);
  EXPECT_TRUE(font.GetLogFont(Graphics(), room));
  LONG height = 0;
  // Copied out instead of cast, since a byte buffer need not be aligned for a LONG.
  std::memcpy(&height, room.data(), sizeof(height));
  EXPECT_EQ(height, -13);
  font.SetNativeHandle(nullptr);
}

TEST(PointWriteBack, GraphicsTransformPointsUpdatesTheCallersRecords) {
  drawtest::BitmapCanvas device(8);
  // New transforms are put in front of existing ones by default, so a point is scaled first and
  // then moved: (1, 1) becomes (1 * 2 + 10, 1 * 2 + 20) = (12, 22), and x = 3 becomes 16.
  ASSERT_TRUE(device.graphics.TranslateWorldTransform(10, 20));
  ASSERT_TRUE(device.graphics.ScaleWorldTransform(2, 2));
  std::vector<PointF> points{{1, 1}, {3, 0}};
  EXPECT_TRUE(device.graphics.TransformPoints(kDeviceSpace, kWorldSpace, points));
  EXPECT_FLOAT_EQ(points[0].x, 12);
  EXPECT_FLOAT_EQ(points[0].y, 22);
  EXPECT_FLOAT_EQ(points[1].x, 16);
  // The destination space comes first in the argument list. Swapping the two spaces applies the
  // inverse, so (12, 22) returns to ((12 - 10) / 2, (22 - 20) / 2) = (1, 1).
  std::vector<PointI> integers{{12, 22}};
  EXPECT_TRUE(device.graphics.TransformPointsI(kWorldSpace, kDeviceSpace, integers));
  EXPECT_EQ(integers[0].x, 1);
  EXPECT_EQ(integers[0].y, 1);
  std::vector<PointF> none;
  EXPECT_FALSE(device.graphics.TransformPoints(kDeviceSpace, kWorldSpace, none)) << "GDI+ refuses no points";
}

TEST(ObjectArrays, CharacterRangeRegionsAndFontFamilies) {
  drawtest::BitmapCanvas device(8);
  Font font;
  ASSERT_TRUE(font.Create("宋体", 12));
  StringFormat format;
  ASSERT_TRUE(format.Create());
  ASSERT_TRUE(format.SetMeasurableCharacterRanges({{0, 1}, {1, 2}}));
  // Five regions are offered and two asked for, so success has to shrink the vector. The later
  // call with a count of -1 fails and must leave those two in place.
  std::vector<Region> regions(5);
  ASSERT_TRUE(device.graphics.MeasureCharacterRanges("abc", font, RectF{0, 0, 200, 50}, format, 2, regions));
  ASSERT_EQ(regions.size(), 2u);
  RectF first = regions[0].GetBounds(device.graphics), second = regions[1].GetBounds(device.graphics);
  EXPECT_GT(first.width, 0);
  EXPECT_GT(second.x, first.x) << "the second range lies after the first";
  EXPECT_FALSE(device.graphics.MeasureCharacterRanges("abc", font, RectF{}, format, -1, regions));
  EXPECT_EQ(regions.size(), 2u);

  FontCollection installed;
  std::vector<FontFamily> families(1);
  // Cleared because the refused call above could have left the same status behind. The collection
  // was never created, and its failure must not resize the vector.
  lastGdiplusStatus = 0;
  EXPECT_EQ(installed.GetFamilies(0, families), 0);
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  EXPECT_EQ(families.size(), 1u);
}
