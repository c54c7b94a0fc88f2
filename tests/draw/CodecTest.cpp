// Encoding pictures with GDI+'s encoders and reading them back; encoder
// lookup, GUID texts and the native parameter block.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "draw/FlatBinder.h"
#include "draw/Image.h"
#include "draw/ImageCodecs.h"
#include "draw/Status.h"
#include "draw/TextConversion.h"

using namespace draw;

namespace {

// FindEncoderClsid compares these texts exactly, as EncoderTableAndLookup shows: a lower-case copy
// or one without braces finds no encoder. Keep the braces and the upper-case digits.
const GbkText kPng = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
const GbkText kBmp = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
const GbkText kJpeg = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
const GbkText kQuality = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
constexpr int kLongType = 4;
constexpr int kSide = 32;
constexpr int kHalf = kSide / 2;

// 32 x 32: four solid quarters, each a whole JPEG block of 16 x 16, so
// JPEG keeps the colours closely.
Argb Quarter(int x, int y) {
  // The order is top left, top right, bottom left, bottom right. Pixel (20, 5) gives 0 * 2 + 1,
  // the green entry; pixel (5, 20) gives 1 * 2 + 0, the blue one.
  static const Argb colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  return colours[(y / kHalf) * 2 + x / kHalf];
}

// A failing ASSERT leaves only this helper, and the calling test runs on with a partly painted
// bitmap. The macros also need a function that returns void.
void Paint(Bitmap& bitmap) {
  ASSERT_TRUE(bitmap.Create(kSide, kSide));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) ASSERT_TRUE(bitmap.SetPixel(x, y, Quarter(x, y)));
}

