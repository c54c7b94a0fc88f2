// GDI+ image and bitmap wrappers. A picture loaded from bytes keeps them in
// the wrapper's MemoryStream for as long as the picture exists.
#pragma once

#include <windows.h>

#include <optional>

#include "draw/GdiplusObject.h"
#include "draw/MemoryStream.h"
#include "draw/Records.h"

namespace draw {

class Image : public GdiplusObject {
 public:
  Image() = default;
  DRAW_MOVABLE(Image)
  ~Image() override { Image::Dispose(); }
  // Disposes the picture, then releases the stream.
  void Destroy() override;

  // GdipDisposeImage, then the stream is released; false at once when empty.
  bool Dispose();
  // Decodes an encoded picture (PNG, JPEG, BMP...). A picture held before is
  // disposed first, as its stream is replaced. True when Ok.
  bool LoadFromBytes(const ByteSet& bytes, std::optional<bool> icm = std::nullopt);
  // Size in pixels; 0 when the call fails.
  unsigned GetWidth() const;
  unsigned GetHeight() const;
  bool RotateFlip(int rotateFlipType);

 protected:
  void OnNativeHandleChanged(void* handle) override {
    imageHandle_ = handle;
    OnDerivedHandleChanged(handle);
  }
  // Stores the copy of the class below.
  virtual void OnDerivedHandleChanged(void*) {}
  void TakeFrom(GdiplusObject& other) override;

 private:
  void* imageHandle_ = nullptr;  // GpImage*
  MemoryStream stream_;          // bytes of Image::LoadFromBytes
};

class Bitmap : public Image {
 public:
  Bitmap() = default;
  DRAW_MOVABLE(Bitmap)
  ~Bitmap() override { Bitmap::Dispose(); }
  // Disposes the bitmap, then releases both streams.
  void Destroy() override;

  // As Image::Dispose, releasing the bitmap's own stream.
  bool Dispose();
  // As Image::LoadFromBytes, into a bitmap (GdipCreateBitmapFromStream).
  bool LoadFromBytes(const ByteSet& bytes, std::optional<bool> icm = std::nullopt);
  // A new width x height bitmap whose pixels GDI+ allocates; pixel format
  // default 0x0026200A (32 bits per pixel with alpha).
  bool Create(int width, int height, std::optional<int> pixelFormat = std::nullopt);
  bool CreateFromIcon(HICON icon);
  // A new GDI bitmap (owned by the caller) with `background` (default 0)
  // behind transparent pixels; 0 on failure.
  HBITMAP ToHbitmap(std::optional<Argb> background = std::nullopt);
  // The colour at (x, y); 0 when outside the picture or on failure.
  Argb GetPixel(int x, int y);

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }
  void TakeFrom(GdiplusObject& other) override;

 private:
  void* handle_ = nullptr;  // GpBitmap*
  MemoryStream stream_;     // bytes of Bitmap::LoadFromBytes
};

}  // namespace draw
