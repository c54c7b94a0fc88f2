// Pictures from hand-built BMP and PNG bytes, bitmaps, icons and the memory
// stream that keeps picture bytes alive.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "DrawTestSupport.h"
#include "draw/FlatBinder.h"
#include "draw/Graphics.h"
#include "draw/Image.h"
#include "draw/MemoryStream.h"
#include "draw/Status.h"

using namespace draw;
using drawtest::Rgb;

namespace {

using drawtest::kRed;
using drawtest::kGreen;
using drawtest::kBlue;
constexpr int kRotateNoneFlipX = 4;

// 3 x 2: red, green, blue on top; blue, blue, half-transparent red below.
drawtest::Picture Sample() {
  // The one pixel with an alpha below FF sits at (2, 1), so a test can tell from that corner alone
  // whether a format kept its alpha.
  return {{kRed, kGreen, kBlue}, {kBlue, kBlue, 0x80FF0000}};
}

int disposeCalls = 0;
void* realDispose = nullptr;
// Stands in for GdipDisposeImage: the call is counted, then passed on with its status, so pictures
// are still really freed and Dispose reports what GDI+ said.
int WINAPI CountingDispose(void* image) {
  ++disposeCalls;
  return reinterpret_cast<int(WINAPI*)(void*)>(realDispose)(image);
}

// The stream each loaded picture was read from, with the reference count it
// had right after the load (this record's own reference included).
struct LoadedFrom {
  void* image;
  // Owns one reference, taken in LoadRemembering and given back in DisposeCheckingStream. The
  // struct has no destructor, so dropping a record without that Release leaks the stream.
  IStream* stream;
  ULONG references;
};
std::vector<LoadedFrom> loads;
std::vector<bool> streamHeldAtDispose;
void* realLoadImage = nullptr;
void* realLoadBitmap = nullptr;
void* realDisposeForOrder = nullptr;

// COM has no call that reads a count, but AddRef returns the new one. With 2 references held,
// AddRef gives 3, Release goes back to 2 and the result is 3 - 1 = 2.
ULONG References(IStream* stream) {
  ULONG count = stream->AddRef();
  stream->Release();
  return count - 1;
}

// Shared body of the two load replacements, which differ only in the real function they pass. A
// failed load leaves no record, because there is no picture whose disposal could be checked.
int LoadRemembering(void* real, IStream* stream, void** image) {
  int status = reinterpret_cast<int(WINAPI*)(IStream*, void**)>(real)(stream, image);
  if (status == kStatusOk) {
    stream->AddRef();  // keeps the stream object itself readable for the check
    loads.push_back({*image, stream, References(stream)});
  }
  return status;
}
int WINAPI LoadImageRemembering(IStream* stream, void** image) { return LoadRemembering(realLoadImage, stream, image); }
int WINAPI LoadBitmapRemembering(IStream* stream, void** image) {
  return LoadRemembering(realLoadBitmap, stream, image);
}
// Notes whether the wrapper still held the picture's stream when it was disposed.
int WINAPI DisposeCheckingStream(void* image) {
  for (auto it = loads.begin(); it != loads.end(); ++it) {
    if (it->image != image) continue;
    // The record's own reference is in both numbers, so they differ only if somebody else's
    // changed. Had the wrapper let go first, a stored 3 would now read 2 and false would be noted.
    streamHeldAtDispose.push_back(References(it->stream) == it->references);
    it->stream->Release();
    loads.erase(it);
    // The erase invalidated the iterator, so the loop must not go on to ++it.
    break;
  }
  return reinterpret_cast<int(WINAPI*)(void*)>(realDisposeForOrder)(image);
}

}  // namespace

TEST(Pictures, BmpAndPngGiveTheirSizeAndPixels) {
  struct Case {
    const char* name;
    ByteSet bytes;
    Argb lastPixel;
  };
  const Case cases[] = {
      {"bmp", drawtest::MakeBmp(Sample()), kRed},  // 24-bit: the alpha is dropped
      {"png", drawtest::MakePng(Sample()), 0x80FF0000},
  };
  for (const auto& c : cases) {
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(c.bytes)) << c.name;
    EXPECT_EQ(bitmap.GetWidth(), 3u) << c.name;
    EXPECT_EQ(bitmap.GetHeight(), 2u) << c.name;
    EXPECT_EQ(bitmap.GetPixel(0, 0), kRed) << c.name;
    EXPECT_EQ(bitmap.GetPixel(1, 0), kGreen) << c.name;
    EXPECT_EQ(bitmap.GetPixel(2, 0), kBlue) << c.name;
    EXPECT_EQ(bitmap.GetPixel(0, 1), kBlue) << c.name;
    EXPECT_EQ(bitmap.GetPixel(2, 1), c.lastPixel) << c.name;

    Image image;
    ASSERT_TRUE(image.LoadFromBytes(c.bytes)) << c.name;
    EXPECT_EQ(image.GetWidth(), 3u) << c.name;
    EXPECT_EQ(image.GetHeight(), 2u) << c.name;
    EXPECT_TRUE(image.Dispose()) << c.name;
    EXPECT_EQ(image.GetNativeHandle(), nullptr) << c.name;
  }
}