// Shift 0 picks blue, 8 green and 16 red. The result is a signed int so that two channels can be
// subtracted without wrapping.
int Channel(Argb colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Copying with memcpy works at any alignment and keeps the machine's byte order. The caller must
// make sure that offset + 4 lies within the bytes.
std::uint32_t Word(const ByteSet& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

// ---- fakes for the encoder parameter list (a stub under Wine) ----
constexpr UINT kListSize = 4 + 28 + 4;
// 36 bytes are reported: the 4-byte count, one 28-byte entry and the 4-byte value behind it.
// FakeParameterList refuses a smaller buffer.
int WINAPI FakeParameterListSize(void*, const GUID*, UINT* size) {
  *size = kListSize;
  return kStatusOk;
}
// Lays out one entry from offset 4: GUID at 4, number of values at 20, type at 24, pointer to the
// values at 28. The value itself starts at 32.
int WINAPI FakeParameterList(void*, const GUID*, UINT size, BYTE* buffer) {
  if (size < kListSize) return 2;
  std::uint32_t count = 1, values = 1, type = kLongType, quality = 75;
  std::memcpy(buffer, &count, 4);
  ByteSet guid = TextToClsid(kQuality);
  std::memcpy(buffer + 4, guid.data(), 16);
  std::memcpy(buffer + 20, &values, 4);
  std::memcpy(buffer + 24, &type, 4);
  BYTE* value = buffer + 32;  // the value lies after the entry, inside the block
  // The field is four bytes wide, a pointer of a 32-bit process, and holds an absolute address
  // inside this same buffer. The values must be copied out while the buffer still lives at that
  // place.
  std::memcpy(buffer + 28, &value, 4);
  std::memcpy(value, &quality, 4);
  return kStatusOk;
}
// Status 6 is GDI+'s NotImplemented. The test expects exactly this number in lastGdiplusStatus, so
// it has to differ from the statuses the wrapper sets by itself.
int WINAPI FailingSize(void*, const GUID*, UINT* size) {
  *size = 0;
  return 6;
}

// ---- fakes for properties and palettes that report more than they give ----
int WINAPI FakePropertySize(void*, PROPID, UINT* size) {
  *size = 16 + 8;
  return kStatusOk;
}
// Fills a 16-byte header, with the tag at 0, the length at 4, the type at 8 and the value pointer
// at 12, then puts the value right behind it.
int WINAPI FakeProperty(void*, PROPID tag, UINT size, BYTE* buffer) {
  std::uint32_t length = 400;  // claims more than the buffer holds
  std::uint16_t type = 4;
  std::memcpy(buffer, &tag, 4);
  std::memcpy(buffer + 4, &length, 4);
  std::memcpy(buffer + 8, &type, 2);
  BYTE* value = buffer + 16;
  std::memcpy(buffer + 12, &value, 4);
  std::uint32_t delays[2] = {10, 20};
  // Relies on size being the 24 that FakePropertySize reported: 24 - 16 = 8 bytes, just the two
  // delays. A larger size would read past the array, and one below 16 would wrap.
  std::memcpy(value, delays, size - 16);
  return kStatusOk;
}
int WINAPI FakePaletteSize(void*, INT* size) {
  *size = 8 + 8;
  return kStatusOk;
}
// Ignores the size argument and writes 16 bytes, which is what FakePaletteSize reports: flags,
// count and two colours.
int WINAPI FakePalette(void*, BYTE* buffer, INT) {
  std::uint32_t words[4] = {1, 100, 0xFF112233, 0xFF445566};  // count 100, two entries
  std::memcpy(buffer, words, sizeof(words));
  return kStatusOk;
}
const BYTE* seenPalette = nullptr;
std::vector<std::uint32_t> seenPaletteWords;
// Trusts the count in the second word to find the block's length; a count of 2 copies 2 + 2 words.
// The words are copied during the call, while the address is kept only to tell whether a call came
// at all.
int WINAPI FakeSetPalette(void*, const BYTE* palette) {
  std::uint32_t head[2];
  std::memcpy(head, palette, 8);
  seenPaletteWords.assign(2 + head[1], 0);
  std::memcpy(seenPaletteWords.data(), palette, 4 * (2 + head[1]));
  seenPalette = palette;
  return kStatusOk;
}
ByteSet savedClsid;
EncoderParameterList savedBlock;
bool savedWithBlock = false;
// Records what the wrapper hands over and plays the encoder by writing two bytes, which
// SaveToBytes then has to return.
int WINAPI FakeSaveToStream(void*, IStream* stream, const GUID* clsid, const BYTE* block) {
  savedClsid.assign(reinterpret_cast<const std::uint8_t*>(clsid), reinterpret_cast<const std::uint8_t*>(clsid) + 16);
  // Set on every call, so a later save without a list turns it back to false even though
  // savedBlock keeps its earlier contents.
  savedWithBlock = block != nullptr;
  if (block) {
    std::uint32_t count = 0;
    std::memcpy(&count, block, 4);
    // Only the count and the entries are copied from the block; the values are reached through the
    // pointers in the entries. They must be read here, during the call, while the caller's list
    // still exists.
    savedBlock = ReadEncoderParameterBlock(ByteSet(block, block + 4 + 28 * count));
  }
  ULONG written = 0;
  stream->Write("ok", 2, &written);
  return kStatusOk;
}
// Shows whether a refused item was stopped before the native call, which the returned false alone
// could not tell.
int setPropertyCalls = 0;
int WINAPI FakeSetProperty(void*, const void*) {
  ++setPropertyCalls;
  return kStatusOk;
}

}  // namespace

// Saves the same painted picture in each format, checks the leading bytes, then loads it back and
// compares every pixel. Alpha is left out, since only shifts 0, 8 and 16 are compared.
TEST(Codecs, RoundTripsThroughBytes) {
  const struct {
    const char* name;
    const GbkText& format;
    ByteSet magic;
    int tolerance;
  } cases[] = {
      {"PNG", kPng, {0x89, 'P', 'N', 'G'}, 0},
      {"BMP", kBmp, {'B', 'M'}, 0},
      {"JPEG", kJpeg, {0xFF, 0xD8}, 24},
  };
  Bitmap source;
  Paint(source);
  for (const auto& c : cases) {
    // SaveToBytes takes a pointer it may write through, so it gets a copy and the shared constant
    // stays out of reach.
    GbkText format = c.format;
    ByteSet bytes = source.SaveToBytes(&format);
    // Must stop the test on failure, because the next line slices off as many bytes as the magic
    // has.
    ASSERT_GT(bytes.size(), c.magic.size()) << c.name;
    EXPECT_EQ(ByteSet(bytes.begin(), bytes.begin() + c.magic.size()), c.magic) << c.name;
    EXPECT_EQ(format, c.format) << c.name << ": a given format is kept";
    Bitmap back;
    ASSERT_TRUE(back.LoadFromBytes(bytes)) << c.name;
    EXPECT_EQ(back.GetRawFormat(), c.format) << c.name;
    ASSERT_EQ(back.GetWidth(), static_cast<unsigned>(kSide)) << c.name;
    ASSERT_EQ(back.GetHeight(), static_cast<unsigned>(kSide)) << c.name;
    // Holds the largest channel difference over the whole picture. PNG and BMP must reach exactly
    // 0, while JPEG may be off by up to 24 in a channel.
    int worst = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(Channel(back.GetPixel(x, y), shift) - Channel(Quarter(x, y), shift)));
    EXPECT_LE(worst, c.tolerance) << c.name;
  }
}

