// Calling one flat function: internal to the drawing object layer's sources.
// The function's type comes from mingw's flat-API declarations; arguments are
// converted to its parameter types, the status is stored in lastGdiplusStatus.
//
// One operation is one forward, e.g.
//   bool Graphics::ResetClip() { return GDIP_OK(GdipResetClip, handle_); }
//   unsigned Image::GetWidth() const { return GDIP_GET(UINT, GdipGetImageWidth, imageHandle_); }
//   bool Pen::Create(...) { return Adopt(GDIP_CALL(GdipCreatePen1, ..., &handle_), handle_); }
//   bool Pen::Delete() { return GDIP_DELETE(GdipDeletePen, handle_); }
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "draw/FlatBinder.h"
#include "draw/Status.h"

namespace draw::flat {

using Status = std::int32_t;

// Converts one argument to the parameter type of the flat function: our
// `void*` handles and records become GDI+'s pointer types, integers become
// GDI+'s enumerations, numbers the exact width and kind GDI+ takes.
template <class To, class From>
To Convert(From&& value) {
  using Source = std::remove_cvref_t<From>;
  if constexpr (std::is_pointer_v<To> && std::is_null_pointer_v<Source>) {
    return nullptr;
  } else if constexpr (std::is_reference_v<To>) {
    // A record GDI+ takes by reference (the metafile destinations).
    using Target = std::remove_reference_t<To>;
    static_assert(sizeof(Target) == sizeof(Source), "record layout differs from GDI+'s");
    return *reinterpret_cast<Target*>(&value);
  } else if constexpr (std::is_pointer_v<To> && std::is_pointer_v<Source>) {
    using Target = std::remove_pointer_t<To>;
    using Given = std::remove_pointer_t<Source>;
    if constexpr (!std::is_void_v<Target> && !std::is_void_v<Given> && !std::is_pointer_v<Given> &&
                  !std::is_pointer_v<Target>)
      static_assert(sizeof(Target) == sizeof(Given), "record layout differs from GDI+'s");
    return reinterpret_cast<To>(value);
  } else {
    return static_cast<To>(value);
  }
}

template <class Fn>
struct Signature;
template <class R, class... P>
struct Signature<R(WINAPI*)(P...)> {
  using Result = R;
  template <class... A>
  static R Call(void* address, A&&... args) {
    static_assert(sizeof...(A) == sizeof...(P), "wrong number of arguments for the flat function");
    return reinterpret_cast<R(WINAPI*)(P...)>(address)(Convert<P>(std::forward<A>(args))...);
  }
};

// Calls the flat function `name` of type `Fn` and stores its status. A
// missing function is never called: the status is then NotImplemented (6).
template <class Fn, class... A>
Status Invoke(const char* name, A&&... args) {
  void* address = FindFlatFunction(name);
  Status status = kStatusNotImplemented;
  if (address) status = static_cast<Status>(Signature<Fn>::Call(address, std::forward<A>(args)...));
  lastGdiplusStatus.store(status);
  return status;
}

// As Invoke, but does not store the status (Graphics::Flush and the like).
template <class Fn, class... A>
Status InvokeQuietly(const char* name, A&&... args) {
  void* address = FindFlatFunction(name);
  if (!address) return kStatusNotImplemented;
  return static_cast<Status>(Signature<Fn>::Call(address, std::forward<A>(args)...));
}

// A getter of one value: `Value` starts at 0 and is passed last by address.
template <class Value, class Fn, class... A>
Value Get(const char* name, A&&... args) {
  Value value{};
  Invoke<Fn>(name, std::forward<A>(args)..., &value);
  return value;
}

// An array's contiguous elements for GDI+: a null pointer when it is empty.
template <class T>
T* Data(std::vector<T>& array) {
  return array.empty() ? nullptr : array.data();
}
template <class T>
const T* Data(const std::vector<T>& array) {
  return array.empty() ? nullptr : array.data();
}
template <class T>
int Count(const std::vector<T>& array) {
  return static_cast<int>(array.size());
}

}  // namespace draw::flat

// One flat call by its GDI+ name; yields the status.
#define GDIP_CALL(name, ...) ::draw::flat::Invoke<decltype(&::Gdiplus::DllExports::name)>(#name, __VA_ARGS__)
// The same, true exactly when the status is Ok.
#define GDIP_OK(name, ...) (GDIP_CALL(name, __VA_ARGS__) == ::draw::kStatusOk)
// A one-value getter: the value of type `type` the flat function writes last.
#define GDIP_GET(type, name, ...) \
  ::draw::flat::Get<type, decltype(&::Gdiplus::DllExports::name)>(#name, __VA_ARGS__)
// A flat call whose status is not stored.
#define GDIP_QUIET(name, ...) \
  ::draw::flat::InvokeQuietly<decltype(&::Gdiplus::DllExports::name)>(#name, __VA_ARGS__)
// Deletes the native object held in `copy`: false at once, status
// untouched, when the wrapper is empty.
#define GDIP_DELETE(name, copy) ((copy) == nullptr ? false : Released(GDIP_CALL(name, copy)))