TEST(Pictures, GarbageAndEmptyBytesFailCleanly) {
  ByteSet truncatedPng = drawtest::MakePng(Sample());
  // Keeps the 8-byte PNG signature and 12 bytes of the first chunk (length, type and width), so
  // the data is recognisable as PNG but ends inside its header.
  truncatedPng.resize(20);
  const std::pair<const char*, ByteSet> cases[] = {
      {"empty", {}},
      {"garbage", ByteSet(64, 0x5A)},
      {"truncated png", truncatedPng},
  };
  for (const auto& [name, bytes] : cases) {
    Image image;
    EXPECT_FALSE(image.LoadFromBytes(bytes)) << name;
    EXPECT_NE(lastGdiplusStatus, kStatusOk) << name;
    EXPECT_EQ(image.GetNativeHandle(), nullptr) << name;
    Bitmap bitmap;
    EXPECT_FALSE(bitmap.LoadFromBytes(bytes)) << name;
    EXPECT_NE(lastGdiplusStatus, kStatusOk) << name;
    EXPECT_EQ(bitmap.GetNativeHandle(), nullptr) << name;
    EXPECT_FALSE(bitmap.Dispose()) << name;
  }
}

TEST(Pictures, LoadingAgainDisposesTheOldPictureFirst) {
  // The real function is looked up before the replacement goes in, so that the pointer leads to
  // GDI+ and not back into CountingDispose.
  realDispose = FindFlatFunction("GdipDisposeImage");
  ScopedFlatFunction counting("GdipDisposeImage", reinterpret_cast<void*>(&CountingDispose));
  disposeCalls = 0;
  {
    // The inner scope destroys both wrappers while the counting replacement is still installed, so
    // their final disposals are counted too.
    Bitmap bitmap;
    Image image;
    ASSERT_TRUE(bitmap.LoadFromBytes(drawtest::MakePng(Sample())));
    ASSERT_TRUE(image.LoadFromBytes(drawtest::MakeBmp(Sample())));
    EXPECT_EQ(disposeCalls, 0);
    // The new sizes differ from the 3 x 2 sample, so a leftover old picture would show up in the
    // checks below.
    ASSERT_TRUE(bitmap.LoadFromBytes(drawtest::MakeBmp(drawtest::Solid(5, 4, kGreen))));
    ASSERT_TRUE(image.LoadFromBytes(drawtest::MakePng(drawtest::Solid(7, 1, kBlue))));
    EXPECT_EQ(disposeCalls, 2);
    EXPECT_EQ(bitmap.GetWidth(), 5u);
    EXPECT_EQ(bitmap.GetPixel(4, 3), kGreen);
    EXPECT_EQ(image.GetWidth(), 7u);
  }
  // Two pictures replaced by the second loads plus two freed by the destructors make 4.
  EXPECT_EQ(disposeCalls, 4) << "each picture disposed exactly once";
}

// Loads three pictures into one wrapper, then disposes it: each picture must
// go while the wrapper still holds the stream it was read from.
template <class Picture>
void ExpectDisposedBeforeTheirStreams(const char* name) {
  loads.clear();
  streamHeldAtDispose.clear();
  {
    Picture picture;
    ASSERT_TRUE(picture.LoadFromBytes(drawtest::MakePng(Sample()))) << name;
    ASSERT_TRUE(picture.LoadFromBytes(drawtest::MakeBmp(drawtest::Solid(2, 2, kGreen)))) << name;
    ASSERT_TRUE(picture.LoadFromBytes(drawtest::MakePng(drawtest::Solid(1, 1, kBlue)))) << name;
    // Disposes the third picture; the first two went when the next load replaced them. That gives
    // the three entries expected below, one per load.
    EXPECT_TRUE(picture.Dispose()) << name;
  }
  EXPECT_EQ(streamHeldAtDispose, (std::vector<bool>{true, true, true})) << name;
  EXPECT_TRUE(loads.empty()) << name << ": every loaded picture disposed";
}