TEST(Codecs, OmittedFormatIsThePicturesOwn) {
  Bitmap source;
  Paint(source);
  GbkText bmp = kBmp;
  Image loaded;
  ASSERT_TRUE(loaded.LoadFromBytes(source.SaveToBytes(&bmp)));
  // An empty variable asks for the picture's own format and receives it; the earlier test covers a
  // filled one, which is left as given.
  GbkText format;
  ByteSet again = loaded.SaveToBytes(&format);
  EXPECT_EQ(format, kBmp) << "the empty variable receives the raw format";
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[0], 'B');
  EXPECT_FALSE(loaded.SaveToBytes().empty()) << "no variable at all";
}

// Three causes end in the same empty result: a format without an encoder, an image without a
// native object, and a parameter list that contradicts itself.
TEST(Codecs, FailedEncodingGivesNoBytes) {
  Bitmap source;
  Paint(source);
  GbkText unknown = "{00000000-0000-0000-0000-000000000001}";
  EXPECT_TRUE(source.SaveToBytes(&unknown).empty());
  EXPECT_NE(lastGdiplusStatus, kStatusOk);
  Image empty;
  GbkText png = kPng;
  EXPECT_TRUE(empty.SaveToBytes(&png).empty());
  EncoderParameterList inconsistent;
  // Two parameters are claimed and none is present. The list is refused with InvalidParameter
  // although the picture and the format are good.
  inconsistent.count = 2;
  EXPECT_TRUE(source.SaveToBytes(&png, &inconsistent).empty());
  EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
}

TEST(Codecs, EncoderAndParameterBlockReachGdiplus) {
  ScopedFlatFunction save("GdipSaveImageToStream", reinterpret_cast<void*>(&FakeSaveToStream));
  Bitmap source;
  // A made-up handle, good only for functions that are replaced. Encoder lookup is not replaced
  // here and still asks the real GDI+.
  source.SetNativeHandle(reinterpret_cast<void*>(0x20));
  EncoderParameterList list;
  list.count = 1;
  // One value of type long: 30 as four bytes, lowest first.
  list.parameters.push_back(EncoderParameter{kQuality, 1, kLongType, ByteSet{30, 0, 0, 0}});
  GbkText jpeg = kJpeg;
  ByteSet bytes = source.SaveToBytes(&jpeg, &list);
  EXPECT_EQ(bytes, (ByteSet{'o', 'k'})) << "what the encoder wrote into the stream";
  // FindEncoderClsid returns text, while GDI+ receives the sixteen raw bytes, so the text is
  // converted before comparing.
  EXPECT_EQ(savedClsid, TextToClsid(FindEncoderClsid(kJpeg)));
  EXPECT_EQ(savedBlock.count, 1);
  ASSERT_EQ(savedBlock.parameters.size(), 1u);
  EXPECT_EQ(savedBlock.parameters[0].guid, kQuality);
  EXPECT_EQ(savedBlock.parameters[0].values, (ByteSet{30, 0, 0, 0}));
  source.SaveToBytes(&jpeg);
  EXPECT_FALSE(savedWithBlock) << "no list: a null block";
  // Without this the bitmap's destructor would hand the made-up handle to the real
  // GdipDisposeImage.
  source.SetNativeHandle(nullptr);
}

