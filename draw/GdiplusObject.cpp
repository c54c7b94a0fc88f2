/*
 * Keeps the root's handle and the class levels' copies in step, and turns GDI+ statuses into true
 * or false. Adopt, Released, Hand and TakeFrom all go through SetNativeHandle, which stores
 * without deleting.
 */
#include "draw/GdiplusObject.h"

#include <windows.h>

#include "draw/FlatBinder.h"
#include "draw/Status.h"

namespace draw {

std::atomic<std::int32_t> lastGdiplusStatus{0};

namespace {
using AllocFn = void*(WINAPI*)(std::size_t);
using FreeFn = void(WINAPI*)(void*);
}  // namespace

void GdiplusObject::SetNativeHandle(void* handle) {
  nativeHandle_ = handle;
  OnNativeHandleChanged(handle);
}

void* GdiplusObject::Allocate(std::size_t size) const {
  // Looked up by name at each call, so a missing function gives nullptr.
  auto alloc = reinterpret_cast<AllocFn>(FindFlatFunction("GdipAlloc"));
  return alloc ? alloc(size) : nullptr;
}

void GdiplusObject::Free(void* pointer) const {
  auto free = reinterpret_cast<FreeFn>(FindFlatFunction("GdipFree"));
  if (free && pointer) free(pointer);
}

void GdiplusObject::TakeFrom(GdiplusObject& other) {
  void* handle = other.GetNativeHandle();
  // Emptied before this wrapper takes the handle, so two wrappers never hold it at once.
  other.SetNativeHandle(nullptr);
  SetNativeHandle(handle);
}

bool GdiplusObject::Adopt(int status, void* const& copy) {
  SetNativeHandle(copy);
  return status == kStatusOk;
}

bool GdiplusObject::Released(int status) {
  SetNativeHandle(nullptr);
  return status == kStatusOk;
}

bool GdiplusObject::Hand(int status, GdiplusObject& receiver, void* const& handle) {
  receiver.SetNativeHandle(handle);
  return status == kStatusOk;
}

}  // namespace draw
