/*
 * Loads, creates, converts, saves and inspects GDI+ images, and rotates bitmaps onto a new canvas.
 * Image works through imageHandle_ and Bitmap through handle_, while Bitmap also calls Image's
 * queries on itself, as Rotate does for its size. A picture loaded from bytes stays tied to the
 * stream it was read from, so disposal lets go of the image before the stream and TakeFrom moves
 * both. Variable-sized records such as properties, palettes and encoder parameters are read by
 * asking for the size, filling a buffer and copying out no more than it holds. Saving turns a
 * format into an encoder CLSID and an optional list into a native block first.
 */
#include "draw/Image.h"

#include <cmath>
#include <cstring>

#include "draw/Brush.h"
#include "draw/FlatCall.h"
#include "draw/Graphics.h"
#include "draw/Matrix.h"
#include "draw/TextConversion.h"

namespace draw {
namespace {
constexpr int kDefaultPixelFormat = 0x0026200A;  // 32 bits per pixel, alpha
constexpr int kAllocatedByGdiplus = 0;           // stride: GDI+ allocates the pixels
constexpr std::uint32_t kFrameDelayTag = 0x5100;
constexpr std::size_t kPropertyHeader = 16;  // tag, length, type, value address
constexpr std::size_t kPaletteHeader = 8;    // flags, count
constexpr std::size_t kGuidBytes = 16;
constexpr double kPi = 3.1415926535;
constexpr float kRoundingSlack = 1e-3f;  // float noise below a whole pixel
constexpr int kPixelOffsetHalf = 4;

// Mirrors GDI+'s property record. With 4-byte pointers it takes 4 + 4 + 2 + 2 bytes of padding + 4
// = 16 bytes, which is the kPropertyHeader offset at which the value data is read.
struct NativePropertyItem {
  PROPID tag;
  ULONG length;
  WORD type;
  void* value;
};

// A zero-filled buffer of `size` bytes, aligned for GDI+'s records.
using AlignedBuffer = std::vector<std::uint64_t>;
// The division rounds down and the extra word makes up for it: 20 bytes give 3 words (24 bytes),
// and 16 bytes also give 3. Size 0 still gives one word, so data() is never null.
AlignedBuffer MakeBuffer(std::size_t size) { return AlignedBuffer(size / sizeof(std::uint64_t) + 1, 0); }

// Copies the GUID as its 16 raw bytes in memory order, the layout GuidToText is given throughout
// this code.
GbkText GuidText(const void* guid) {
  ByteSet bytes(kGuidBytes);
  std::memcpy(bytes.data(), guid, kGuidBytes);
  return GuidToText(bytes);
}

// The native parameter block of an optional list.
struct ParameterBlock {
  // There are three states: valid without bytes means no list was passed, valid with bytes means a
  // built block, and not valid means the list could not be turned into a block.
  bool valid = true;
  std::optional<ByteSet> bytes;
  // Points into `bytes`, so the ParameterBlock has to stay alive until the GDI+ call has returned.
  // Null tells GDI+ that there are no parameters.
  const void* Address() const { return bytes ? static_cast<const void*>(bytes->data()) : nullptr; }
};

// Callers must check `valid` before using Address(), since a failed build also yields null and
// would otherwise pass for a save without parameters.
ParameterBlock BlockFor(const EncoderParameterList* list) {
  ParameterBlock block;
  if (!list) return block;
  block.bytes = BuildEncoderParameterBlock(*list);
  block.valid = block.bytes.has_value();
  if (!block.valid) lastGdiplusStatus.store(kStatusInvalidParameter);
  return block;
}

// The encoder CLSID for `format`, or for the picture's own format when none
// is given (the variable, if any, then receives it): 16 zero bytes when no
// encoder matches, which GDI+ rejects.
ByteSet EncoderFor(Image& image, GbkText* format) {
  // A null `format` and an empty one both select the picture's own format; only the empty one gets
  // it written back.
  GbkText chosen;
  if (format && !format->empty()) {
    chosen = *format;
  } else {
    // This is a GDI+ call of its own and runs before the save. A bitmap created in memory reports
    // a raw format that has no encoder, so saving one needs an explicit format.
    chosen = image.GetRawFormat();
    if (format) *format = chosen;
  }
  return TextToClsid(FindEncoderClsid(chosen));
}
}  // namespace

void Image::Destroy() {
  Dispose();
  stream_.Destroy();
}

// With nothing held this returns false and leaves the last status alone, so false does not always
// mean that GDI+ failed.
bool Image::Dispose() {
  if (!imageHandle_) return false;
  // The image goes before its stream because GDI+ may decode lazily and read the stream for as
  // long as the image exists.
  bool disposed = Released(GDIP_CALL(GdipDisposeImage, imageHandle_));
  stream_.Release();
  return disposed;
}

bool Image::LoadFromBytes(const ByteSet& bytes, std::optional<bool> icm) {
  // The old image is still bound to the current stream, so it has to go before CreateFromBytes
  // replaces that stream.
  if (imageHandle_) Dispose();
  IStream* stream = stream_.CreateFromBytes(bytes);
  // The ICM variant applies the colour profile embedded in the picture; without the argument it is
  // not used.
  int status = icm.value_or(false) ? GDIP_CALL(GdipLoadImageFromStreamICM, stream, &imageHandle_)
                                   : GDIP_CALL(GdipLoadImageFromStream, stream, &imageHandle_);
  return Adopt(status, imageHandle_);
}

unsigned Image::GetWidth() const { return GDIP_GET(UINT, GdipGetImageWidth, imageHandle_); }

unsigned Image::GetHeight() const { return GDIP_GET(UINT, GdipGetImageHeight, imageHandle_); }

bool Image::RotateFlip(int rotateFlipType) { return GDIP_OK(GdipImageRotateFlip, imageHandle_, rotateFlipType); }

// `other` has to be an Image, because the cast is unchecked. The stream moves together with the
// handle; if it stayed behind, it could be released while the moved image still reads from it.
void Image::TakeFrom(GdiplusObject& other) {
  GdiplusObject::TakeFrom(other);
  stream_ = std::move(static_cast<Image&>(other).stream_);
}

// Takes down the bitmap level first, again image before stream, and then lets Image clean up its
// part.
void Bitmap::Destroy() {
  Dispose();
  stream_.Destroy();
  Image::Destroy();
}

bool Bitmap::Dispose() {
  if (!handle_) return false;
  bool disposed = Released(GDIP_CALL(GdipDisposeImage, handle_));
  stream_.Release();
  return disposed;
}

bool Bitmap::LoadFromBytes(const ByteSet& bytes, std::optional<bool> icm) {
  // Follows the same order as Image::LoadFromBytes: the old bitmap must be gone before its stream
  // is replaced.
  if (handle_) Dispose();
  IStream* stream = stream_.CreateFromBytes(bytes);
  int status = icm.value_or(false) ? GDIP_CALL(GdipCreateBitmapFromStreamICM, stream, &handle_)
                                   : GDIP_CALL(GdipCreateBitmapFromStream, stream, &handle_);
  return Adopt(status, handle_);
}

bool Bitmap::Create(int width, int height, std::optional<int> pixelFormat) {
  // A stride of 0 together with null pixels makes GDI+ allocate and own the memory, so no buffer
  // has to be kept alive, unlike with CreateFromScan0.
  return Adopt(GDIP_CALL(GdipCreateBitmapFromScan0, width, height, kAllocatedByGdiplus,
                         pixelFormat.value_or(kDefaultPixelFormat), nullptr, &handle_),
               handle_);
}

bool Bitmap::CreateFromIcon(HICON icon) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromHICON, icon, &handle_), handle_);
}

