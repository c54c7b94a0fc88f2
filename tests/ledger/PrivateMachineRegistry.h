// Points HKEY_LOCAL_MACHINE of this process at a private key under
// HKEY_CURRENT_USER, so that tests writing the program's machine settings
// neither need rights there nor disturb other tests running at the same time.
#pragma once

#include <windows.h>

#include <string>

namespace ledger_test {

class PrivateMachineRegistry {
 public:
  // Creates (or reuses) the private key HKCU\<keyPath> and redirects
  // HKEY_LOCAL_MACHINE to it. With `owner` the key is deleted at the end.
  PrivateMachineRegistry(const std::string& keyPath, bool owner);
  PrivateMachineRegistry(const PrivateMachineRegistry&) = delete;
  PrivateMachineRegistry& operator=(const PrivateMachineRegistry&) = delete;
  ~PrivateMachineRegistry();

  bool Active() const { return key_ != nullptr; }
  const std::string& KeyPath() const { return keyPath_; }

  // A fresh key path for this process.
  static std::string NewKeyPath();

 private:
  std::string keyPath_;
  bool owner_;
  HKEY key_ = nullptr;
};

}  // namespace ledger_test
