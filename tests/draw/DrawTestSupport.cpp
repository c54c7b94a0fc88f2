/*
 * Starts GDI+ before the first test and shuts it down after the last, and gives the tests surfaces
 * and picture files to work with. A canvas pairs a bitmap with a graphics on it, while the DIB
 * surface lets a test draw through a DC and read the pixels straight from memory. The picture
 * builders turn rows of ARGB values into complete BMP or PNG files byte by byte, without using
 * GDI+'s encoders, so loading can be tested apart from saving. They expect at least one row, and
 * rows of equal length.
 */
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include "draw/FlatBinder.h"

namespace drawtest {
namespace {

// Passed by address to GdiplusStartup, so the order and widths of the fields are fixed by that
// function.
struct StartupInput {
  UINT32 version = 1;
  void* debugEventCallback = nullptr;
  BOOL suppressBackgroundThread = FALSE;
  BOOL suppressExternalCodecs = FALSE;
};
using StartupFn = int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);
using ShutdownFn = void(WINAPI*)(ULONG_PTR);

// GDI+ lives for the whole test run, as it does for the program.
class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    auto startup = reinterpret_cast<StartupFn>(draw::FindFlatFunction("GdiplusStartup"));
    ASSERT_NE(startup, nullptr);
    StartupInput input;
    ASSERT_EQ(startup(&token_, &input, nullptr), 0);
  }
  // Shuts down only what was started: the token is still 0 if SetUp failed before or during
  // startup.
  void TearDown() override {
    auto shutdown = reinterpret_cast<ShutdownFn>(draw::FindFlatFunction("GdiplusShutdown"));
    if (shutdown && token_) shutdown(token_);
  }

 private:
  ULONG_PTR token_ = 0;
};

// Runs during static initialisation, which registers the environment before the tests are run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const gdiplus = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

void Put16(draw::ByteSet& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(draw::ByteSet& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Put32Big(draw::ByteSet& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xFF);
}

// Bitwise CRC-32 as PNG uses it, lowest bit first. The expression 0u - (crc & 1) is all ones when
// the lowest bit is set and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND thus
// has length 0 but still a checksum over its four letters.
void PutChunk(draw::ByteSet& out, const char* type, const draw::ByteSet& data) {
  Put32Big(out, static_cast<std::uint32_t>(data.size()));
  draw::ByteSet body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32Big(out, Crc32(body.data(), body.size()));
}

}  // namespace

BitmapCanvas::BitmapCanvas(int size) {
  EXPECT_TRUE(bitmap.Create(size, size));
  EXPECT_TRUE(graphics.CreateFromImage(bitmap));
}

DibSurface::DibSurface(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run from the top, which lets Pixel index them as y * width +
  // x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
  std::memset(bits_, 0, static_cast<std::size_t>(width) * height * 4);
}

DibSurface::~DibSurface() {
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

std::uint32_t DibSurface::Pixel(int x, int y) const {
  // GDI may batch drawing calls; without the flush the memory could still show the pixels from
  // before them.
  GdiFlush();
  return bits_[y * width_ + x] & 0x00FFFFFF;
}

int DibSurface::Count(std::uint32_t rgb, int x, int y, int width, int height) const {
  int count = 0;
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) count += Pixel(column, row) == rgb;
  return count;
}

Picture Solid(int width, int height, std::uint32_t argb) {
  return Picture(static_cast<std::size_t>(height), std::vector<std::uint32_t>(static_cast<std::size_t>(width), argb));
}

draw::ByteSet MakeBmp(const Picture& picture) {
  const std::uint32_t height = static_cast<std::uint32_t>(picture.size());
  const std::uint32_t width = static_cast<std::uint32_t>(picture[0].size());
  // BMP rows are padded to a multiple of four bytes: a width of 3 gives 9, rounded up to 12.
  const std::uint32_t stride = (width * 3 + 3) & ~3u;
  const std::uint32_t pixelOffset = 14 + 40;
  draw::ByteSet out{'B', 'M'};
  Put32(out, pixelOffset + stride * height);
  Put32(out, 0);
  Put32(out, pixelOffset);
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, BI_RGB);
  Put32(out, stride * height);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // The test comes before the decrement, so the unsigned counter visits height - 1 down to 0
  // without wrapping.
  for (std::uint32_t row = height; row-- > 0;) {
    for (std::uint32_t argb : picture[row]) {
      out.push_back(argb & 0xFF);
      out.push_back((argb >> 8) & 0xFF);
      out.push_back((argb >> 16) & 0xFF);
    }
    for (std::uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

draw::ByteSet MakePng(const Picture& picture) {
  const std::uint32_t height = static_cast<std::uint32_t>(picture.size());
  const std::uint32_t width = static_cast<std::uint32_t>(picture[0].size());
  draw::ByteSet raw;
  for (const auto& row : picture) {
    raw.push_back(0);  // no filter
    for (std::uint32_t argb : row) {
      raw.push_back((argb >> 16) & 0xFF);
      raw.push_back((argb >> 8) & 0xFF);
      raw.push_back(argb & 0xFF);
      raw.push_back(argb >> 24);
    }
  }
  // zlib stream of stored deflate blocks, then the Adler-32 of the raw data.
  draw::ByteSet zlib{0x78, 0x01};
  constexpr std::size_t kMaxStored = 65535;
  // A stored block holds at most 65535 bytes, and only the last carries flag 1. With 70000 bytes
  // the first block takes 65535 and the second the remaining 4465.
  for (std::size_t at = 0; at < raw.size() || at == 0; at += kMaxStored) {
    std::size_t size = std::min(kMaxStored, raw.size() - at);
    zlib.push_back(at + size >= raw.size() ? 1 : 0);
    Put16(zlib, static_cast<std::uint32_t>(size));
    Put16(zlib, static_cast<std::uint32_t>(~size & 0xFFFF));
    zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + size);
    if (raw.empty()) break;
  }
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32Big(zlib, (b << 16) | a);

  draw::ByteSet out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  draw::ByteSet header;
  Put32Big(header, width);
  Put32Big(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", zlib);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace drawtest