// The caller owns the returned handle and frees it with DeleteObject. GDI+ makes a separate GDI
// bitmap, so later drawing on this one does not show in it.
HBITMAP Bitmap::ToHbitmap(std::optional<Argb> background) {
  HBITMAP result = nullptr;
  if (GDIP_CALL(GdipCreateHBITMAPFromBitmap, handle_, &result, background.value_or(0)) != kStatusOk) return nullptr;
  return result;
}

Argb Bitmap::GetPixel(int x, int y) { return GDIP_GET(Argb, GdipBitmapGetPixel, handle_, x, y); }

// Has the same precondition one level down: `other` must really be a Bitmap.
void Bitmap::TakeFrom(GdiplusObject& other) {
  Image::TakeFrom(other);
  stream_ = std::move(static_cast<Bitmap&>(other).stream_);
}

// ---- the remaining Image operations ----

bool Image::LoadFromFile(const GbkText& fileName, std::optional<bool> icm) {
  ByteSet wide = ToUtf16(fileName);
  // GDI+ keeps the file open until the image is disposed, so it can't be overwritten or deleted
  // while this object holds it.
  int status = icm.value_or(false) ? GDIP_CALL(GdipLoadImageFromFileICM, Utf16Chars(wide), &imageHandle_)
                                   : GDIP_CALL(GdipLoadImageFromFile, Utf16Chars(wide), &imageHandle_);
  return Adopt(status, imageHandle_);
}

