// JPEG pictures decoded into device-independent bitmaps.
#pragma once

#include <windows.h>

#include <string>

namespace runtime {

// Decodes the bytes of a JPEG file into a 24-bit top-down DIB section.
// Returns nullptr, having shown nothing, when the bytes are not a complete
// JPEG picture (not a JPEG, truncated, corrupt). The caller owns the bitmap.
HBITMAP DecodeJpeg(const std::string& bytes, int& width, int& height);

}  // namespace runtime
