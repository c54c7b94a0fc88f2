/*
 * Looks up GDI+ functions by name, loading the library on first need, and lets a replacement take
 * precedence over the real address. One process-wide Binder holds the library handle and a map
 * with one Binding per name; its lock covers each lookup and change, but not the later call
 * through the returned address.
 */
#include "draw/FlatBinder.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace draw {
namespace {

constexpr const char* kLibraryName = "gdiplus.dll";

struct Binding {
  void* real = nullptr;         // from GetProcAddress, once resolved
  bool resolved = false;        // the name was looked up already
  void* replacement = nullptr;  // test seam, used instead of `real` when set
};

struct Binder {
  std::mutex lock;
  HMODULE library = nullptr;
  bool libraryTried = false;
  std::map<std::string, Binding, std::less<>> bindings;
};

Binder& TheBinder() {
  static Binder binder;
  return binder;
}

// Caller holds the lock.
void* Resolve(Binder& binder, Binding& binding, const char* name) {
  if (!binding.resolved) {
    // A failed load is remembered too, so it is not tried again for other names.
    if (!binder.libraryTried) {
      binder.library = LoadLibraryA(kLibraryName);
      binder.libraryTried = true;
    }
    if (binder.library)
      binding.real = reinterpret_cast<void*>(GetProcAddress(binder.library, name));
    // Set even when nothing was found, so a missing function stays null without another lookup.
    binding.resolved = true;
  }
  return binding.real;
}

}  // namespace

void* FindFlatFunction(const char* name) {
  Binder& binder = TheBinder();
  std::lock_guard guard(binder.lock);
  Binding& binding = binder.bindings[name];
  if (binding.replacement) return binding.replacement;
  return Resolve(binder, binding, name);
}

void* ReplaceFlatFunction(const char* name, void* replacement) {
  Binder& binder = TheBinder();
  std::lock_guard guard(binder.lock);
  Binding& binding = binder.bindings[name];
  void* previous = binding.replacement ? binding.replacement : Resolve(binder, binding, name);
  binding.replacement = replacement;
  return previous;
}

void RestoreFlatFunction(const char* name) {
  Binder& binder = TheBinder();
  std::lock_guard guard(binder.lock);
  auto found = binder.bindings.find(name);
  if (found != binder.bindings.end()) found->second.replacement = nullptr;
}

// Only the pointer is kept, so the name's characters must outlive this object; a string literal
// does.
ScopedFlatFunction::ScopedFlatFunction(const char* name, void* replacement) : name_(name) {
  ReplaceFlatFunction(name, replacement);
}

ScopedFlatFunction::~ScopedFlatFunction() { RestoreFlatFunction(name_); }

}  // namespace draw
