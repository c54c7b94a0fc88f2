// Binds GDI+ flat-API functions by name: looked up in gdiplus.dll on first
// use and cached; tests may replace any function by name.
#pragma once

namespace draw {

// Address of the flat function `name` in gdiplus.dll (or its test
// replacement), or nullptr when the library or the function is missing.
// The library is loaded on the first call and kept loaded; each name is
// looked up once. Safe to call from any thread.
void* FindFlatFunction(const char* name);

// Test seam: from now on FindFlatFunction(name) returns `replacement`.
// Returns the address that was returned before (nullptr if none).
void* ReplaceFlatFunction(const char* name, void* replacement);

// Undoes ReplaceFlatFunction for `name`; the real function is used again.
void RestoreFlatFunction(const char* name);

// Replaces one flat function for the lifetime of the object.
class ScopedFlatFunction {
 public:
  ScopedFlatFunction(const char* name, void* replacement);
  ~ScopedFlatFunction();
  ScopedFlatFunction(const ScopedFlatFunction&) = delete;
  ScopedFlatFunction& operator=(const ScopedFlatFunction&) = delete;

 private:
  const char* name_;
};

}  // namespace draw
