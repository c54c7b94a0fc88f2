// GDI+ brush wrappers: the middle class Brush and its four kinds. Any brush
// is accepted where a brush is expected.
#pragma once

#include <optional>
#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class GraphicsPath;
class Image;
class Matrix;

class Brush : public GdiplusObject {
 public:
  ~Brush() override { Delete(); }
  void Destroy() override { Delete(); }

  // GdipDeleteBrush; false at once when empty.
  bool Delete();
  // `copy` receives the clone (0 on failure); what it held is not deleted.
  bool Clone(Brush& copy);
  // GDI+'s brush type (0 solid, 1 hatch, 2 texture, 3 path gradient,
  // 4 linear gradient); 0 when the call fails.
  int GetType();

 protected:
  Brush() = default;
  void OnNativeHandleChanged(void* handle) override {
    brushHandle_ = handle;
    OnDerivedHandleChanged(handle);
  }
  // Stores the copy of the brush kind below.
  virtual void OnDerivedHandleChanged(void*) {}

 private:
  void* brushHandle_ = nullptr;  // GpBrush*
};

// Creators of all brush kinds return true when Ok and do not delete a brush
// already held; setters return true when Ok.

class SolidBrush : public Brush {
 public:
  SolidBrush() = default;
  DRAW_MOVABLE(SolidBrush)

  bool Create(Argb colour);
  bool SetColor(Argb colour);
  Argb GetColor();

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpSolidFill*
};

class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush() = default;
  DRAW_MOVABLE(LinearGradientBrush)

  // From `start` (startColour) to `end` (endColour); always tiling (wrap mode 0).
  bool Create(const PointF& start, const PointF& end, Argb startColour, Argb endColour);
  // Colour stops at rising positions from 0 to 1; as many positions as
  // colours are needed, otherwise InvalidParameter and nothing is set.
  bool SetPresetBlend(const std::vector<Argb>& colours, const std::vector<float>& positions);
  bool SetLinearBlend(float focus, float scale);

  // ---- the remaining operations ----
  // Creators always make a tiling brush (wrap mode 0); gradient modes
  // default to 0 (horizontal), orders to 0 (prepend). Blend setters take
  // the count from the first array and refuse a shorter second array
  // (InvalidParameter, nothing set). Blend getters resize both arrays to
  // the count GDI+ reports and return it, 0 when it cannot be read.
  bool CreateI(const PointI& start, const PointI& end, Argb startColour, Argb endColour);
  bool CreateFromRect(const RectF& rect, Argb startColour, Argb endColour, std::optional<int> mode = std::nullopt);
  bool CreateFromRectI(const RectI& rect, Argb startColour, Argb endColour, std::optional<int> mode = std::nullopt);
  bool CreateFromRectWithAngle(const RectF& rect, Argb startColour, Argb endColour, float angle,
                               std::optional<bool> angleScalable = std::nullopt);
  bool CreateFromRectWithAngleI(const RectI& rect, Argb startColour, Argb endColour, float angle,
                                std::optional<bool> angleScalable = std::nullopt);
  bool GetColors(Argb& startColour, Argb& endColour);
  bool SetColors(Argb startColour, Argb endColour);
  RectF GetRect();
  RectI GetRectI();
  bool SetGammaCorrection(bool useGamma);
  bool GetGammaCorrection();
  bool SetBlend(const std::vector<float>& factors, const std::vector<float>& positions);
  int GetBlend(std::vector<float>& factors, std::vector<float>& positions);
  int GetPresetBlend(std::vector<Argb>& colours, std::vector<float>& positions);
  bool SetSigmaBlend(float focus, float scale);
  int GetWrapMode();
  bool SetWrapMode(int wrapMode);
  // GDI+ fills the native matrix of `matrix`.
  bool GetTransform(Matrix& matrix);
  bool SetTransform(const Matrix& matrix);
  bool ResetTransform();
  bool MultiplyTransform(const Matrix& matrix, std::optional<int> order = std::nullopt);
  bool TranslateTransform(float dx, float dy, std::optional<int> order = std::nullopt);
  bool ScaleTransform(float sx, float sy, std::optional<int> order = std::nullopt);
  bool RotateTransform(float angle, std::optional<int> order = std::nullopt);

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpLineGradient*
};

class PathGradientBrush : public Brush {
 public:
  PathGradientBrush() = default;
  DRAW_MOVABLE(PathGradientBrush)

