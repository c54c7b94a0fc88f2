// Root of the drawing wrappers: each owns at most one native GDI+ object.
#pragma once

#include <cstddef>

namespace draw {

// A wrapper is empty (native handle 0) or holding. Every class level keeps
// its own copy of the handle; only SetNativeHandle changes them, so all copies
// equal the root's at all times. Wrappers are not copyable (two wrappers would
// delete one native object twice); moving hands the native object over.
class GdiplusObject {
 public:
  GdiplusObject(const GdiplusObject&) = delete;
  GdiplusObject& operator=(const GdiplusObject&) = delete;
  virtual ~GdiplusObject() = default;

  // Releases what the wrapper holds, by the class's own rule.
  virtual void Destroy() = 0;

  // The root's native handle; every operation taking a wrapper argument
  // unwraps it with this.
  void* GetNativeHandle() const { return nativeHandle_; }

  // Stores the root's handle, then lets every class level store its copy.
  // Never deletes the object held before.
  void SetNativeHandle(void* handle);

  // Memory from GdipAlloc (nullptr when it fails or is missing), released
  // with Free (GdipFree). Neither touches lastGdiplusStatus.
  void* Allocate(std::size_t size) const;
  void Free(void* pointer) const;

 protected:
  GdiplusObject() = default;

  // Stores the class level's copy of the handle.
  virtual void OnNativeHandleChanged(void* handle) = 0;

  // Takes over `other`'s native object (and streams), leaving it empty.
  virtual void TakeFrom(GdiplusObject& other);

  // Creation rule: spread the handle GDI+ wrote into the class's copy,
  // whatever the outcome; true when `status` is Ok.
  bool Adopt(int status, void* const& copy);

  // Deletion rule, after the delete call: the wrapper becomes empty; true
  // when `status` is Ok. (An empty wrapper is not deleted at all: see
  // GDIP_DELETE.)
  bool Released(int status);

  // Object-getter rule: `receiver` gets `handle` whatever the outcome.
  // `handle` is read after the call: both take it by reference.
  static bool Hand(int status, GdiplusObject& receiver, void* const& handle);

 private:
  void* nativeHandle_ = nullptr;
};

}  // namespace draw

// Move construction and assignment of a wrapper class.
#define DRAW_MOVABLE(Class)                                    \
  Class(Class&& other) noexcept { TakeFrom(other); }           \
  Class& operator=(Class&& other) noexcept {                   \
    if (this != &other) {                                      \
      Destroy();                                               \
      TakeFrom(other);                                         \
    }                                                          \
    return *this;                                              \
  }