bool Image::Clone(Image& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneImage, imageHandle_, &received), copy, received);
}

bool Image::SaveToFile(const GbkText& fileName, GbkText* format, const EncoderParameterList* parameters) {
  // The list is checked first, so a bad one returns before `format` is changed or the file is
  // created.
  ParameterBlock block = BlockFor(parameters);
  if (!block.valid) return false;
  ByteSet clsid = EncoderFor(*this, format);
  ByteSet wide = ToUtf16(fileName);
  return GDIP_OK(GdipSaveImageToFile, imageHandle_, Utf16Chars(wide), static_cast<const void*>(clsid.data()),
                 block.Address());
}

// Encodes into a temporary memory stream and copies the result out. Every failure gives an empty
// set, with the reason for a failed GDI+ call left in lastGdiplusStatus.
ByteSet Image::SaveToBytes(GbkText* format, const EncoderParameterList* parameters) {
  ParameterBlock block = BlockFor(parameters);
  if (!block.valid) return {};
  ByteSet clsid = EncoderFor(*this, format);
  MemoryStream encoded;
  // Starts empty and grows as the encoder writes. `encoded` owns the stream, so the pointer is
  // good only while that object lives.
  IStream* stream = encoded.CreateFromBytes({});
  if (!stream) return {};
  if (GDIP_CALL(GdipSaveImageToStream, imageHandle_, stream, static_cast<const void*>(clsid.data()),
                block.Address()) != kStatusOk)
    return {};
  ByteSet bytes = encoded.ToBytes();
  // The block may be larger than what was written into it.
  STATSTG stat{};
  // With a 5000-byte block and 4321 bytes written, the result is cut to 4321. If Stat fails, the
  // whole block is returned. STATFLAG_NONAME keeps Stat from allocating a name that would have to
  // be freed.
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart < bytes.size())
    bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
  return bytes;
}

// Adds the currently selected frame of this same image to a multi-frame file, so it has to follow
// a save whose parameters opened that file for several frames.
bool Image::SaveAdd(const EncoderParameterList& parameters) {
  ParameterBlock block = BlockFor(&parameters);
  if (!block.valid) return false;
  return GDIP_OK(GdipSaveAdd, imageHandle_, block.Address());
}

// Adds a different picture to the file opened by this image's earlier save; `image` only supplies
// the pixels.
bool Image::SaveAddImage(const Image& image, const EncoderParameterList& parameters) {
  ParameterBlock block = BlockFor(&parameters);
  if (!block.valid) return false;
  return GDIP_OK(GdipSaveAddImage, imageHandle_, image.GetNativeHandle(), block.Address());
}

bool Image::GetEncoderParameterList(const GbkText& format, EncoderParameterList& list) {
  ByteSet clsid = TextToClsid(FindEncoderClsid(format));
  UINT size = 0;
  // The size depends on the encoder, so the same CLSID has to be used for this query and for the
  // fill below.
  if (GDIP_CALL(GdipGetEncoderParameterListSize, imageHandle_, static_cast<const void*>(clsid.data()), &size) !=
      kStatusOk)
    return false;
  AlignedBuffer buffer = MakeBuffer(size);
  if (GDIP_CALL(GdipGetEncoderParameterList, imageHandle_, static_cast<const void*>(clsid.data()), size,
                static_cast<void*>(buffer.data())) != kStatusOk)
    return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
  // Passes on exactly `size` bytes and not the rounded-up buffer. `buffer` stays alive throughout,
  // which matters because value addresses inside GDI+'s block refer to the original memory.
  list = ReadEncoderParameterBlock(ByteSet(bytes, bytes + size));
  return true;
}

GbkText Image::GetRawFormat() {
  GUID format{};
  if (GDIP_CALL(GdipGetImageRawFormat, imageHandle_, &format) != kStatusOk) return {};
  return GuidText(&format);
}