TEST(Codecs, SaveToFileAndLoadFromFile) {
  char directory[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, directory);
  // GetTempPathA returns the directory with its trailing backslash, so the name can be appended
  // directly.
  GbkText path = std::string(directory) + "quenlark_draw_codec.png";
  Bitmap source;
  Paint(source);
  GbkText png = kPng;
  ASSERT_TRUE(source.SaveToFile(path, &png));
  Image image;
  ASSERT_TRUE(image.LoadFromFile(path));
  EXPECT_EQ(image.GetWidth(), static_cast<unsigned>(kSide));
  // GDI+ can keep a file open as long as an image loaded from it lives. Both pictures are
  // therefore disposed before DeleteFileA; if the file stayed behind, the final check would load
  // it successfully.
  image.Dispose();
  Bitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromFile(path));
  EXPECT_EQ(bitmap.GetPixel(kSide - 1, kSide - 1), 0xFFFFFFFF);
  bitmap.Dispose();
  DeleteFileA(path.c_str());
  Image missing;
  EXPECT_FALSE(missing.LoadFromFile(path));
}

TEST(Codecs, EncoderTableAndLookup) {
  std::vector<ImageCodecRecord> records;
  int count = GetImageEncoders(records);
  ASSERT_GT(count, 0);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(count));
  bool pngSeen = false;
  for (const ImageCodecRecord& r : records) {
    // 32 hex digits, four hyphens and two braces make 38 characters.
    EXPECT_EQ(r.clsid.size(), 38u);
    // The patterns of all signatures lie one after another in a single byte set: two signatures of
    // 8 bytes would give 16.
    EXPECT_EQ(r.signaturePatterns.size(), static_cast<std::size_t>(r.signatureCount) * r.signatureSize);
    if (r.formatId == kPng) {
      pngSeen = true;
      EXPECT_EQ(r.mimeType, "image/png");
    }
  }
  EXPECT_TRUE(pngSeen);

  const struct {
    GbkText format;
    bool found;
  } cases[] = {{kPng, true},
               {kJpeg, true},
               {"{b96b3caf-0728-11d3-9d7b-0000f81ef32e}", false},
               {"B96B3CAF-0728-11D3-9D7B-0000F81EF32E", false},
               {"", false}};
  for (const auto& c : cases) {
    GbkText clsid = FindEncoderClsid(c.format);
    EXPECT_EQ(!clsid.empty(), c.found) << c.format;
    if (c.found) {
      // TextToClsid answers sixteen zero bytes for text it cannot read, so a different result
      // shows that the lookup returned a well-formed GUID.
      EXPECT_NE(TextToClsid(clsid), ByteSet(16, 0)) << c.format;
    }
  }
}

// The first three groups are stored lowest byte first and the last eight bytes in reading order.
// The third case makes this visible: bytes 01 02 03 04 become 04030201, but 09 0A stays 090A.
TEST(Codecs, GuidTextsBothWays) {
  const struct {
    ByteSet bytes;
    GbkText text;
  } cases[] = {
      {ByteSet(16, 0), "{00000000-0000-0000-0000-000000000000}"},
      {{0xAF, 0x3C, 0x6B, 0xB9, 0x28, 0x07, 0xD3, 0x11, 0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}, kPng},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0xFF},
       "{04030201-0605-0807-090A-0B0C0D0E0FFF}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuidToText(c.bytes), c.text);
    EXPECT_EQ(TextToClsid(c.text), c.bytes) << c.text;
  }
  for (const GbkText& bad : {GbkText(""), GbkText("{zz}"), GbkText("B96B3CAF-0728-11D3-9D7B-0000F81EF32E")})
    EXPECT_EQ(TextToClsid(bad), ByteSet(16, 0)) << bad;
}

