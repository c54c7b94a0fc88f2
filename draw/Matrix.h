// GDI+ matrix wrapper; operations that take a transform accept an empty one
// for none.
#pragma once

#include "draw/GdiplusObject.h"

namespace draw {

class Matrix : public GdiplusObject {
 public:
  Matrix() = default;
  DRAW_MOVABLE(Matrix)
  ~Matrix() override { Delete(); }
  void Destroy() override { Delete(); }

  // GdipDeleteMatrix; false at once when empty.
  bool Delete();

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpMatrix*
};

}  // namespace draw