RectF Image::GetBounds(int& unit) {
  RectF bounds;
  // Cleared first, so a failed call doesn't leave the caller's old unit beside the new rectangle.
  unit = 0;
  GDIP_CALL(GdipGetImageBounds, imageHandle_, &bounds, &unit);
  return bounds;
}

SizeF Image::GetDimension() {
  SizeF size;
  GDIP_CALL(GdipGetImageDimension, imageHandle_, &size.width, &size.height);
  return size;
}

int Image::GetType() { return GDIP_GET(int, GdipGetImageType, imageHandle_); }
float Image::GetHorizontalResolution() { return GDIP_GET(float, GdipGetImageHorizontalResolution, imageHandle_); }
float Image::GetVerticalResolution() { return GDIP_GET(float, GdipGetImageVerticalResolution, imageHandle_); }
unsigned Image::GetFlags() { return GDIP_GET(UINT, GdipGetImageFlags, imageHandle_); }
int Image::GetPixelFormat() { return GDIP_GET(int, GdipGetImagePixelFormat, imageHandle_); }

bool Image::GetThumbnail(unsigned width, unsigned height, Image& thumbnail) {
  void* received = nullptr;
  // The two trailing nulls are the abort callback and its data, so the call runs to its end once
  // started.
  return Hand(GDIP_CALL(GdipGetImageThumbnail, imageHandle_, width, height, &received, nullptr, nullptr), thumbnail,
              received);
}

unsigned Image::GetFrameCount(const GbkText& dimension) {
  ByteSet guid = TextToClsid(dimension);
  return GDIP_GET(UINT, GdipImageGetFrameCount, imageHandle_, static_cast<const void*>(guid.data()));
}

bool Image::GetFrameDimensions(std::vector<GbkText>& dimensions) {
  UINT count = 0;
  if (GDIP_CALL(GdipImageGetFrameDimensionsCount, imageHandle_, &count) != kStatusOk) return false;
  // A picture can offer several dimensions, so the count is read first; if that fails, the
  // caller's list is left alone.
  std::vector<GUID> guids(count, GUID{});
  dimensions.assign(count, GbkText{});
  int status = GDIP_CALL(GdipImageGetFrameDimensionsList, imageHandle_, flat::Data(guids), count);
  // Runs even when the list call failed, in which case the entries are texts of zeroed GUIDs, so
  // the result has to be checked before they are used.
  for (UINT i = 0; i < count; ++i) dimensions[i] = GuidText(&guids[i]);
  return status == kStatusOk;
}

bool Image::SelectActiveFrame(const GbkText& dimension, unsigned index) {
  ByteSet guid = TextToClsid(dimension);
  return GDIP_OK(GdipImageSelectActiveFrame, imageHandle_, static_cast<const void*>(guid.data()), index);
}

// Reads the delays from a property item whose value is a packed array of 32-bit numbers in
// hundredths of a second, so an entry of 10 means 100 ms.
bool Image::GetFrameDelays(std::vector<std::int32_t>& delays) {
  PropertyItem item;
  if (!GetPropertyItem(kFrameDelayTag, item)) return false;
  // Whole entries only: 12 bytes give 3 delays, 10 bytes give 2 and the last two bytes are
  // dropped.
  delays.assign(item.value.size() / sizeof(std::int32_t), 0);
  // Copied as bytes because the value vector makes no promise of 4-byte alignment; the check keeps
  // a possibly null data() away from memcpy.
  if (!delays.empty()) std::memcpy(delays.data(), item.value.data(), delays.size() * sizeof(std::int32_t));
  return true;
}

// GDI+ reports one size for header and value together and writes them as one block. The parts are
// copied into `item`, so nothing in it points into the temporary buffer.
bool Image::GetPropertyItem(std::uint32_t tag, PropertyItem& item) {
  UINT size = 0;
  if (GDIP_CALL(GdipGetPropertyItemSize, imageHandle_, tag, &size) != kStatusOk) return false;
  AlignedBuffer buffer = MakeBuffer(size);
  int status = GDIP_CALL(GdipGetPropertyItem, imageHandle_, tag, size, static_cast<void*>(buffer.data()));
  // A block shorter than its header can't be split, and the subtraction below would wrap round to
  // a huge unsigned length.
  if (size < kPropertyHeader) return false;
  NativePropertyItem native{};
  std::memcpy(&native, buffer.data(), sizeof(native));
  item.tag = native.tag;
  item.length = native.length;
  item.type = native.type;
  // Only the bytes GDI+ wrote after the header, whatever length it claims.
  std::size_t length = std::min<std::size_t>(native.length, size - kPropertyHeader);
  const auto* value = reinterpret_cast<const std::uint8_t*>(buffer.data()) + kPropertyHeader;
  item.value.assign(value, value + length);
  return status == kStatusOk;
}

