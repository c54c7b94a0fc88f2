/*
 * Checks runtime::DecodeJpeg with good pictures and with data that is empty, foreign or cut off.
 * Good data must give a bitmap of the right size and colours, which the test reads from the DIB
 * section's memory and then deletes. The rest must give nullptr and a size of 0 by 0.
 */
#include <gtest/gtest.h>

#include "runtime/Jpeg.h"
#include "support/TestPictures.h"

namespace {

// Reads one pixel of a 24-bit top-down DIB section as 0xRRGGBB.
unsigned PixelOf(HBITMAP bitmap, int x, int y) {
  DIBSECTION section{};
  GetObjectA(bitmap, sizeof section, &section);
  const auto* bits = static_cast<const unsigned char*>(section.dsBm.bmBits);
  const unsigned char* p = bits + static_cast<size_t>(y) * section.dsBm.bmWidthBytes + x * 3;
  // Pixels are stored blue, green, red, so the bytes 1E 1E DC become 0xDC1E1E.
  return (unsigned{p[2]} << 16) | (unsigned{p[1]} << 8) | p[0];
}

void ExpectNear(unsigned pixel, unsigned expected) {
  // Each channel is compared on its own, with a tolerance of 6, because JPEG is lossy.
  for (int shift : {16, 8, 0})
    EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 6)
        << std::hex << pixel << " vs " << expected;
}

TEST(DecodeJpeg, DecodesColourAndGreyPictures) {
  int width = 0, height = 0;
  HBITMAP red = runtime::DecodeJpeg(testsupport::kRedJpeg, width, height);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 16);
  ExpectNear(PixelOf(red, 0, 0), 0xDC1E1E);
  ExpectNear(PixelOf(red, 23, 15), 0xDC1E1E);
  DeleteObject(red);

  HBITMAP grey = runtime::DecodeJpeg(testsupport::kGreyJpeg, width, height);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 10);
  ExpectNear(PixelOf(grey, 19, 9), 0x808080);
  DeleteObject(grey);
}

TEST(DecodeJpeg, RefusesWhatIsNotACompletePicture) {
  const std::string& good = testsupport::kRedJpeg;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "this is not a picture"},
      {"PNG signature", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"only the start marker", good.substr(0, 2)},
      {"header only", good.substr(0, good.size() / 4)},
      {"truncated", good.substr(0, good.size() - 40)},
      {"scan cut short", good.substr(0, good.size() - 3)},
  };
  for (const auto& c : cases) {
    // Starting from -1 proves that the zeros expected below were written by the failing call.
    int width = -1, height = -1;
    EXPECT_EQ(runtime::DecodeJpeg(c.bytes, width, height), nullptr) << c.what;
    EXPECT_EQ(width, 0) << c.what;
    EXPECT_EQ(height, 0) << c.what;
  }
}

}  // namespace
