/*
 * Redirects HKEY_LOCAL_MACHINE of this process to a key under HKEY_CURRENT_USER for as long as the
 * object lives. The constructor opens or creates the key and then redirects; the destructor undoes
 * both in reverse order. An owner also deletes the key and tries to remove its parents.
 */
#include "PrivateMachineRegistry.h"

#include <cstdio>

namespace ledger_test {

namespace {
constexpr const char* kTestKeyParent = "Software\\QuenlarkTests";
constexpr const char* kTestKeyRoot = "Software\\QuenlarkTests\\Machine";
}

PrivateMachineRegistry::PrivateMachineRegistry(const std::string& keyPath, bool owner)
    : keyPath_(keyPath), owner_(owner) {
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr) !=
      ERROR_SUCCESS) {
    // A null key_ is what Active() reports as failure, and it makes the destructor do nothing.
    key_ = nullptr;
    return;
  }
  if (RegOverridePredefKey(HKEY_LOCAL_MACHINE, key_) != ERROR_SUCCESS) {
    RegCloseKey(key_);
    key_ = nullptr;
  }
}

PrivateMachineRegistry::~PrivateMachineRegistry() {
  if (!key_) return;
  // Ends the redirection while the key is still open, before it is closed and perhaps deleted.
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegCloseKey(key_);
  if (!owner_) return;
  RegDeleteTreeA(HKEY_CURRENT_USER, keyPath_.c_str());
  // The common parents go with the last private key (deleting a key that
  // still has subkeys fails and leaves it).
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestKeyRoot);
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestKeyParent);
}

std::string PrivateMachineRegistry::NewKeyPath() {
  static int serial = 0;
  char path[MAX_PATH];
  // The process id separates test processes running at once, the serial the keys within one
  // process.
  std::snprintf(path, sizeof path, "%s\\%lu_%d", kTestKeyRoot, GetCurrentProcessId(), ++serial);
  return path;
}

}  // namespace ledger_test