bool Image::SetPropertyItem(PropertyItem& item) {
  // GDI+ reads `length` bytes from the value address, so a longer claim would run past the vector.
  // A longer vector is fine; its tail is not passed on.
  if (item.value.size() < item.length) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  // The record borrows item.value for the duration of the call, and the type is narrowed to 16
  // bits to fit the native field.
  NativePropertyItem native{item.tag, item.length, static_cast<WORD>(item.type),
                            item.value.empty() ? nullptr : item.value.data()};
  bool ok = GDIP_OK(GdipSetPropertyItem, imageHandle_, &native);
  item.tag = native.tag;
  item.length = native.length;
  item.type = native.type;
  return ok;
}

bool Image::RemovePropertyItem(std::uint32_t tag) { return GDIP_OK(GdipRemovePropertyItem, imageHandle_, tag); }

int Image::GetPropertyIdList(std::vector<std::uint32_t>& tags) {
  UINT count = 0;
  if (GDIP_CALL(GdipGetPropertyCount, imageHandle_, &count) != kStatusOk) return 0;
  // Sized from the count just read, which is also the return value; without a readable count the
  // result is 0 and `tags` keeps its contents.
  tags.assign(count, 0);
  GDIP_CALL(GdipGetPropertyIdList, imageHandle_, count, flat::Data(tags));
  return static_cast<int>(count);
}

bool Image::GetPalette(ImagePalette& palette) {
  INT size = 0;
  // The size is signed, so the header constant is cast to match; compared as unsigned, a negative
  // size would look huge and slip through.
  if (GDIP_CALL(GdipGetImagePaletteSize, imageHandle_, &size) != kStatusOk || size < static_cast<INT>(kPaletteHeader))
    return false;
  AlignedBuffer buffer = MakeBuffer(size);
  if (GDIP_CALL(GdipGetImagePalette, imageHandle_, static_cast<void*>(buffer.data()), size) != kStatusOk) return false;
  const auto* words = reinterpret_cast<const std::uint32_t*>(buffer.data());
  palette.flags = words[0];
  // No more entries than the block GDI+ filled holds.
  std::size_t room = (static_cast<std::size_t>(size) - kPaletteHeader) / sizeof(Argb);
  palette.count = static_cast<std::uint32_t>(std::min<std::size_t>(words[1], room));
  palette.entries.assign(words + 2, words + 2 + palette.count);
  return true;
}

// Here `count` decides and may be below the number of entries: 256 entries with count 16 send 2 +
// 16 = 18 words, and the other 240 entries keep their values.
bool Image::SetPalette(ImagePalette& palette) {
  if (palette.entries.size() < palette.count) {
    lastGdiplusStatus.store(kStatusInvalidParameter);
    return false;
  }
  std::vector<std::uint32_t> block(2 + palette.count, 0);
  block[0] = palette.flags;
  block[1] = palette.count;
  std::copy(palette.entries.begin(), palette.entries.begin() + palette.count, block.begin() + 2);
  bool ok = GDIP_OK(GdipSetImagePalette, imageHandle_, static_cast<const void*>(block.data()));
  palette.flags = block[0];
  palette.count = block[1];
  // This fits because the block holds the checked count of entries, which is no more than
  // palette.entries has.
  std::copy(block.begin() + 2, block.end(), palette.entries.begin());
  return ok;
}

// ---- the remaining Bitmap operations ----

bool Bitmap::LoadFromFile(const GbkText& fileName, std::optional<bool> icm) {
  ByteSet wide = ToUtf16(fileName);
  int status = icm.value_or(false) ? GDIP_CALL(GdipCreateBitmapFromFileICM, Utf16Chars(wide), &handle_)
                                   : GDIP_CALL(GdipCreateBitmapFromFile, Utf16Chars(wide), &handle_);
  return Adopt(status, handle_);
}

// The bitmap uses the caller's memory directly and doesn't free it, so `pixels` must outlive the
// bitmap. The stride is in bytes and a multiple of 4: 10 pixels at 24 bits need 30 bytes, so 32.
bool Bitmap::CreateFromScan0(int width, int height, int stride, int pixelFormat, void* pixels) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromScan0, width, height, stride, pixelFormat, static_cast<BYTE*>(pixels),
                         &handle_),
               handle_);
}

