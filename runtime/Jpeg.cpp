/*
 * Decodes JPEG bytes held in memory into a 24-bit bitmap with libjpeg. DecodeJpeg checks for empty
 * input and calls DecodeInto, which feeds the library through a custom source manager and writes
 * each scanline straight into a DIB section. Library errors jump back into DecodeInto, which frees
 * what was made and returns false.
 */
#include "runtime/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace runtime {

namespace {

constexpr size_t kSourceBlockSize = 4096;
// Bounds the memory for pixels: at 16384 by 16384 a row takes 49152 bytes and the bitmap
// 805306368, still within 31 bits.
constexpr int kMaxSide = 16384;

// Error manager whose error exit returns to the decoding routine.
struct ReturningErrorManager {
  // Must stay the first member: ReturnToCaller casts the library's pointer to it back to the whole
  // structure.
  jpeg_error_mgr standard;
  jmp_buf returnPoint;
};

// The library requires that its error exit does not return, hence the long jump.
void ReturnToCaller(j_common_ptr info) {
  auto* manager = reinterpret_cast<ReturningErrorManager*>(info->err);
  longjmp(manager->returnPoint, 1);
}

void DiscardMessage(j_common_ptr) {}

// Source manager that hands the bytes to the decoder in 4096-byte blocks.
// Running out of data is an error: a truncated picture is no picture.
struct BlockSource {
  // Must stay the first member, because the callbacks cast info->src back to BlockSource.
  jpeg_source_mgr manager;
  const JOCTET* data;
  size_t size;
  size_t offset;
};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<BlockSource*>(info->src);
  // ERREXIT does not come back; it ends in ReturnToCaller. With 10000 bytes the calls supply 4096,
  // 4096 and 1808, and a fourth one lands here.
  if (source->offset >= source->size) ERREXIT(info, JERR_INPUT_EOF);
  size_t block = source->size - source->offset;
  if (block > kSourceBlockSize) block = kSourceBlockSize;
  source->manager.next_input_byte = source->data + source->offset;
  source->manager.bytes_in_buffer = block;
  source->offset += block;
  return TRUE;
}

// A skip may cross blocks: with 1000 bytes left, skipping 5000 uses those, refills and takes 4000
// more. Skipping past the end of the data is an error, and a count of 0 or less does nothing.
void SkipInputData(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<BlockSource*>(info->src);
  while (count > 0) {
    if (source->manager.bytes_in_buffer == 0) FillInputBuffer(info);
    size_t step = static_cast<size_t>(count);
    if (step > source->manager.bytes_in_buffer) step = source->manager.bytes_in_buffer;
    source->manager.next_input_byte += step;
    source->manager.bytes_in_buffer -= step;
    count -= static_cast<long>(step);
  }
}

void TermSource(j_decompress_ptr) {}

// Decodes into `bits` (top-down BGR rows of `stride` bytes), which the
// routine allocates once the size is known. Only plain data lives across
// the return point, so the long jump skips no destructor.
bool DecodeInto(const std::string& bytes, HBITMAP& bitmap, int& width, int& height) {
  jpeg_decompress_struct info;
  ReturningErrorManager errors;
  BlockSource source;
  // Zeroed so that jpeg_destroy_decompress finds no memory manager to release if creation itself
  // fails.
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = ReturnToCaller;
  errors.standard.output_message = DiscardMessage;
  // Volatile because it changes after setjmp and is read after the long jump; an ordinary local
  // could have lost its value by then.
  volatile HBITMAP made = nullptr;
  // setjmp returns 0 on the direct pass and 1 when ReturnToCaller jumps here. It must be set
  // before the first library call that can fail.
  if (setjmp(errors.returnPoint)) {
    jpeg_destroy_decompress(&info);
    if (made) DeleteObject(made);
    return false;
  }
  jpeg_create_decompress(&info);
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInputBuffer;
  source.manager.skip_input_data = SkipInputData;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.manager.next_input_byte = nullptr;
  source.manager.bytes_in_buffer = 0;
  source.data = reinterpret_cast<const JOCTET*>(bytes.data());
  source.size = bytes.size();
  source.offset = 0;
  info.src = &source.manager;

  jpeg_read_header(&info, TRUE);
  // Must stand between the two calls: reading the header sets the default colour space, and
  // starting the decompression fixes it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0 ||
      info.output_width > kMaxSide || info.output_height > kMaxSide) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const int w = static_cast<int>(info.output_width);
  const int h = static_cast<int>(info.output_height);
  // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and gets 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);

  BITMAPINFO bitmapInfo;
  std::memset(&bitmapInfo, 0, sizeof bitmapInfo);
  bitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bitmapInfo.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, so row 0 in memory is the first scanline the
  // decoder delivers.
  bitmapInfo.bmiHeader.biHeight = -h;
  bitmapInfo.bmiHeader.biPlanes = 1;
  bitmapInfo.bmiHeader.biBitCount = 24;
  bitmapInfo.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  made = CreateDIBSection(nullptr, &bitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!made) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  auto* pixels = static_cast<unsigned char*>(bits);
  while (info.output_scanline < info.output_height) {
    unsigned char* row = pixels + stride * info.output_scanline;
    JSAMPROW rows[1] = {row};
    // The source never suspends, so each call either delivers a row or leaves through the error
    // exit.
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < w; ++x) std::swap(row[x * 3], row[x * 3 + 2]);  // RGB to BGR
  }
  // Reads on to the end-of-image marker, so data missing after the last row still fails the
  // decoding and frees the bitmap.
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  bitmap = made;
  width = w;
  height = h;
  return true;
}

}  // namespace

// On success the caller owns the bitmap and releases it with DeleteObject. On failure the result
// is nullptr and both sizes are 0.
HBITMAP DecodeJpeg(const std::string& bytes, int& width, int& height) {
  HBITMAP bitmap = nullptr;
  width = height = 0;
  if (bytes.empty()) return nullptr;
  if (!DecodeInto(bytes, bitmap, width, height)) return nullptr;
  GdiFlush();
  return bitmap;
}

}  // namespace runtime
