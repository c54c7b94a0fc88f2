// An IStream over a movable global memory block: keeps encoded picture bytes
// alive for as long as GDI+ reads them.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstddef>
#include <optional>

#include "draw/Records.h"

namespace draw {

class MemoryStream {
 public:
  MemoryStream() = default;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  MemoryStream(MemoryStream&& other) noexcept;
  MemoryStream& operator=(MemoryStream&& other) noexcept;
  ~MemoryStream() { Release(); }

  // Releases the stream and its block.
  void Destroy() { Release(); }

  // Replaces what the object held by a new block of `size` bytes (default:
  // the byte set's length), zero-filled, holding the first bytes of `bytes`
  // (never more than it holds; nothing for an empty byte set), and a stream
  // over it that does not free the block itself. Returns the stream, or
  // nullptr with the object empty when any step fails.
  IStream* CreateFromBytes(const ByteSet& bytes, std::optional<std::size_t> size = std::nullopt);

  // Releases the stream, then frees the block when this object allocated
  // it; nothing when empty.
  void Release();

  // Size of the block in bytes (0 when none).
  std::size_t GetSize() const;
  IStream* GetStream() const { return stream_; }
  HGLOBAL GetHandle() const { return block_; }

  // Releases what the object held, then keeps `stream` with a reference of
  // its own (the caller keeps and releases its reference) and the block
  // under it. The block stays the caller's: Release never frees it. True
  // when a block was found.
  bool Attach(IStream* stream);

  // A new byte set holding the whole block (empty when there is none).
  ByteSet ToBytes() const;

 private:
  HGLOBAL block_ = nullptr;      // movable global memory block
  void* lockedAddress_ = nullptr;  // where the block was when last locked
  IStream* stream_ = nullptr;    // stream over the block, one reference
  bool ownsBlock_ = false;       // the block came from CreateFromBytes
};

}  // namespace draw
