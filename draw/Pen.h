// GDI+ pen wrapper.
#pragma once

#include <optional>

#include "draw/GdiplusObject.h"
#include "draw/Records.h"

namespace draw {

class Brush;

class Pen : public GdiplusObject {
 public:
  Pen() = default;
  DRAW_MOVABLE(Pen)
  ~Pen() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok; the status is in lastGdiplusStatus.
  // Creators do not delete a pen already held. The unit defaults to 0 (world).
  bool Delete();
  bool Create(Argb colour, float width, std::optional<int> unit = std::nullopt);
  bool CreateFromBrush(const Brush& brush, float width, std::optional<int> unit = std::nullopt);
  bool SetWidth(float width);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpPen*
};

}  // namespace draw
