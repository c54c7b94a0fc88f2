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

class Brush : public GdiplusObject {
 public:
  ~Brush() override { Delete(); }
  void Destroy() override { Delete(); }

  // GdipDeleteBrush; false at once when empty.
  bool Delete();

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

 protected:
  void OnDerivedHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpTexture*
};

}  // namespace draw