  bool CreateFromPath(const GraphicsPath& path);
  bool SetCenterColor(Argb colour);
  // `count` (in: colours to apply, default all of `colours`; out: colours
  // applied). A count beyond the array gives InvalidParameter, nothing set.
  bool SetSurroundColors(const std::vector<Argb>& colours, int* count = nullptr);
  bool SetCenterPoint(const PointF& centre);
  bool SetFocusScales(float xScale, float yScale);

  // ---- the remaining operations ----
  // As for LinearGradientBrush: blend setters bounded by both arrays,
  // blend getters resizing them, orders defaulting to 0 (prepend).

  // Boundary points; wrap mode default 4 (clamp).
  bool CreateFromPoints(const std::vector<PointF>& points, std::optional<int> wrapMode = std::nullopt);
  bool CreateFromPointsI(const std::vector<PointI>& points, std::optional<int> wrapMode = std::nullopt);
  Argb GetCenterColor();
  int GetPointCount();
  int GetSurroundColorCount();
  // `count`: in, the colours wanted, at most the room in `colours` (which
  // is not resized); out, the colours written. More than the room is
  // InvalidParameter without a call.
  bool GetSurroundColors(std::vector<Argb>& colours, int& count);
  // GDI+ fills the native path of `path` (both the same).
  bool GetPath(GraphicsPath& path);
  bool GetPath2(GraphicsPath& path);
  PointF GetCenterPoint();
  PointI GetCenterPointI();
  bool SetCenterPoint2(const PointF& centre);
  RectF GetRect();
  RectI GetRectI();
  bool SetGammaCorrection(bool useGamma);
  bool GetGammaCorrection();
  bool SetBlend(const std::vector<float>& factors, const std::vector<float>& positions);
  int GetBlend(std::vector<float>& factors, std::vector<float>& positions);
  bool GetFocusScales(float& xScale, float& yScale);
  bool SetPresetBlend(const std::vector<Argb>& colours, const std::vector<float>& positions);
  int GetPresetBlend(std::vector<Argb>& colours, std::vector<float>& positions);
  bool SetSigmaBlend(float focus, float scale);
  bool SetLinearBlend(float focus, float scale);
  int GetWrapMode();
  bool SetWrapMode(int wrapMode);
  bool GetTransform(Matrix& matrix);
  bool SetTransform(const Matrix& matrix);
  bool ResetTransform();
  bool MultiplyTransform(const Matrix& matrix, std::optional<int> order = std::nullopt);
  bool TranslateTransform(float dx, float dy, std::optional<int> order = std::nullopt);
  bool ScaleTransform(float sx, float sy, std::optional<int> order = std::nullopt);
  bool RotateTransform(float angle, std::optional<int> order = std::nullopt);

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpPathGradient*
};

class TextureBrush : public Brush {
 public:
  TextureBrush() = default;
  DRAW_MOVABLE(TextureBrush)

  // The whole image, repeated; wrap mode default 0 (tile).
  bool Create(const Image& image, std::optional<int> wrapMode = std::nullopt);

  // ---- the remaining operations ----
  // A part of the image; wrap mode default 0 (tile).
  bool CreateFromRect(const Image& image, float x, float y, float width, float height,
                      std::optional<int> wrapMode = std::nullopt);
  bool CreateFromRectI(const Image& image, int x, int y, int width, int height,
                       std::optional<int> wrapMode = std::nullopt);
  // `attributes`: any wrapper holding native image attributes, or empty.
  bool CreateWithAttributes(const Image& image, float x, float y, float width, float height,
                            const GdiplusObject& attributes);
  bool CreateWithAttributesI(const Image& image, int x, int y, int width, int height,
                             const GdiplusObject& attributes);
  bool GetTransform(Matrix& matrix);
  bool SetTransform(const Matrix& matrix);
  bool ResetTransform();
  bool MultiplyTransform(const Matrix& matrix, std::optional<int> order = std::nullopt);
  bool TranslateTransform(float dx, float dy, std::optional<int> order = std::nullopt);
  bool ScaleTransform(float sx, float sy, std::optional<int> order = std::nullopt);
  bool RotateTransform(float angle, std::optional<int> order = std::nullopt);
  int GetWrapMode();
  bool SetWrapMode(int wrapMode);
  // `image` receives a new native image of the texture (0 on failure);
  // what it held is not disposed.
  bool GetImage(Image& image);

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpTexture*
};

}  // namespace draw
