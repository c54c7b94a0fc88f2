#include "draw/Image.h"

#include "draw/FlatCall.h"

namespace draw {
namespace {
constexpr int kDefaultPixelFormat = 0x0026200A;  // 32 bits per pixel, alpha
constexpr int kAllocatedByGdiplus = 0;           // stride: GDI+ allocates the pixels
}  // namespace

void Image::Destroy() {
  Dispose();
  stream_.Destroy();
}

bool Image::Dispose() {
  if (!imageHandle_) return false;
  bool disposed = Released(GDIP_CALL(GdipDisposeImage, imageHandle_));
  stream_.Release();
  return disposed;
}

bool Image::LoadFromBytes(const ByteSet& bytes, std::optional<bool> icm) {
  if (imageHandle_) Dispose();
  IStream* stream = stream_.CreateFromBytes(bytes);
  int status = icm.value_or(false) ? GDIP_CALL(GdipLoadImageFromStreamICM, stream, &imageHandle_)
                                   : GDIP_CALL(GdipLoadImageFromStream, stream, &imageHandle_);
  return Adopt(status, imageHandle_);
}

unsigned Image::GetWidth() const { return GDIP_GET(UINT, GdipGetImageWidth, imageHandle_); }

unsigned Image::GetHeight() const { return GDIP_GET(UINT, GdipGetImageHeight, imageHandle_); }

bool Image::RotateFlip(int rotateFlipType) { return GDIP_OK(GdipImageRotateFlip, imageHandle_, rotateFlipType); }

void Image::TakeFrom(GdiplusObject& other) {
  GdiplusObject::TakeFrom(other);
  stream_ = std::move(static_cast<Image&>(other).stream_);
}

void Bitmap::Destroy() {
  Dispose();
  stream_.Destroy();
  Image::Destroy();
}

bool Bitmap::Dispose() {
  if (!handle_) return false;
  bool disposed = Released(GDIP_CALL(GdipDisposeImage, handle_));
  stream_.Release();
  return disposed;
}

bool Bitmap::LoadFromBytes(const ByteSet& bytes, std::optional<bool> icm) {
  if (handle_) Dispose();
  IStream* stream = stream_.CreateFromBytes(bytes);
  int status = icm.value_or(false) ? GDIP_CALL(GdipCreateBitmapFromStreamICM, stream, &handle_)
                                   : GDIP_CALL(GdipCreateBitmapFromStream, stream, &handle_);
  return Adopt(status, handle_);
}

bool Bitmap::Create(int width, int height, std::optional<int> pixelFormat) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromScan0, width, height, kAllocatedByGdiplus,
                         pixelFormat.value_or(kDefaultPixelFormat), nullptr, &handle_),
               handle_);
}

bool Bitmap::CreateFromIcon(HICON icon) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromHICON, icon, &handle_), handle_);
}

HBITMAP Bitmap::ToHbitmap(std::optional<Argb> background) {
  HBITMAP result = nullptr;
  if (GDIP_CALL(GdipCreateHBITMAPFromBitmap, handle_, &result, background.value_or(0)) != kStatusOk) return nullptr;
  return result;
}

Argb Bitmap::GetPixel(int x, int y) { return GDIP_GET(Argb, GdipBitmapGetPixel, handle_, x, y); }

void Bitmap::TakeFrom(GdiplusObject& other) {
  Image::TakeFrom(other);
  stream_ = std::move(static_cast<Bitmap&>(other).stream_);
}

}  // namespace draw
