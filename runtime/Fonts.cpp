/*
 * Creates the GDI fonts for controls; DefaultFont builds one shared font through
 * CreateTrueTypeFont and keeps it.
 */
#include "runtime/Fonts.h"

#include <cstring>

namespace runtime {

namespace {
constexpr const char* kDefaultFace = "宋体";
constexpr int kDefaultPoints = 9;
constexpr int kPointsPerInch = 72;
}  // namespace

HFONT CreateTrueTypeFont(const std::string& face, int heightPixels, bool bold) {
  LOGFONTA font{};
  // A negative height asks for the character height; a positive one would mean the cell height,
  // including internal leading.
  font.lfHeight = -heightPixels;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // The structure was zeroed, so a face name cut to 31 bytes stays terminated.
  std::strncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

// The handle is shared by all callers, so none of them may delete it.
HFONT DefaultFont() {
  static HFONT font = [] {
    HDC screen = GetDC(nullptr);
    // Points to pixels at the screen's resolution: 9 pt at 96 dpi gives 9 * 96 / 72 = 12.
    int pixels = MulDiv(kDefaultPoints, GetDeviceCaps(screen, LOGPIXELSY), kPointsPerInch);
    ReleaseDC(nullptr, screen);
    return CreateTrueTypeFont(kDefaultFace, pixels, false);
  }();
  return font;
}

}  // namespace runtime
