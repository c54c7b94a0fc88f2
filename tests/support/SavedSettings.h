// Keeps the current user's setting overrides of the named values as they
// were and puts them back when it goes: a test may change or clear them
// without undoing what the test prefix set (such as the loopback pages
// that keep every test off the network).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Settings.h"

namespace testsupport {

class SavedSettings {
 public:
  explicit SavedSettings(std::vector<std::string> names) {
    for (auto& name : names) saved_.emplace_back(name, Read(name));
  }
  SavedSettings(const SavedSettings&) = delete;
  SavedSettings& operator=(const SavedSettings&) = delete;
  ~SavedSettings() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        runtime::SetSetting(name, *value);
      } else {
        runtime::ClearSetting(name);
      }
    }
  }

 private:
  static std::optional<std::string> Read(const std::string& name) {
    DWORD size = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, runtime::kSettingsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    std::string value(size, '\0');
    if (RegGetValueA(HKEY_CURRENT_USER, runtime::kSettingsKey, name.c_str(), RRF_RT_REG_SZ, nullptr, value.data(),
                     &size) != ERROR_SUCCESS)
      return std::nullopt;
    value.resize(value.find('\0') == std::string::npos ? size : value.find('\0'));
    return value;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testsupport