TEST(EncoderParameters, BlockLayoutAndRefusals) {
  EncoderParameterList list;
  list.count = 2;
  list.parameters.push_back(EncoderParameter{kQuality, 1, kLongType, ByteSet{50, 0, 0, 0}});
  // Type 3 takes two bytes a value, so two values need exactly these four bytes.
  list.parameters.push_back(EncoderParameter{kPng, 2, 3, ByteSet{1, 0, 2, 0}});
  auto block = BuildEncoderParameterBlock(list);
  ASSERT_TRUE(block.has_value());
  // 4 + 2 * 28 = 60 bytes. The entries start at 4 and 32, so the second one's number of values is
  // at 48 and its type at 52.
  ASSERT_EQ(block->size(), 4u + 2 * 28);
  EXPECT_EQ(Word(*block, 0), 2u);
  EXPECT_EQ(ByteSet(block->begin() + 4, block->begin() + 20), TextToClsid(kQuality));
  EXPECT_EQ(Word(*block, 20), 1u);
  EXPECT_EQ(Word(*block, 24), 4u);
  // The block holds the address of the list's own bytes, not a copy. The list must outlive the
  // block and must not change its values in the meantime.
  EXPECT_EQ(Word(*block, 28), reinterpret_cast<std::uintptr_t>(list.parameters[0].values.data()));
  EXPECT_EQ(Word(*block, 32 + 16), 2u);
  EXPECT_EQ(Word(*block, 32 + 20), 3u);

  EncoderParameterList back = ReadEncoderParameterBlock(*block);
  ASSERT_EQ(back.count, 2);
  EXPECT_EQ(back.parameters[1].guid, kPng);
  EXPECT_EQ(back.parameters[1].values, (ByteSet{1, 0, 2, 0}));

  const struct {
    const char* name;
    int count;
    int values;
    int type;
    std::size_t bytes;
  } refused[] = {
      {"count beyond the parameters", 2, 1, kLongType, 4},
      {"values shorter than count x size", 1, 2, kLongType, 4},
      {"negative count", -1, 1, kLongType, 4},
      {"negative value count", 1, -1, kLongType, 4},
  };
  // Each row spoils one field of an otherwise valid list of one parameter with one long. In the
  // second row, 2 values of 4 bytes need 8 bytes and only 4 are there.
  for (const auto& r : refused) {
    EncoderParameterList bad;
    bad.count = r.count;
    bad.parameters.push_back(EncoderParameter{kQuality, r.values, r.type, ByteSet(r.bytes, 0)});
    EXPECT_FALSE(BuildEncoderParameterBlock(bad).has_value()) << r.name;
  }
  // Pairs of a type and its bytes per value; the types outside the table, 0 and 9, give size 0.
  const struct {
    int type, size;
  } sizes[] = {{1, 1}, {2, 1}, {3, 2}, {4, 4}, {5, 8}, {6, 8}, {7, 1}, {8, 16}, {0, 0}, {9, 0}};
  for (const auto& s : sizes) EXPECT_EQ(EncoderValueSize(s.type), s.size) << s.type;
}

TEST(EncoderParameters, ParameterListIsReadFromTheBlockGdiplusFills) {
  Bitmap source;
  Paint(source);
  {
    ScopedFlatFunction size("GdipGetEncoderParameterListSize", reinterpret_cast<void*>(&FakeParameterListSize));
    ScopedFlatFunction fill("GdipGetEncoderParameterList", reinterpret_cast<void*>(&FakeParameterList));
    EncoderParameterList list;
    ASSERT_TRUE(source.GetEncoderParameterList(kJpeg, list));
    ASSERT_EQ(list.count, 1);
    ASSERT_EQ(list.parameters.size(), 1u);
    EXPECT_EQ(list.parameters[0].guid, kQuality);
    EXPECT_EQ(list.parameters[0].numberOfValues, 1);
    EXPECT_EQ(list.parameters[0].type, kLongType);
    EXPECT_EQ(list.parameters[0].values, (ByteSet{75, 0, 0, 0}));
  }
  ScopedFlatFunction size("GdipGetEncoderParameterListSize", reinterpret_cast<void*>(&FailingSize));
  EncoderParameterList untouched;
  // A marker value: a failed size query must leave the caller's list as it was.
  untouched.count = 9;
  EXPECT_FALSE(source.GetEncoderParameterList(kJpeg, untouched));
  EXPECT_EQ(untouched.count, 9);
  EXPECT_EQ(lastGdiplusStatus, 6);
}

