// GDI+ font collection wrapper; always empty, which GDI+ reads as the
// installed fonts.
#pragma once

#include <vector>

#include "draw/GdiplusObject.h"
#include "draw/FontFamily.h"

namespace draw {

class FontCollection : public GdiplusObject {
 public:
  FontCollection() = default;
  DRAW_MOVABLE(FontCollection)
  // The collection is never deleted.
  void Destroy() override {}

  // Number of families; 0 on failure.
  int GetFamilyCount();
  // Replaces `families` by `wanted` wrappers holding the collection's first
  // families (0 past the number found) and returns the number found. The
  // families belong to the collection. Fewer than 1 wanted: status 2
  // (invalid parameter), 0, the array untouched.
  int GetFamilies(int wanted, std::vector<FontFamily>& families);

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
