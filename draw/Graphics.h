// GDI+ graphics wrapper: the drawing surface over a device context or a picture.
#pragma once

#include <windows.h>

#include <optional>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class Brush;
class Font;
class GraphicsPath;
class Image;
class Pen;
class StringFormat;

class Graphics : public GdiplusObject {
 public:
  Graphics() = default;
  DRAW_MOVABLE(Graphics)
  ~Graphics() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  // Creators do not delete a graphics already held. Empty wrapper arguments
  // pass no object. Combine modes default to 0 (replace), units to 2 (pixel).
  bool Delete();
  // Over `dc`, or over `dc` for the device `device` when one is given.
  bool CreateFromHdc(HDC dc, std::optional<HANDLE> device = std::nullopt);
  bool CreateFromImage(const Image& image);
  bool SetCompositingQuality(int quality);
  bool SetSmoothingMode(int mode);
  bool SetTextRenderingHint(int hint);
  bool SetInterpolationMode(int mode);
  bool SetPixelOffsetMode(int mode);
  bool DrawLine(const Pen& pen, float x1, float y1, float x2, float y2);
  bool DrawRectangle(const Pen& pen, float x, float y, float width, float height);
  bool DrawPath(const Pen& pen, const GraphicsPath& path);
  // To `colour`, or to opaque white when none is given.
  bool Clear(std::optional<Argb> colour = std::nullopt);
  bool FillRectangle(const Brush& brush, float x, float y, float width, float height);
  bool FillPath(const Brush& brush, const GraphicsPath& path);
  bool DrawString(const GbkText& text, const Font& font, const Brush& brush, const RectF& layout,
                  const StringFormat& format);
  // GDI+ writes the text's bounding box into `bounds`.
  bool MeasureString(const GbkText& text, const Font& font, const RectF& layout, const StringFormat& format,
                     RectF& bounds);
  bool DrawImage(const Image& image, float x, float y);
  // The whole image stretched into the rectangle.
  bool DrawImageRect(const Image& image, float x, float y, float width, float height,
                     std::optional<int> sourceUnit = std::nullopt);
  // The source rectangle of the image at (x, y).
  bool DrawImagePointRect(const Image& image, float x, float y, float sourceX, float sourceY, float sourceWidth,
                          float sourceHeight, std::optional<int> sourceUnit = std::nullopt);
  bool SetClipPath(const GraphicsPath& path, std::optional<int> combineMode = std::nullopt);
  bool SetClipRect(float x, float y, float width, float height, std::optional<int> combineMode = std::nullopt);
  bool ResetClip();

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpGraphics*
};

}  // namespace draw
