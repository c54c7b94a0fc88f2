// The object model: binder and test seam, status and ownership rules, text
// conversion. Native calls are observed through replaced flat functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <string>
#include <type_traits>

#include "draw/Brush.h"
#include "draw/FlatBinder.h"
#include "draw/FlatCall.h"
#include "draw/Font.h"
#include "draw/FontCollection.h"
#include "draw/FontFamily.h"
#include "draw/Graphics.h"
#include "draw/GraphicsPath.h"
#include "draw/Image.h"
#include "draw/Matrix.h"
#include "draw/Pen.h"
#include "draw/Status.h"
#include "draw/StringFormat.h"
#include "draw/TextConversion.h"

using namespace draw;

namespace {

// A marker that no call here produces as a status. If it is still there after a call, nothing was
// stored.
constexpr std::int32_t kUntouched = 1234;

// ---- fakes and counters for the seam ----
int createPathCalls = 0;
int createPathFillMode = -1;
// A recognisable non-null address with no object behind it, so it may be passed only to the fake
// delete.
void* const kFakePath = reinterpret_cast<void*>(0x5A5A0);
int WINAPI FakeCreatePath(int fillMode, void** path) {
  ++createPathCalls;
  createPathFillMode = fillMode;
  *path = kFakePath;
  return kStatusOk;
}
// Goes together with FakeCreatePath: a path made there must not be given to the real delete
// function.
int WINAPI FakeDeletePath(void*) { return kStatusOk; }

int deletePathCalls = 0;
// Has to be looked up before the counter is installed. Otherwise it could hold the counter itself,
// which would then call itself without end.
void* realDeletePath = nullptr;
// Counts the call and passes it on, so the native path is really released.
int WINAPI CountingDeletePath(void* path) {
  ++deletePathCalls;
  return reinterpret_cast<int(WINAPI*)(void*)>(realDeletePath)(path);
}

int deleteFamilyCalls = 0;
void* realDeleteFamily = nullptr;
int WINAPI CountingDeleteFamily(void* family) {
  ++deleteFamilyCalls;
  return reinterpret_cast<int(WINAPI*)(void*)>(realDeleteFamily)(family);
}

}  // namespace

// ---------------------------------------------------------------- binder

