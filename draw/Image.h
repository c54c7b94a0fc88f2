// GDI+ image and bitmap wrappers. A picture loaded from bytes keeps them in
// the wrapper's MemoryStream for as long as the picture exists.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/ImageCodecs.h"
#include "draw/MemoryStream.h"
#include "draw/Records.h"

namespace draw {

class Graphics;

// A picture property: tag, value length in bytes, GDI+'s property type (in
// the low half), the value's bytes.
struct PropertyItem {
  std::uint32_t tag = 0;
  std::uint32_t length = 0;
  std::uint32_t type = 0;
  ByteSet value;
};

struct ImagePalette {
  std::uint32_t flags = 0;
  std::uint32_t count = 0;
  std::vector<Argb> entries;
};

// GDI+'s description of locked bitmap pixels.
struct BitmapData {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t stride = 0;
  std::int32_t pixelFormat = 0;
  void* scan0 = nullptr;
  std::uintptr_t reserved = 0;
};

// What Bitmap::ApplyEffect needs of an effect: its native handle, whether
// it wants auxiliary data back, and the auxiliary data it holds (a GDI+
// block, released with GdipFree when replaced).
struct BitmapEffect {
  void* nativeEffect = nullptr;
  bool useAuxData = false;
  void* auxData = nullptr;
  int auxDataSize = 0;
};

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

  // ---- the remaining operations ----
  // Format GUID texts are in registry form. A format variable that is
  // nullptr or empty means the picture's own format, which it then receives.
  // A parameter list whose count exceeds its parameters, or whose values are
  // shorter than their count and type need, is refused (InvalidParameter).

  bool LoadFromFile(const GbkText& fileName, std::optional<bool> icm = std::nullopt);
  // `copy` receives the clone (0 on failure); what it held is not disposed.
  bool Clone(Image& copy);
  bool SaveToFile(const GbkText& fileName, GbkText* format = nullptr,
                  const EncoderParameterList* parameters = nullptr);
  // The encoded picture; empty when encoding fails.
  ByteSet SaveToBytes(GbkText* format = nullptr, const EncoderParameterList* parameters = nullptr);
  bool SaveAdd(const EncoderParameterList& parameters);
  bool SaveAddImage(const Image& image, const EncoderParameterList& parameters);
  // The parameters the encoder of `format` accepts.
  bool GetEncoderParameterList(const GbkText& format, EncoderParameterList& list);
  // The empty text when the call fails.
  GbkText GetRawFormat();
  RectF GetBounds(int& unit);
  SizeF GetDimension();
  int GetType();
  float GetHorizontalResolution();
  float GetVerticalResolution();
  unsigned GetFlags();
  int GetPixelFormat();
  // `thumbnail` receives a new image (0 on failure); what it held is kept.
  bool GetThumbnail(unsigned width, unsigned height, Image& thumbnail);
  unsigned GetFrameCount(const GbkText& dimension);
  // `dimensions` is replaced by the frame dimension GUID texts.
  bool GetFrameDimensions(std::vector<GbkText>& dimensions);
  bool SelectActiveFrame(const GbkText& dimension, unsigned index);
  // One delay per frame in hundredths of a second; false with the array
  // unchanged when the picture has no frame delays.
  bool GetFrameDelays(std::vector<std::int32_t>& delays);
  // The value holds at most the bytes GDI+ returned.
  bool GetPropertyItem(std::uint32_t tag, PropertyItem& item);
  // The value must hold the item's length (else InvalidParameter).
  bool SetPropertyItem(PropertyItem& item);
  bool RemovePropertyItem(std::uint32_t tag);
  // Resizes `tags` to the property count and fills it; returns the count,
  // 0 when it cannot be read.
  int GetPropertyIdList(std::vector<std::uint32_t>& tags);
  // The entries hold at most the colours GDI+ returned.
  bool GetPalette(ImagePalette& palette);
  // The entries must hold the palette's count (else InvalidParameter).
  bool SetPalette(ImagePalette& palette);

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

  // ---- the remaining operations ----
  bool LoadFromFile(const GbkText& fileName, std::optional<bool> icm = std::nullopt);
  // Over the caller's pixels (kept by the caller) or, without them, pixels
  // GDI+ allocates.
  bool CreateFromScan0(int width, int height, int stride, int pixelFormat, void* pixels = nullptr);
  bool CreateFromGraphics(int width, int height, const Graphics& graphics);
  bool CreateFromGdiDib(const BITMAPINFO* info, void* bits);
  bool CreateFromHbitmap(HBITMAP bitmap, std::optional<HPALETTE> palette = std::nullopt);
  // `name`: a UTF-16 resource name or MAKEINTRESOURCEW of an identifier.
  bool CreateFromResource(HINSTANCE module, const wchar_t* name);
  // A new icon owned by the caller; 0 on failure.
  HICON ToHicon();
  // `copy` receives a new bitmap of the area (0 on failure).
  bool CloneArea(const RectF& area, int pixelFormat, Bitmap& copy);
  bool LockBits(const RectI& area, unsigned flags, int pixelFormat, BitmapData& data);
  bool UnlockBits(BitmapData& data);
  bool SetPixel(int x, int y, Argb colour);
  bool SetResolution(float dpiX, float dpiY);
  // Applies the effect to `area` (x, y, width, height; the whole bitmap when
  // omitted). Auxiliary data the effect held is released and replaced.
  bool ApplyEffect(BitmapEffect& effect, std::optional<RectI> area = std::nullopt);
  // `target` receives a new 32-bit alpha bitmap of this one turned by
  // `angle` degrees about its centre, on `background` (transparent when
  // omitted), of `size` or else the rotated bounds. What `target` held is
  // not disposed. True when the drawing succeeded.
  bool Rotate(float angle, Bitmap& target, std::optional<Argb> background = std::nullopt,
              std::optional<int> interpolationMode = std::nullopt, std::optional<SizeF> size = std::nullopt);
  // Width and height of a width x height picture turned by `angle` degrees,
  // rounded up to whole pixels, so that no row or column is cut off.
  static void RotatedBounds(float width, float height, float angle, float& outWidth, float& outHeight);

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }
  void TakeFrom(GdiplusObject& other) override;

 private:
  void* handle_ = nullptr;  // GpBitmap*
  MemoryStream stream_;     // bytes of Bitmap::LoadFromBytes
};

}  // namespace draw