TEST(Pictures, OldPictureIsDisposedWhileItsBytesAreStillHeld) {
  realLoadImage = FindFlatFunction("GdipLoadImageFromStream");
  realLoadBitmap = FindFlatFunction("GdipCreateBitmapFromStream");
  realDisposeForOrder = FindFlatFunction("GdipDisposeImage");
  // The replacements last until the end of the test, so both helper calls run under them,
  // destructors of the local pictures included.
  ScopedFlatFunction loadImage("GdipLoadImageFromStream", reinterpret_cast<void*>(&LoadImageRemembering));
  ScopedFlatFunction loadBitmap("GdipCreateBitmapFromStream", reinterpret_cast<void*>(&LoadBitmapRemembering));
  ScopedFlatFunction dispose("GdipDisposeImage", reinterpret_cast<void*>(&DisposeCheckingStream));
  ExpectDisposedBeforeTheirStreams<Image>("image");
  ExpectDisposedBeforeTheirStreams<Bitmap>("bitmap");
}

TEST(Pictures, RotateFlipMirrors) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromBytes(drawtest::MakePng(Sample())));
  // Each row is reversed on its own: red, green, blue becomes blue, green, red, and the
  // half-transparent pixel moves from (2, 1) to (0, 1).
  ASSERT_TRUE(bitmap.RotateFlip(kRotateNoneFlipX));
  EXPECT_EQ(bitmap.GetPixel(0, 0), kBlue);
  EXPECT_EQ(bitmap.GetPixel(1, 0), kGreen);
  EXPECT_EQ(bitmap.GetPixel(2, 0), kRed);
  EXPECT_EQ(bitmap.GetPixel(0, 1), 0x80FF0000u);
}

TEST(Pictures, GetPixelOutsideThePictureGivesZero) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromBytes(drawtest::MakeBmp(drawtest::Solid(4, 4, 0xFFFFFFFF))));
  // Valid coordinates run from 0 to 3 on both axes, so these step just past each edge, plus one
  // far away. The picture is all opaque white, which keeps a returned 0 from being mistaken for a
  // real pixel.
  const POINT outside[] = {{4, 0}, {0, 4}, {-1, 0}, {0, -1}, {100, 100}};
  for (POINT p : outside) {
    EXPECT_EQ(bitmap.GetPixel(p.x, p.y), 0u) << p.x << "," << p.y;
    EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
  }
  EXPECT_EQ(Bitmap().GetPixel(0, 0), 0u) << "empty wrapper";
}

TEST(Bitmaps, CreateDrawAndConvertToHbitmap) {
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.Create(16, 8));
  EXPECT_EQ(bitmap.GetPixel(3, 3), 0u) << "32-bit alpha bitmap starts transparent";
  {
    Graphics graphics;
    ASSERT_TRUE(graphics.CreateFromImage(bitmap));
    ASSERT_TRUE(graphics.Clear(0xFF336699));
  }
  HBITMAP gdi = bitmap.ToHbitmap();
  ASSERT_NE(gdi, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(gdi, sizeof(info), &info));
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 8);
  drawtest::DibSurface surface(16, 8);
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, gdi);
  BitBlt(surface.dc(), 0, 0, 16, 8, source, 0, 0, SRCCOPY);
  // GDI does not delete a bitmap that is selected into a DC, so the old object goes back first,
  // then the DC and the bitmap are deleted.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(gdi);
  EXPECT_EQ(surface.Count(0x336699, 0, 0, 16, 8), 16 * 8);

  Bitmap empty;
  EXPECT_EQ(empty.ToHbitmap(0xFF000000), nullptr);
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
}

TEST(Bitmaps, CreateFromIcon) {
  constexpr int kIcon = 16;
  drawtest::DibSurface colour(kIcon, kIcon);
  RECT all{0, 0, kIcon, kIcon};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(colour.dc(), &all, red);
  DeleteObject(red);
  HBITMAP colourBitmap = static_cast<HBITMAP>(GetCurrentObject(colour.dc(), OBJ_BITMAP));
  // One bit per pixel: 16 pixels take 2 bytes a row, times 16 rows is 32 bytes.
  std::vector<std::uint8_t> maskBits(kIcon * 2, 0);  // all opaque
  HBITMAP mask = CreateBitmap(kIcon, kIcon, 1, 1, maskBits.data());
  ICONINFO iconInfo{TRUE, 0, 0, mask, colourBitmap};
  HICON icon = CreateIconIndirect(&iconInfo);
  // CreateIconIndirect made its own copies of both bitmaps, so the mask can go even though the
  // icon is still needed.
  DeleteObject(mask);
  ASSERT_NE(icon, nullptr);

  Bitmap bitmap;
  EXPECT_TRUE(bitmap.CreateFromIcon(icon));
  DestroyIcon(icon);
  EXPECT_EQ(bitmap.GetWidth(), static_cast<unsigned>(kIcon));
  EXPECT_EQ(bitmap.GetHeight(), static_cast<unsigned>(kIcon));
  EXPECT_EQ(Rgb(bitmap.GetPixel(8, 8)), 0xFF0000u);
  EXPECT_EQ(bitmap.GetPixel(8, 8) >> 24, 0xFFu);

  Bitmap none;
  EXPECT_FALSE(none.CreateFromIcon(nullptr));
  EXPECT_EQ(none.GetNativeHandle(), nullptr);
}