TEST(FlatBinder, FindsFunctionsByNameInGdiplus) {
  HMODULE gdiplus = GetModuleHandleA("gdiplus.dll");
  void* found = FindFlatFunction("GdipCreatePath");
  ASSERT_NE(gdiplus, nullptr) << "the binder loads gdiplus.dll on first use";
  EXPECT_EQ(found, reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipCreatePath")));
  EXPECT_EQ(FindFlatFunction("GdipCreatePath"), found) << "cached";
  // An unknown name gives null, which the caller must check before using the result as a function.
  EXPECT_EQ(FindFlatFunction("GdipNoSuchFunction"), nullptr);
}

TEST(FlatBinder, MissingFunctionIsNeverCalledAndReportsNotImplemented) {
  lastGdiplusStatus = kUntouched;
  // The template argument supplies the signature and the string alone decides the lookup, so a
  // valid function type can be paired with a name that does not exist.
  auto status = flat::Invoke<decltype(&Gdiplus::DllExports::GdipResetPath)>("GdipNoSuchFunction", nullptr);
  EXPECT_EQ(status, kStatusNotImplemented);
  EXPECT_EQ(lastGdiplusStatus, kStatusNotImplemented);
}

TEST(FlatBinder, LookupsFromTwoThreadsAgree) {
  void* real = FindFlatFunction("GdipCreatePath");
  auto lookUp = [real](const char* prefix, bool* allRight) {
    for (int i = 0; i < 300; ++i) {
      // 300 rounds over 150 names ask for each missing name twice, for example suffix 0 in rounds
      // 0 and 150. The repeat checks that a remembered miss stays a miss.
      std::string name = std::string(prefix) + std::to_string(i % 150);
      *allRight &= FindFlatFunction(name.c_str()) == nullptr;
      *allRight &= FindFlatFunction("GdipCreatePath") == real;
    }
  };
  // Each thread writes to its own flag, so the test adds no data race of its own. The worker's
  // flag is read only after the join.
  bool workerRight = true, mainRight = true;
  std::thread worker(lookUp, "GdipMissingA", &workerRight);
  lookUp("GdipMissingB", &mainRight);
  worker.join();
  EXPECT_TRUE(workerRight);
  EXPECT_TRUE(mainRight);
}

TEST(FlatBinder, SeamReplacesAndRestoresByName) {
  void* real = FindFlatFunction("GdipCreatePath");
  createPathCalls = 0;
  {
    ScopedFlatFunction fake("GdipCreatePath", reinterpret_cast<void*>(&FakeCreatePath));
    ScopedFlatFunction fakeDelete("GdipDeletePath", reinterpret_cast<void*>(&FakeDeletePath));
    // Both paths live inside the block, so they are destroyed while the fake delete is still
    // installed.
    GraphicsPath path;
    EXPECT_TRUE(path.Create());
    EXPECT_EQ(createPathFillMode, 0) << "omitted fill mode is alternate";
    EXPECT_EQ(path.GetNativeHandle(), kFakePath);
    GraphicsPath winding;
    EXPECT_TRUE(winding.Create(1));
    EXPECT_EQ(createPathFillMode, 1);
  }
  EXPECT_EQ(createPathCalls, 2);
  EXPECT_EQ(FindFlatFunction("GdipCreatePath"), real);
  GraphicsPath path;
  EXPECT_TRUE(path.Create());
  EXPECT_NE(path.GetNativeHandle(), kFakePath);
  // Still 2, which shows that the last Create went to GDI+ and not to the fake.
  EXPECT_EQ(createPathCalls, 2);
}

// ---------------------------------------------------------------- status and ownership

TEST(StatusRules, DeletingAnEmptyWrapperReturnsFalseAndKeepsTheStatus) {
  // Each entry deletes a fresh temporary, so no state carries over from one class to the next.
  // Image and Bitmap do this through Dispose.
  const std::pair<const char*, std::function<bool()>> deletes[] = {
      {"Graphics", [] { return Graphics().Delete(); }},
      {"GraphicsPath", [] { return GraphicsPath().Delete(); }},
      {"SolidBrush", [] { return SolidBrush().Delete(); }},
      {"LinearGradientBrush", [] { return LinearGradientBrush().Delete(); }},
      {"PathGradientBrush", [] { return PathGradientBrush().Delete(); }},
      {"TextureBrush", [] { return TextureBrush().Delete(); }},
      {"Pen", [] { return Pen().Delete(); }},
      {"Font", [] { return Font().Delete(); }},
      {"FontFamily", [] { return FontFamily().Delete(); }},
      {"StringFormat", [] { return StringFormat().Delete(); }},
      {"Matrix", [] { return Matrix().Delete(); }},
      {"Image", [] { return Image().Dispose(); }},
      {"Bitmap", [] { return Bitmap().Dispose(); }},
  };
  for (const auto& [name, remove] : deletes) {
    lastGdiplusStatus = kUntouched;
    EXPECT_FALSE(remove()) << name;
    EXPECT_EQ(lastGdiplusStatus, kUntouched) << name;
  }
}

TEST(StatusRules, OperationOnAnEmptyWrapperFailsWithGdiplusStatus) {
  Pen pen;
  // Unlike a delete, an ordinary operation on an empty wrapper stores its failure, so the status
  // can be read afterwards.
  EXPECT_FALSE(pen.SetWidth(2));
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  Bitmap empty;
  lastGdiplusStatus = kUntouched;
  EXPECT_EQ(empty.GetWidth(), 0u);
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
}

TEST(StatusRules, SecondDeleteReturnsFalse) {
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  EXPECT_TRUE(path.Delete());
  // Delete clears the handle, which is why the second call finds nothing to do and leaves the
  // status alone.
  EXPECT_EQ(path.GetNativeHandle(), nullptr);
  lastGdiplusStatus = kUntouched;
  EXPECT_FALSE(path.Delete());
  EXPECT_EQ(lastGdiplusStatus, kUntouched);
}

TEST(StatusRules, FailedObjectGetterEmptiesTheReceiver) {
  FontFamily family;
  ASSERT_TRUE(family.CreateFromName("宋体", FontCollection()));
  // Kept because the failed getter overwrites the receiver's handle with null without releasing
  // the family. Without this copy the family could no longer be reached or deleted.
  void* held = family.GetNativeHandle();
  Font empty;
  EXPECT_FALSE(empty.GetFamily(family));
  EXPECT_EQ(family.GetNativeHandle(), nullptr);
  family.SetNativeHandle(held);  // the getter did not delete it
  EXPECT_FALSE(family.GetName().empty());
  EXPECT_TRUE(family.Delete());
}

TEST(Ownership, WrappersAreMoveOnly) {
  // Checked at compile time: two copies of a wrapper would hold the same native object and both
  // delete it.
  static_assert(!std::is_copy_constructible_v<Graphics> && !std::is_copy_assignable_v<Graphics>);
  static_assert(!std::is_copy_constructible_v<SolidBrush> && !std::is_copy_constructible_v<Bitmap>);
  static_assert(!std::is_copy_constructible_v<Image> && !std::is_copy_constructible_v<MemoryStream>);
  static_assert(std::is_nothrow_move_constructible_v<GraphicsPath> && std::is_nothrow_move_assignable_v<Bitmap>);

  realDeletePath = FindFlatFunction("GdipDeletePath");
  ScopedFlatFunction counting("GdipDeletePath", reinterpret_cast<void*>(&CountingDeletePath));
  deletePathCalls = 0;
  {
    GraphicsPath first;
    ASSERT_TRUE(first.Create());
    void* native = first.GetNativeHandle();
    // A move hands the handle over and empties the source, so the source's destructor has nothing
    // to delete.
    GraphicsPath second(std::move(first));
    EXPECT_EQ(first.GetNativeHandle(), nullptr);
    EXPECT_EQ(second.GetNativeHandle(), native);
    EXPECT_TRUE(second.AddLine(0, 0, 5, 5)) << "the moved-to wrapper's own copy is set";
    GraphicsPath third;
    ASSERT_TRUE(third.Create());
    third = std::move(second);  // deletes what third held
    EXPECT_EQ(deletePathCalls, 1);
    EXPECT_EQ(third.GetNativeHandle(), native);
  }
  // One delete came from the move assignment and one from the destruction of the third wrapper.
  // The other two were empty by then and add none.
  EXPECT_EQ(deletePathCalls, 2) << "each native path deleted exactly once";
}

TEST(Ownership, DestroyingAFamilyWrapperLeavesTheFamily) {
  realDeleteFamily = FindFlatFunction("GdipDeleteFontFamily");
  ScopedFlatFunction counting("GdipDeleteFontFamily", reinterpret_cast<void*>(&CountingDeleteFamily));
  deleteFamilyCalls = 0;
  void* native = nullptr;
  {
    FontFamily family;
    ASSERT_TRUE(family.CreateFromName("宋体", FontCollection()));
    native = family.GetNativeHandle();
    // Neither Destroy nor the destructor that follows deletes a family, so the count must stay 0.
    // An explicit Delete is needed to release it.
    family.Destroy();
  }
  EXPECT_EQ(deleteFamilyCalls, 0);
  FontFamily again;
  // Takes the same handle again, both to prove that the family still works and to release it at
  // the end.
  again.SetNativeHandle(native);
  EXPECT_EQ(again.GetName(), "宋体") << "still alive";
  EXPECT_TRUE(again.Delete());
  EXPECT_EQ(deleteFamilyCalls, 1);
}

TEST(Ownership, SetNativeHandleReachesEveryClassLevel) {
  LinearGradientBrush maker;
  ASSERT_TRUE(maker.Create(PointF{0, 0}, PointF{10, 0}, 0xFFFF0000, 0xFF0000FF));
  LinearGradientBrush brush;
  brush.SetNativeHandle(maker.GetNativeHandle());
  // Until this line two wrappers hold one brush. The first must let go, or both would delete it.
  maker.SetNativeHandle(nullptr);
  EXPECT_TRUE(brush.SetLinearBlend(0.5f, 1.0f)) << "own copy";
  EXPECT_TRUE(brush.Delete()) << "Brush's copy";

  Bitmap source;
  ASSERT_TRUE(source.Create(3, 2));
  Bitmap bitmap;
  bitmap.SetNativeHandle(source.GetNativeHandle());
  source.SetNativeHandle(nullptr);
  EXPECT_EQ(bitmap.GetWidth(), 3u) << "Image's copy";
  EXPECT_EQ(bitmap.GetPixel(0, 0), 0u);
  // A pixel value of 0 does not by itself show that the call worked; the status does.
  EXPECT_EQ(lastGdiplusStatus, kStatusOk) << "Bitmap's copy";
  EXPECT_TRUE(bitmap.Dispose());
}

TEST(Ownership, CreatingOverAHoldingWrapperKeepsTheOldObject) {
  realDeletePath = FindFlatFunction("GdipDeletePath");
  ScopedFlatFunction counting("GdipDeletePath", reinterpret_cast<void*>(&CountingDeletePath));
  deletePathCalls = 0;
  GraphicsPath path;
  ASSERT_TRUE(path.Create());
  void* old = path.GetNativeHandle();
  // Create replaces the handle without deleting the path already held, so a caller that reuses a
  // wrapper must delete first or keep the old handle.
  ASSERT_TRUE(path.Create());
  EXPECT_NE(path.GetNativeHandle(), old);
  EXPECT_EQ(deletePathCalls, 0);
  GraphicsPath holder;
  // The old path is put into a second wrapper so that it can still be released.
  holder.SetNativeHandle(old);
  EXPECT_TRUE(holder.Delete());
}

// ---------------------------------------------------------------- text conversion

TEST(TextConversion, ToUtf16AndBackRoundTrip) {
  struct Case {
    const char* name;
    std::string text;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"empty", "", L""},
      {"ascii", "Arial Bold", L"Arial Bold"},
      {"gbk", "\xCB\xCE\xCC\xE5", L"\u5B8B\u4F53"},  // 宋体
      {"mixed", "A\xCA\xD5\xC8\xEB" "1", L"A\u6536\u51651"},  // A收入1
  };
  // The string holds five characters with a NUL in the middle; what follows the NUL is dropped.
  EXPECT_EQ(std::wstring(Utf16Chars(ToUtf16(std::string("ab\0cd", 5)))), L"ab") << "a text ends at its NUL";
  for (const auto& c : cases) {
    ByteSet wide = ToUtf16(c.text);
    // Two bytes for each UTF-16 unit plus two for the terminator: the two-character gbk case gives
    // (2 + 1) * 2 = 6.
    ASSERT_EQ(wide.size(), (c.utf16.size() + 1) * 2) << c.name;
    EXPECT_EQ(std::wstring(Utf16Chars(wide)), c.utf16) << c.name;
    EXPECT_EQ(wide[wide.size() - 1], 0) << c.name;
    EXPECT_EQ(wide[wide.size() - 2], 0) << c.name;
    EXPECT_EQ(Utf16ToText(Utf16Chars(wide)), c.text) << c.name;
  }
}