bool Bitmap::CreateFromGraphics(int width, int height, const Graphics& graphics) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromGraphics, width, height, graphics.GetNativeHandle(), &handle_), handle_);
}

bool Bitmap::CreateFromGdiDib(const BITMAPINFO* info, void* bits) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromGdiDib, info, bits, &handle_), handle_);
}

// GDI+ copies the pixels, so the caller still owns `bitmap` and `palette` and has to delete them.
bool Bitmap::CreateFromHbitmap(HBITMAP bitmap, std::optional<HPALETTE> palette) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromHBITMAP, bitmap, palette.value_or(nullptr), &handle_), handle_);
}

bool Bitmap::CreateFromResource(HINSTANCE module, const wchar_t* name) {
  return Adopt(GDIP_CALL(GdipCreateBitmapFromResource, module, name, &handle_), handle_);
}

// The caller owns the icon and frees it with DestroyIcon.
HICON Bitmap::ToHicon() {
  HICON icon = nullptr;
  if (GDIP_CALL(GdipCreateHICONFromBitmap, handle_, &icon) != kStatusOk) return nullptr;
  return icon;
}

bool Bitmap::CloneArea(const RectF& area, int pixelFormat, Bitmap& copy) {
  void* received = nullptr;
  return Hand(GDIP_CALL(GdipCloneBitmapArea, area.x, area.y, area.width, area.height, pixelFormat, handle_, &received),
              copy, received);
}

// Each successful lock needs an UnlockBits with the same `data`; the pixel address in it is valid
// only in between. When the flags ask for a caller's buffer, `data` is also input and must
// describe that buffer beforehand.
bool Bitmap::LockBits(const RectI& area, unsigned flags, int pixelFormat, BitmapData& data) {
  return GDIP_OK(GdipBitmapLockBits, handle_, &area, flags, pixelFormat, &data);
}

bool Bitmap::UnlockBits(BitmapData& data) { return GDIP_OK(GdipBitmapUnlockBits, handle_, &data); }

bool Bitmap::SetPixel(int x, int y, Argb colour) { return GDIP_OK(GdipBitmapSetPixel, handle_, x, y, colour); }

bool Bitmap::SetResolution(float dpiX, float dpiY) { return GDIP_OK(GdipBitmapSetResolution, handle_, dpiX, dpiY); }

bool Bitmap::ApplyEffect(BitmapEffect& effect, std::optional<RectI> area) {
  // The auxiliary block of an earlier call still belongs to `effect`. Its fields are overwritten
  // below, so it has to be freed now or its address would be lost.
  if (effect.auxData) {
    Free(effect.auxData);
    effect.auxData = nullptr;
    effect.auxDataSize = 0;
  }
  // GDI+ takes the area as left, top, right, bottom.
  RECT bounds{};
  // An area at 10, 20 of size 30 x 40 becomes 10, 20, 40, 60. Without an area a null pointer is
  // passed, which means the whole bitmap.
  if (area) bounds = RECT{area->x, area->y, area->x + area->width, area->y + area->height};
  void* auxData = nullptr;
  INT auxDataSize = 0;
  bool ok = GDIP_OK(GdipBitmapApplyEffect, handle_, effect.nativeEffect, area ? &bounds : nullptr,
                    effect.useAuxData ? TRUE : FALSE, &auxData, &auxDataSize);
  effect.auxData = auxData;
  effect.auxDataSize = auxDataSize;
  return ok;
}

