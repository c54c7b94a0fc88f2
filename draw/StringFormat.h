// GDI+ string format wrapper: alignment, line alignment and trimming of text.
#pragma once

#include <optional>

#include "draw/GdiplusObject.h"

namespace draw {

class StringFormat : public GdiplusObject {
 public:
  StringFormat() = default;
  DRAW_MOVABLE(StringFormat)
  ~StringFormat() override { Delete(); }
  void Destroy() override { Delete(); }

  // Each returns true when GDI+ answers Ok. Flags and language default to 0.
  bool Delete();
  bool Create(std::optional<int> flags = std::nullopt, std::optional<int> language = std::nullopt);
  bool SetAlignment(int alignment);
  bool SetLineAlignment(int alignment);
  bool SetTrimming(int trimming);

 protected:
  void OnNativeHandleChanged(void* handle) override { handle_ = handle; }

 private:
  void* handle_ = nullptr;  // GpStringFormat*
};

}  // namespace draw
