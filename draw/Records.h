// Plain value records, colours, texts and byte sets of the drawing object layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace draw {

using Argb = std::uint32_t;               // 0xAARRGGBB
using GbkText = std::string;              // GBK bytes, no terminator inside
using ByteSet = std::vector<std::uint8_t>;

// Layouts match GDI+'s own point, rectangle and size records, so they are
// passed to GDI+ by address.
struct PointF {
  float x = 0, y = 0;
};
struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
};
struct PointI {
  std::int32_t x = 0, y = 0;
};
struct RectI {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};
struct SizeF {
  float width = 0, height = 0;
};

static_assert(sizeof(PointF) == 8 && sizeof(RectF) == 16 && sizeof(PointI) == 8 &&
              sizeof(RectI) == 16 && sizeof(SizeF) == 8);

}  // namespace draw