// Turns the four corners about the centre and measures the upright box around them. 200 x 100 at
// 90 degrees gives 100 x 200, and 100 x 100 at 45 degrees gives 141.42, rounded up to 142.
void Bitmap::RotatedBounds(float width, float height, float angle, float& outWidth, float& outHeight) {
  float rad = static_cast<float>(angle * kPi / 180.0);
  float s = std::sin(rad), c = std::cos(rad);
  float a = width / 2, b = height / 2;
  const PointF corners[4] = {{-a, b}, {a, b}, {-a, -b}, {a, -b}};
  PointF turned[4];
  for (int i = 0; i < 4; ++i)
    turned[i] = PointF{corners[i].x * c + corners[i].y * s, -corners[i].x * s + corners[i].y * c};
  // Corners 0 and 3 are opposite each other, as are 1 and 2. The box of a centred rectangle is as
  // wide as the wider of its two diagonals, so the other pairs need no check, and the sign of the
  // angle makes no difference.
  float w = std::max(std::fabs(turned[3].x - turned[0].x), std::fabs(turned[2].x - turned[1].x));
  float h = std::max(std::fabs(turned[3].y - turned[0].y), std::fabs(turned[2].y - turned[1].y));
  // At 90 degrees the cosine is not exactly 0, so 100 can come out as 100.00001, which ceil alone
  // would turn into 101; the slack brings it back to 100.
  outWidth = std::max(0.0f, std::ceil(w - kRoundingSlack));
  outHeight = std::max(0.0f, std::ceil(h - kRoundingSlack));
}

// Draws this bitmap, turned about its centre and not scaled, onto a new canvas and passes that to
// `target`. Without `size` the canvas fits the turned picture; a smaller given size cuts it off.
// The early returns leave `target` untouched.
bool Bitmap::Rotate(float angle, Bitmap& target, std::optional<Argb> background, std::optional<int> interpolationMode,
                    std::optional<SizeF> size) {
  float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
  float newWidth = 0, newHeight = 0;
  if (size) {
    newWidth = size->width;
    newHeight = size->height;
  } else {
    RotatedBounds(w, h, angle, newWidth, newHeight);
  }
  // A caller's fractional size is cut to whole pixels, and W and H are taken from the result so
  // that the centring matches the real canvas.
  int canvasWidth = static_cast<int>(newWidth), canvasHeight = static_cast<int>(newHeight);
  float W = static_cast<float>(canvasWidth), H = static_cast<float>(canvasHeight);

  // Every intermediate object is released by its wrapper on each way out.
  Bitmap canvas;
  if (!canvas.Create(canvasWidth, canvasHeight)) return false;
  // DrawImage without a target size goes by physical size, so a canvas with a different resolution
  // would scale the picture. This has to come before the Graphics is created from the canvas.
  canvas.SetResolution(GetHorizontalResolution(), GetVerticalResolution());
  Graphics graphics;
  if (!graphics.CreateFromImage(canvas)) return false;
  if (background) {
    SolidBrush brush;
    if (!brush.Create(*background)) return false;
    // Done before the world transform is set, so the fill covers the upright canvas and not a
    // turned rectangle.
    graphics.FillRectangle(brush, 0, 0, W, H);
  }
  if (interpolationMode) graphics.SetInterpolationMode(*interpolationMode);
  // Pixel centres at half coordinates: with a half-pixel centring offset
  // (odd size differences) the edge rows and columns then still land inside.
  graphics.SetPixelOffsetMode(kPixelOffsetHalf);
  Matrix matrix;
  if (!matrix.Create()) return false;
  // Read these four calls from the last to the first, as each one is applied to the picture before
  // those above it: centre it on the canvas, move the centre to the origin, turn, move back.
  matrix.Translate(W / 2, H / 2);
  matrix.Rotate(angle);
  matrix.Translate(-W / 2, -H / 2);
  // For 200 x 100 at 90 degrees on 100 x 200 this shifts by -50, 50. The picture's corner 0, 0
  // goes to -50, 50, then -100, -50, turns to 50, -100 and ends at 100, 0, the canvas's top right.
  matrix.Translate((W - w) / 2, (H - h) / 2);
  graphics.SetWorldTransform(matrix);
  graphics.DrawImage(*this, 0, 0);
  // Kept now because the clean-up calls below make GDI+ calls of their own and would replace the
  // drawing's status.
  std::int32_t drawn = lastGdiplusStatus.load();
  graphics.ResetWorldTransform();
  matrix.Delete();
  // The Graphics draws on the canvas's native bitmap, so it is ended before that bitmap changes
  // owner.
  graphics.Delete();

  void* rotated = canvas.GetNativeHandle();
  // Ownership moves here: canvas is emptied first so that its destructor doesn't dispose the
  // bitmap `target` is about to hold.
  canvas.SetNativeHandle(nullptr);
  target.SetNativeHandle(rotated);
  // Puts the drawing's status back for the caller. If drawing failed the result is false, yet
  // `target` still receives the canvas.
  lastGdiplusStatus.store(drawn);
  return drawn == kStatusOk;
}

}  // namespace draw
