/*
 * Copies bytes into a global memory block with a COM stream over it, or takes up a caller's stream
 * and finds the block under it. Both ways in start with Release, so an object holds at most one
 * stream and one block. ownsBlock_ decides whether Release also frees the block.
 */
#include "draw/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace draw {
namespace {
constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
}  // namespace

MemoryStream::MemoryStream(MemoryStream&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      lockedAddress_(std::exchange(other.lockedAddress_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)),
      ownsBlock_(std::exchange(other.ownsBlock_, false)) {}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = std::exchange(other.block_, nullptr);
    lockedAddress_ = std::exchange(other.lockedAddress_, nullptr);
    stream_ = std::exchange(other.stream_, nullptr);
    ownsBlock_ = std::exchange(other.ownsBlock_, false);
  }
  return *this;
}

IStream* MemoryStream::CreateFromBytes(const ByteSet& bytes, std::optional<std::size_t> size) {
  Release();
  std::size_t blockSize = size.value_or(bytes.size());
  block_ = GlobalAlloc(kBlockFlags, blockSize);
  if (!block_) return nullptr;
  ownsBlock_ = true;
  std::size_t copied = std::min(blockSize, bytes.size());
  // A zero-size movable block cannot be locked, so the lock is skipped when there is nothing to
  // copy. With size 8 and 3 bytes, 3 are copied and 5 stay zero.
  if (copied > 0) {
    lockedAddress_ = GlobalLock(block_);
    if (!lockedAddress_) {
      Release();
      return nullptr;
    }
    std::memcpy(lockedAddress_, bytes.data(), copied);
    GlobalUnlock(block_);
  }
  if (FAILED(CreateStreamOnHGlobal(block_, FALSE, &stream_))) {
    stream_ = nullptr;
    Release();
    return nullptr;
  }
  return stream_;
}

void MemoryStream::Release() {
  // A stream made by CreateFromBytes still uses the block, so it goes first.
  if (stream_) stream_->Release();
  if (block_ && ownsBlock_) GlobalFree(block_);
  ownsBlock_ = false;
  stream_ = nullptr;
  block_ = nullptr;
  lockedAddress_ = nullptr;
}

bool MemoryStream::Attach(IStream* stream) {
  // Release runs before AddRef, so the caller must hold its own reference, above all when passing
  // the stream already held here.
  Release();
  if (!stream) return false;
  stream_ = stream;
  stream_->AddRef();  // our own reference, given back by Release
  // Without a block the result is false, yet the stream stays held.
  if (FAILED(GetHGlobalFromStream(stream, &block_))) block_ = nullptr;
  return block_ != nullptr;
}

// GlobalAlloc may round up, so this can exceed the size asked for.
std::size_t MemoryStream::GetSize() const { return block_ ? GlobalSize(block_) : 0; }

ByteSet MemoryStream::ToBytes() const {
  std::size_t size = GetSize();
  if (size == 0) return {};
  const void* address = GlobalLock(block_);
  if (!address) return {};
  ByteSet bytes(static_cast<const std::uint8_t*>(address), static_cast<const std::uint8_t*>(address) + size);
  GlobalUnlock(block_);
  return bytes;
}

}  // namespace draw