TEST(MemoryStreams, CreateFromBytesCopiesAtMostTheByteSet) {
  const ByteSet ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* name;
    ByteSet bytes;
    // No value means the whole byte set; a value sets the block size, also beyond the end of the
    // bytes.
    std::optional<std::size_t> size;
    // Expected contents. With 10 bytes and size 12, the 10 are copied and the 2 left over read as
    // zero.
    ByteSet block;
  };
  const Case cases[] = {
      {"size omitted", ten, std::nullopt, ten},
      {"smaller size", ten, 4, {1, 2, 3, 4}},
      {"larger size", ten, 12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}},
      {"empty", {}, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    MemoryStream stream;
    EXPECT_NE(stream.CreateFromBytes(c.bytes, c.size), nullptr) << c.name;
    EXPECT_EQ(stream.GetStream() != nullptr, true) << c.name;
    EXPECT_EQ(stream.GetSize(), c.block.size()) << c.name;
    EXPECT_EQ(stream.ToBytes(), c.block) << c.name;
  }
}

TEST(MemoryStreams, StreamReadsTheBytesAndReleaseEmpties) {
  MemoryStream stream;
  IStream* first = stream.CreateFromBytes({7, 8, 9});
  ASSERT_NE(first, nullptr);
  std::uint8_t read[8] = {};
  ULONG count = 0;
  // Asking for 8 bytes of a 3-byte stream is still S_OK, so only the count tells how many arrived.
  ASSERT_EQ(first->Read(read, sizeof(read), &count), S_OK);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(read[2], 9);

  ASSERT_NE(stream.CreateFromBytes({1}), nullptr) << "replaces the first stream and block";
  EXPECT_EQ(stream.ToBytes(), ByteSet{1});
  MemoryStream moved(std::move(stream));
  EXPECT_EQ(stream.GetStream(), nullptr);
  EXPECT_EQ(moved.ToBytes(), ByteSet{1});
  moved.Release();
  EXPECT_EQ(moved.GetStream(), nullptr);
  EXPECT_EQ(moved.GetHandle(), nullptr);
  EXPECT_EQ(moved.GetSize(), 0u);
  EXPECT_TRUE(moved.ToBytes().empty());
  moved.Release();  // nothing held: nothing happens
}

TEST(MemoryStreams, AttachTakesOverAStreamAndItsBlock) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
  ASSERT_NE(block, nullptr);
  std::uint8_t* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
  bytes[0] = 4, bytes[1] = 5, bytes[2] = 6;
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // FALSE tells the stream not to free the block on its last release, so the block outlives the
  // stream and the test frees it itself.
  ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
  MemoryStream attached;
  EXPECT_TRUE(attached.Attach(stream));
  EXPECT_EQ(attached.GetStream(), stream);
  EXPECT_EQ(attached.GetHandle(), block);
  EXPECT_EQ(attached.ToBytes(), (ByteSet{4, 5, 6}));
  attached.Release();  // gives back its own reference; the block stays the caller's
  EXPECT_EQ(attached.GetHandle(), nullptr);
  EXPECT_EQ(GlobalSize(block), 3u) << "a block is freed only by the wrapper that allocated it";
  // AddRef returns the new count: 1 for the caller plus the 1 just added. A result of 3 would mean
  // Release had kept the wrapper's reference.
  EXPECT_EQ(stream->AddRef(), 2u) << "the caller's reference is still held, and only it";
  stream->Release();
  EXPECT_FALSE(attached.Attach(nullptr));
  {
    MemoryStream scoped;
    EXPECT_TRUE(scoped.Attach(stream));
  }  // destroyed while holding: again only its own reference goes
  EXPECT_EQ(stream->Release(), 0u);
  EXPECT_EQ(GlobalFree(block), nullptr);
}
