// Shared fixtures of the drawing tests: GDI+ started once for the run, a
// 32-bit DIB surface to draw on and read back, and hand-built picture files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "draw/Graphics.h"
#include "draw/Image.h"
#include "draw/Records.h"

namespace drawtest {

// Opaque colours the tests draw with.
constexpr draw::Argb kRed = 0xFFFF0000;
constexpr draw::Argb kGreen = 0xFF00FF00;
constexpr draw::Argb kBlue = 0xFF0000FF;

// A size x size 32-bit alpha bitmap with a graphics drawing on it.
struct BitmapCanvas {
  explicit BitmapCanvas(int size);
  draw::Bitmap bitmap;
  draw::Graphics graphics;
};

// A top-down 32-bit DIB selected into a memory DC.
class DibSurface {
 public:
  DibSurface(int width, int height);
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  HDC dc() const { return dc_; }
  // The pixel as 0xRRGGBB (alpha byte dropped).
  std::uint32_t Pixel(int x, int y) const;
  // Number of pixels in the rectangle whose colour equals `rgb`.
  int Count(std::uint32_t rgb, int x, int y, int width, int height) const;

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

// Pixel colours are 0xAARRGGBB, row by row from the top.
using Picture = std::vector<std::vector<std::uint32_t>>;

// A 24-bit bottom-up BMP file of the picture (alpha dropped).
draw::ByteSet MakeBmp(const Picture& picture);
// A 32-bit RGBA PNG file of the picture (stored, uncompressed deflate).
draw::ByteSet MakePng(const Picture& picture);
// A width x height picture of one colour.
Picture Solid(int width, int height, std::uint32_t argb);

// The RGB part of an Argb.
inline std::uint32_t Rgb(std::uint32_t argb) { return argb & 0x00FFFFFF; }

}  // namespace drawtest
