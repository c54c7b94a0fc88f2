/*
 * Copies an RCDATA resource out of the running program's module into a string.
 */
#include "runtime/Resources.h"

#include <windows.h>

namespace runtime {

bool LoadResourceBytes(const char* name, std::string& bytes) {
  bytes.clear();
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  // The pointer refers to the module's own mapped data, so nothing is unlocked or freed, and the
  // bytes are copied with their explicit size because they may contain nulls.
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return false;
  bytes.assign(static_cast<const char*>(data), size);
  return true;
}

}  // namespace runtime
