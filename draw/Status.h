// The status word of the drawing object layer.
#pragma once

#include <atomic>
#include <cstdint>

namespace draw {

// GDI+ status numbers the layer itself produces or tests for.
enum GdiplusStatus : std::int32_t {
  kStatusOk = 0,
  kStatusInvalidParameter = 2,
  kStatusNotImplemented = 6,  // also: the flat function is missing from gdiplus.dll
};

// Status of the last GDI+ call made by the layer (0 = Ok), process-wide.
// Atomic, so the update worker's status-strip repaint may set it too.
extern std::atomic<std::int32_t> lastGdiplusStatus;

}  // namespace draw
