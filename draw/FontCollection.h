// GDI+ font collection wrapper; always empty, which GDI+ reads as the
// installed fonts.
#pragma once

#include "draw/GdiplusObject.h"

namespace draw {

class FontCollection : public GdiplusObject {
 public:
  FontCollection() = default;
  DRAW_MOVABLE(FontCollection)
  // The collection is never deleted.
  void Destroy() override {}

 protected:
  void OnNativeHandleChanged(void* handle) override {
    handle_ = handle;
    OnDerivedHandleChanged(handle);
  }
  virtual void OnDerivedHandleChanged(void*) {}

 private:
  void* handle_ = nullptr;  // GpFontCollection*
};

}  // namespace draw