TEST(Properties, CopiesStayInsideWhatGdiplusReturned) {
  auto image = Bitmap();
  // Stands in for a loaded picture. It must be cleared at the end of the test, before the
  // destructor could dispose of it.
  image.SetNativeHandle(reinterpret_cast<void*>(0x10));
  {
    ScopedFlatFunction size("GdipGetPropertyItemSize", reinterpret_cast<void*>(&FakePropertySize));
    ScopedFlatFunction item("GdipGetPropertyItem", reinterpret_cast<void*>(&FakeProperty));
    PropertyItem property;
    ASSERT_TRUE(image.GetPropertyItem(0x5100, property));
    EXPECT_EQ(property.tag, 0x5100u);
    EXPECT_EQ(property.length, 400u);
    EXPECT_EQ(property.type, 4u);
    EXPECT_EQ(property.value.size(), 8u) << "not the 400 bytes claimed";
    // The 7 must vanish, which shows that the delays replace the vector's contents and are not
    // appended.
    std::vector<std::int32_t> delays{7};
    ASSERT_TRUE(image.GetFrameDelays(delays));
    EXPECT_EQ(delays, (std::vector<std::int32_t>{10, 20}));
  }
  {
    ScopedFlatFunction size("GdipGetImagePaletteSize", reinterpret_cast<void*>(&FakePaletteSize));
    ScopedFlatFunction palette("GdipGetImagePalette", reinterpret_cast<void*>(&FakePalette));
    ImagePalette read;
    ASSERT_TRUE(image.GetPalette(read));
    EXPECT_EQ(read.flags, 1u);
    // The 16-byte block less its 8-byte head leaves room for two colours of 4 bytes. Unlike the
    // property's length above, the claimed count of 100 is corrected in the result.
    EXPECT_EQ(read.count, 2u) << "bounded by the block's size";
    EXPECT_EQ(read.entries, (std::vector<Argb>{0xFF112233, 0xFF445566}));
  }
  {
    ScopedFlatFunction set("GdipSetImagePalette", reinterpret_cast<void*>(&FakeSetPalette));
    ImagePalette palette{2, 3, {1, 2}};
    seenPalette = nullptr;
    EXPECT_FALSE(image.SetPalette(palette)) << "count beyond the entries";
    // Still null: the wrapper refused the palette before any native call.
    EXPECT_EQ(seenPalette, nullptr);
    EXPECT_EQ(lastGdiplusStatus, kStatusInvalidParameter);
    palette.count = 2;
    EXPECT_TRUE(image.SetPalette(palette));
    EXPECT_EQ(seenPaletteWords, (std::vector<std::uint32_t>{2, 2, 1, 2}));
  }
  {
    ScopedFlatFunction set("GdipSetPropertyItem", reinterpret_cast<void*>(&FakeSetProperty));
    PropertyItem item{0x0320, 10, 2, ByteSet{'a', 'b'}};
    setPropertyCalls = 0;
    EXPECT_FALSE(image.SetPropertyItem(item)) << "length beyond the value";
    item.length = 2;
    EXPECT_TRUE(image.SetPropertyItem(item));
    // Two calls to the wrapper but one to GDI+: the item claiming 10 bytes with 2 present never
    // got there.
    EXPECT_EQ(setPropertyCalls, 1);
  }
  image.SetNativeHandle(nullptr);
}

TEST(Properties, PictureWithoutFrameDelays) {
  Bitmap source;
  Paint(source);
  GbkText png = kPng;
  Image image;
  ASSERT_TRUE(image.LoadFromBytes(source.SaveToBytes(&png)));
  // These numbers must survive, since a picture without delays gives false and leaves the vector
  // alone.
  std::vector<std::int32_t> delays{1, 2, 3};
  EXPECT_FALSE(image.GetFrameDelays(delays));
  EXPECT_EQ(delays, (std::vector<std::int32_t>{1, 2, 3}));
  std::vector<std::uint32_t> tags{99};
  int count = image.GetPropertyIdList(tags);
  // The 99 must be gone even if the picture has no properties: the vector is sized to the returned
  // count.
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(count));
  std::vector<GbkText> dimensions;
  ASSERT_TRUE(image.GetFrameDimensions(dimensions));
  ASSERT_EQ(dimensions.size(), 1u);
  EXPECT_EQ(image.GetFrameCount(dimensions[0]), 1u);
  // Frames are numbered from 0, so with one frame this is the only valid index.
  EXPECT_TRUE(image.SelectActiveFrame(dimensions[0], 0));
}