TEST(TextConversion, LoneLeadByteStaysInsideTheResult) {
  // 0xB0 opens a two-byte GBK character whose second byte is absent. What it converts to is left
  // open; the checks cover only the size, the terminator and a length of at most two units.
  ByteSet wide = ToUtf16("A\xB0");
  ASSERT_GE(wide.size(), 4u);
  ASSERT_EQ(wide.size() % 2, 0u);
  EXPECT_EQ(Utf16Chars(wide)[0], L'A');
  EXPECT_EQ(wide[wide.size() - 1], 0);
  EXPECT_EQ(wide[wide.size() - 2], 0);
  EXPECT_LE(lstrlenW(Utf16Chars(wide)), 2);
  EXPECT_EQ(Utf16ToText(nullptr), "");
}

TEST(TextConversion, GuidTexts) {
  EXPECT_EQ(GuidToText(ByteSet(16, 0)), "{00000000-0000-0000-0000-000000000000}");
  ByteSet png = TextToClsid("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
  EXPECT_EQ(GuidToText(png), "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
  // The first GUID field is stored with its low byte first, so B96B3CAF begins with AF in memory.
  EXPECT_EQ(png[0], 0xAF);
  // Text that cannot be parsed gives sixteen zero bytes, the same result as the all-zero GUID, so
  // callers cannot tell the two apart.
  EXPECT_EQ(TextToClsid("not a guid"), ByteSet(16, 0));
  EXPECT_EQ(GuidToText(ByteSet{0x01}), "{00000001-0000-0000-0000-000000000000}") << "short byte set padded";
}
