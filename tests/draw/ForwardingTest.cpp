// Argument order, defaults and statuses of the forwards, checked through
// replaced flat functions (no pixels: Wine's rendering differs from Windows').
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/Brush.h"
#include "draw/FlatBinder.h"
#include "draw/Font.h"
#include "draw/FontFamily.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/Status.h"
#include "draw/StringFormat.h"

using namespace draw;

namespace {

// What the last fake saw.
struct Seen {
  // Handles and other pointers in the order the flat function takes them. Optional pointers are
  // recorded too, so a test can check that null was passed.
  std::vector<void*> handles;
  std::vector<float> numbers;
  std::vector<int> integers;
  std::wstring text;
  const void* address = nullptr;
  const void* secondAddress = nullptr;
};
// Each recording fake clears this first, so nothing left from an earlier call can satisfy a check.
// Tests must look at it before the next replaced function runs.
Seen seen;

// Makes a recognisable pointer from a number. Nothing may dereference it; it is only passed along
// and compared.
void* H(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

int WINAPI FakeDrawString(void* graphics, const wchar_t* text, int length, void* font, const RectF* layout,
                          void* format, void* brush) {
  seen = {};
  seen.handles = {graphics, font, format, brush};
  // Taken by length and not up to a terminator, so a wrong length from the wrapper shows up as
  // wrong text.
  seen.text.assign(text, length);
  seen.address = layout;
  return kStatusOk;
}

int WINAPI FakeMeasureString(void* graphics, const wchar_t* text, int length, void* font, const RectF* layout,
                             void* format, RectF* bounds, int* fitted, int* lines) {
  seen = {};
  // The two optional outputs are recorded and not written, because the wrapper passes null for
  // both.
  seen.handles = {graphics, font, format, fitted, lines};
  seen.text.assign(text, length);
  seen.address = layout;
  *bounds = RectF{1, 2, 30, 40};
  return kStatusOk;
}

int WINAPI FakeImageSize(void*, unsigned* value) {
  // One counter serves both the width and the height function and lives on between tests. The
  // answers stay right only while the sizes are asked in pairs, width first; a single extra call
  // would swap them from then on.
  static int calls = 0;
  *value = (calls++ % 2 == 0) ? 32 : 16;  // width first, then height
  return kStatusOk;
}

int WINAPI FakeDrawImageRectRect(void* graphics, void* image, float x, float y, float w, float h, float sx, float sy,
                                 float sw, float sh, int unit, void* attributes, void* callback, void* data) {
  seen = {};
  seen.handles = {graphics, image, attributes, callback, data};
  seen.numbers = {x, y, w, h, sx, sy, sw, sh};
  seen.integers = {unit};
  return kStatusOk;
}

int WINAPI FakeDrawImagePointRect(void* graphics, void* image, float x, float y, float sx, float sy, float sw,
                                  float sh, int unit) {
  seen = {};
  seen.handles = {graphics, image};
  seen.numbers = {x, y, sx, sy, sw, sh};
  seen.integers = {unit};
  return 7;  // Win32Error: any failure must come back as false
}

int WINAPI FakeClear(void* graphics, Argb colour) {
  seen = {};
  seen.handles = {graphics};
  // The colour is stored as an int, so values from 0x80000000 up turn negative; tests cast them
  // back or cast the expected value likewise.
  seen.integers = {static_cast<int>(colour)};
  return kStatusOk;
}

int WINAPI FakeAddPathString(void* path, const wchar_t* text, int length, void* family, int style, float emSize,
                             const RectF* layout, void* format) {
  seen = {};
  seen.handles = {path, family, format};
  seen.text.assign(text, length);
  seen.integers = {style};
  seen.numbers = {emSize};
  seen.address = layout;
  return kStatusOk;
}

// The count goes both ways: the number offered is recorded before it is overwritten with the
// number applied.
int WINAPI FakeSurround(void* brush, const Argb* colours, int* count) {
  seen = {};
  seen.handles = {brush};
  seen.address = colours;
  seen.integers = {*count};
  *count = 1;  // GDI+ applied one
  return kStatusOk;
}

// Records the addresses of the points and not their values, which proves that the caller's own
// records are forwarded. The invented brush handle must end up in the wrapper.
int WINAPI FakeCreateLineBrush(const PointF* start, const PointF* end, Argb c1, Argb c2, int wrap, void** brush) {
  seen = {};
  seen.address = start;
  seen.secondAddress = end;
  seen.integers = {static_cast<int>(c1), static_cast<int>(c2), wrap};
  *brush = H(0x700);
  return kStatusOk;
}

int WINAPI FakeCreatePen(Argb colour, float width, int unit, void** pen) {
  seen = {};
  seen.integers = {static_cast<int>(colour), unit};
  seen.numbers = {width};
  *pen = H(0x800);
  return kStatusOk;
}

int WINAPI FakeCreateTexture(void* image, int wrap, void** texture) {
  seen = {};
  seen.handles = {image};
  seen.integers = {wrap};
  *texture = H(0x900);
  return kStatusOk;
}

// Sets the output to null as well as failing, so the wrapper has neither a handle nor a success to
// hold on to.
int WINAPI FakeFailingCreate(HDC, void** object) {
  *object = nullptr;
  return 3;  // OutOfMemory
}

int WINAPI FakeCreateFromHdc2(HDC dc, HANDLE device, void** graphics) {
  seen = {};
  seen.handles = {dc, device};
  *graphics = H(0xA00);
  return kStatusOk;
}

int WINAPI FakeDelete(void*) { return kStatusOk; }

// Every deletion in order, repeats included, so a double delete appears as a second entry. The
// user of RecordingDelete clears it before each round.
std::vector<void*> deleted;
int WINAPI RecordingDelete(void* object) {
  deleted.push_back(object);
  return kStatusOk;
}

// Fake handles must never reach the real delete functions.
class Forwarding : public ::testing::Test {
 protected:
  // As a member of the fixture this is set up before the test body and outlives the body's locals.
  // Wrappers that still hold made-up handles at the end of a test are thus destroyed while the
  // fakes are in place. A test that uses a further kind of owning wrapper needs its delete
  // function added here.
  ScopedFlatFunction deletes[7] = {
      {"GdipDeleteGraphics", reinterpret_cast<void*>(&FakeDelete)},
      {"GdipDeleteFont", reinterpret_cast<void*>(&FakeDelete)},
      {"GdipDeleteBrush", reinterpret_cast<void*>(&FakeDelete)},
      {"GdipDeleteStringFormat", reinterpret_cast<void*>(&FakeDelete)},
      {"GdipDisposeImage", reinterpret_cast<void*>(&FakeDelete)},
      {"GdipDeletePath", reinterpret_cast<void*>(&FakeDelete)},
      {"GdipDeletePen", reinterpret_cast<void*>(&FakeDelete)},
  };
  // Gives a wrapper around a made-up handle without calling any creation function. The handle has
  // to survive the return by value.
  template <class T>
  static T Holding(std::uintptr_t handle) {
    T wrapper;
    wrapper.SetNativeHandle(H(handle));
    return wrapper;
  }
};

}  // namespace

TEST_F(Forwarding, DrawAndMeasureStringPassTheirArgumentsInFlatOrder) {
  ScopedFlatFunction draw("GdipDrawString", reinterpret_cast<void*>(&FakeDrawString));
  ScopedFlatFunction measure("GdipMeasureString", reinterpret_cast<void*>(&FakeMeasureString));
  auto graphics = Holding<Graphics>(0x10);
  auto font = Holding<Font>(0x20);
  auto brush = Holding<SolidBrush>(0x30);
  auto format = Holding<StringFormat>(0x40);
  RectF layout{1, 2, 3, 4};
  EXPECT_TRUE(graphics.DrawString("收入A", font, brush, layout, format));
  // The brush comes last in the flat call, although the wrapper takes it before the layout and the
  // format. Comparing the whole vector would catch two swapped handles.
  EXPECT_EQ(seen.handles, (std::vector<void*>{H(0x10), H(0x20), H(0x40), H(0x30)}));
  // The narrow text arrives as UTF-16: two Chinese characters and a letter make three units,
  // whatever number of bytes they took before.
  EXPECT_EQ(seen.text, L"\u6536\u5165A");
  EXPECT_EQ(seen.address, &layout) << "the caller's record by address";

  RectF bounds;
  // A format without a native object is passed as null, and the result is read from the record
  // that the fake fills.
  EXPECT_TRUE(graphics.MeasureString("收", font, layout, StringFormat(), bounds));
  EXPECT_EQ(seen.handles, (std::vector<void*>{H(0x10), H(0x20), nullptr, nullptr, nullptr}));
  EXPECT_EQ(seen.text, L"\u6536");
  EXPECT_FLOAT_EQ(bounds.width, 30);
  EXPECT_FLOAT_EQ(bounds.height, 40);
}

TEST_F(Forwarding, ImageDrawsPassTheSourceRectangleAndUnit) {
  ScopedFlatFunction width("GdipGetImageWidth", reinterpret_cast<void*>(&FakeImageSize));
  ScopedFlatFunction height("GdipGetImageHeight", reinterpret_cast<void*>(&FakeImageSize));
  ScopedFlatFunction rectRect("GdipDrawImageRectRect", reinterpret_cast<void*>(&FakeDrawImageRectRect));
  ScopedFlatFunction pointRect("GdipDrawImagePointRect", reinterpret_cast<void*>(&FakeDrawImagePointRect));
  auto graphics = Holding<Graphics>(0x10);
  auto image = Holding<Bitmap>(0x50);

  // No source rectangle is given, so the wrapper asks for the image's size and draws from 0, 0 to
  // 32, 16. The unequal sides would reveal a swapped width and height.
  EXPECT_TRUE(graphics.DrawImageRect(image, 1, 2, 64, 64));
  EXPECT_EQ(seen.handles, (std::vector<void*>{H(0x10), H(0x50), nullptr, nullptr, nullptr}));
  EXPECT_EQ(seen.numbers, (std::vector<float>{1, 2, 64, 64, 0, 0, 32, 16}));
  EXPECT_EQ(seen.integers, std::vector<int>{2}) << "pixel unit by default";
  // Zero is a valid unit and must not be mistaken for an omitted argument, which would give 2.
  EXPECT_TRUE(graphics.DrawImageRect(image, 0, 0, 8, 8, 0));
  EXPECT_EQ(seen.integers, std::vector<int>{0}) << "a given 0 is passed";

  // Six different numbers make any exchange of position and source rectangle visible. The fake
  // records them before it fails, so they can be checked along with the status.
  EXPECT_FALSE(graphics.DrawImagePointRect(image, 5, 6, 7, 8, 9, 10));
  EXPECT_EQ(lastGdiplusStatus, 7);
  EXPECT_EQ(seen.numbers, (std::vector<float>{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(seen.integers, std::vector<int>{2});
}

TEST_F(Forwarding, ClearDefaultsToOpaqueWhiteOnlyWhenOmitted) {
  ScopedFlatFunction clear("GdipGraphicsClear", reinterpret_cast<void*>(&FakeClear));
  auto graphics = Holding<Graphics>(0x10);
  // The second case is the telling one: a given 0, fully transparent black, must reach GDI+ and
  // not turn into the white default. The third shows that a partly transparent colour passes
  // unchanged.
  const struct {
    std::optional<Argb> given;
    Argb passed;
  } cases[] = {{std::nullopt, 0xFFFFFFFF}, {0u, 0}, {0x80123456u, 0x80123456}};
  for (const auto& c : cases) {
    EXPECT_TRUE(graphics.Clear(c.given));
    EXPECT_EQ(static_cast<Argb>(seen.integers.at(0)), c.passed);
  }
}

TEST_F(Forwarding, AddStringPassesTheWholeEmSizeAsAFloat) {
  ScopedFlatFunction add("GdipAddPathString", reinterpret_cast<void*>(&FakeAddPathString));
  auto path = Holding<GraphicsPath>(0x60);
  auto family = Holding<FontFamily>(0x70);
  RectF layout{0, 0, 10, 10};
  // The size is given as the whole number 13 and must arrive as 13.0f, with the style next to it
  // still an integer.
  EXPECT_TRUE(path.AddString("宋", family, 13, layout, 1, StringFormat()));
  EXPECT_EQ(seen.handles, (std::vector<void*>{H(0x60), H(0x70), nullptr}));
  EXPECT_EQ(seen.text, L"\u5B8B");
  EXPECT_EQ(seen.integers, std::vector<int>{1});
  EXPECT_EQ(seen.numbers, std::vector<float>{13.0f});
  EXPECT_EQ(seen.address, &layout);
  // The fixture replaces no delete function for font families, so the made-up handle is taken out
  // before the wrapper is destroyed.
  family.SetNativeHandle(nullptr);
}

TEST_F(Forwarding, BrushAndPenCreatorsPassDefaults) {
  ScopedFlatFunction line("GdipCreateLineBrush", reinterpret_cast<void*>(&FakeCreateLineBrush));
  ScopedFlatFunction pen1("GdipCreatePen1", reinterpret_cast<void*>(&FakeCreatePen));
  ScopedFlatFunction texture("GdipCreateTexture", reinterpret_cast<void*>(&FakeCreateTexture));
  ScopedFlatFunction surround("GdipSetPathGradientSurroundColorsWithCount", reinterpret_cast<void*>(&FakeSurround));

  PointF start{1, 2}, end{3, 4};
  LinearGradientBrush gradient;
  // The wrap mode is left out and must arrive as 0 behind the two colours.
  EXPECT_TRUE(gradient.Create(start, end, 0xFF000001, 0xFF000002));
  EXPECT_EQ(seen.address, &start);
  EXPECT_EQ(seen.secondAddress, &end);
  EXPECT_EQ(seen.integers, (std::vector<int>{static_cast<int>(0xFF000001), static_cast<int>(0xFF000002), 0}));
  // What the flat function wrote to its output is now the wrapper's handle.
  EXPECT_EQ(gradient.GetNativeHandle(), H(0x700));

  Pen pen;
  EXPECT_TRUE(pen.Create(0xFF0000FF, 2.5f));
  EXPECT_EQ(seen.integers, (std::vector<int>{static_cast<int>(0xFF0000FF), 0})) << "world unit by default";
  EXPECT_EQ(seen.numbers, std::vector<float>{2.5f});

  auto image = Holding<Image>(0x55);
  TextureBrush tile;
  EXPECT_TRUE(tile.Create(image));
  EXPECT_EQ(seen.handles, std::vector<void*>{H(0x55)});
  EXPECT_EQ(seen.integers, std::vector<int>{0}) << "tiling by default";
  // A given wrap mode replaces the default, here on a brush that already holds a texture.
  EXPECT_TRUE(tile.Create(image, 4));
  EXPECT_EQ(seen.integers, std::vector<int>{4});

  auto path = Holding<PathGradientBrush>(0x66);
  std::vector<Argb> colours{1, 2, 3};
  EXPECT_TRUE(path.SetSurroundColors(colours));
  EXPECT_EQ(seen.integers, std::vector<int>{3}) << "count omitted: all colours";
  EXPECT_EQ(seen.address, colours.data());
  // Goes in as 2, although there are three colours, and comes back as the 1 that the fake reports.
  // Without the pointer the size of the vector is sent.
  int count = 2;
  EXPECT_TRUE(path.SetSurroundColors(colours, &count));
  EXPECT_EQ(seen.integers, std::vector<int>{2});
  EXPECT_EQ(count, 1) << "receives the number applied";
}

// One variant is set to fail and the other to succeed, so the result alone tells which of the two
// was called.
TEST_F(Forwarding, CreateFromHdcTakesTheDeviceVariantOnlyWhenADeviceIsGiven) {
  ScopedFlatFunction fail("GdipCreateFromHDC", reinterpret_cast<void*>(&FakeFailingCreate));
  ScopedFlatFunction withDevice("GdipCreateFromHDC2", reinterpret_cast<void*>(&FakeCreateFromHdc2));
  Graphics graphics;
  EXPECT_TRUE(graphics.CreateFromHdc(reinterpret_cast<HDC>(H(0x11)), H(0x22)));
  EXPECT_EQ(seen.handles, (std::vector<void*>{H(0x11), H(0x22)}));
  EXPECT_EQ(graphics.GetNativeHandle(), H(0xA00));
  Graphics plain;
  EXPECT_FALSE(plain.CreateFromHdc(reinterpret_cast<HDC>(H(0x11)))) << "no device: GdipCreateFromHDC";
  EXPECT_EQ(lastGdiplusStatus, 3);
}

TEST_F(Forwarding, FailedCreationLeavesTheWrapperEmpty) {
  ScopedFlatFunction fail("GdipCreateFromHDC", reinterpret_cast<void*>(&FakeFailingCreate));
  Graphics graphics;
  EXPECT_FALSE(graphics.CreateFromHdc(nullptr));
  EXPECT_EQ(lastGdiplusStatus, 3);
  EXPECT_EQ(graphics.GetNativeHandle(), nullptr);
  // A marker no GDI+ call would leave behind. Deleting an empty wrapper returns false without
  // touching the status, so the number must still be there afterwards.
  lastGdiplusStatus = 1234;
  EXPECT_FALSE(graphics.Delete());
  EXPECT_EQ(lastGdiplusStatus, 1234);
}

// Every delete function gets the same recorder, so the test checks which handle is deleted and how
// often, not through which function. It stands outside the fixture because it needs its own
// replacements for these names.
TEST(Destruction, EveryOwningWrapperDeletesItsNativeObjectOnce) {
  const char* const names[] = {"GdipDeleteGraphics", "GdipDeletePath",         "GdipDeleteBrush",
                               "GdipDeletePen",      "GdipDeleteFont",         "GdipDeleteStringFormat",
                               "GdipDeleteMatrix",   "GdipDisposeImage",       "GdipDeleteFontFamily"};
  // Keeps the replacements alive to the end of the test, beyond the last wrapper destroyed in the
  // loop.
  std::vector<std::unique_ptr<ScopedFlatFunction>> fakes;
  for (const char* name : names)
    fakes.push_back(std::make_unique<ScopedFlatFunction>(name, reinterpret_cast<void*>(&RecordingDelete)));
  // Each row makes an empty wrapper of one kind and says whether it owns its native object.
  // FontFamily does not, so nothing may be deleted for it.
  const struct {
    const char* kind;
    std::function<std::unique_ptr<GdiplusObject>()> make;
    bool owns;
  } kinds[] = {
      {"Graphics", [] { return std::make_unique<Graphics>(); }, true},
      {"GraphicsPath", [] { return std::make_unique<GraphicsPath>(); }, true},
      {"SolidBrush", [] { return std::make_unique<SolidBrush>(); }, true},
      {"LinearGradientBrush", [] { return std::make_unique<LinearGradientBrush>(); }, true},
      {"PathGradientBrush", [] { return std::make_unique<PathGradientBrush>(); }, true},
      {"TextureBrush", [] { return std::make_unique<TextureBrush>(); }, true},
      {"Pen", [] { return std::make_unique<Pen>(); }, true},
      {"Font", [] { return std::make_unique<Font>(); }, true},
      {"StringFormat", [] { return std::make_unique<StringFormat>(); }, true},
      {"Matrix", [] { return std::make_unique<Matrix>(); }, true},
      {"Image", [] { return std::make_unique<Image>(); }, true},
      {"Bitmap", [] { return std::make_unique<Bitmap>(); }, true},
      {"FontFamily", [] { return std::make_unique<FontFamily>(); }, false},
  };
  for (const auto& k : kinds) {
    deleted.clear();
    auto wrapper = k.make();
    wrapper->SetNativeHandle(H(0x4440));
    // Destroyed twice by hand and once more by the destructor on reset: an owning wrapper must
    // forget its handle the first time, leaving one entry in the list.
    wrapper->Destroy();
    wrapper->Destroy();
    wrapper.reset();
    EXPECT_EQ(deleted, k.owns ? std::vector<void*>{H(0x4440)} : std::vector<void*>{}) << k.kind;
    deleted.clear();
    // The temporary dies at the end of this statement, so the destructor's deletion is already
    // recorded when the next line checks it.
    k.make()->SetNativeHandle(H(0x4441));  // destroyed without Destroy
    EXPECT_EQ(deleted, k.owns ? std::vector<void*>{H(0x4441)} : std::vector<void*>{}) << k.kind;
  }
}
