/*
 * Reads, writes and deletes registry items named by a single path. SplitItemPath cuts the path
 * into key and value name, and each operation then opens the key with just the access it needs.
 * Failures come back as false, with no error code kept.
 */
#include "runtime/Registry.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace runtime {

namespace {
const HKEY kRoot = HKEY_LOCAL_MACHINE;

struct ItemPath {
  std::string key;    // empty for the root itself
  std::string value;  // empty for the default value
};

// Splits at the last backslash: key part before, value name after.
ItemPath SplitItemPath(const std::string& itemPath) {
  size_t slash = itemPath.rfind('\\');
  // Without a backslash the whole text is a value name directly under the root.
  if (slash == std::string::npos) return {std::string(), itemPath};
  return {itemPath.substr(0, slash), itemPath.substr(slash + 1)};
}

// Holds a key handle for one scope and closes it on every return path; get() is null when the key
// could not be opened.
class OpenKey {
 public:
  OpenKey(const std::string& path, REGSAM access) {
    if (RegOpenKeyExA(kRoot, path.c_str(), 0, access, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};
}  // namespace

bool RegistryValueExists(const std::string& itemPath) {
  ItemPath item = SplitItemPath(itemPath);
  OpenKey key(item.key, KEY_QUERY_VALUE);
  // With no type, data or size requested, the query only tests for presence.
  return key.get() && RegQueryValueExA(key.get(), item.value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool ReadRegistryText(const std::string& itemPath, std::string& text) {
  text.clear();
  ItemPath item = SplitItemPath(itemPath);
  OpenKey key(item.key, KEY_QUERY_VALUE);
  if (!key.get()) return false;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), item.value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  // The spare byte keeps the buffer non-empty for a value of zero length. Should the value grow
  // between the two queries, the second one fails and so does the read.
  std::vector<BYTE> data(size + 1, 0);
  if (RegQueryValueExA(key.get(), item.value.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    DWORD number = 0;
    std::copy(data.begin(), data.begin() + sizeof number, reinterpret_cast<BYTE*>(&number));
    text = std::to_string(number);
    return true;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The stored size may or may not include a terminating null, so the bytes are taken by size and
  // trailing nulls removed afterwards.
  text.assign(reinterpret_cast<const char*>(data.data()), size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return true;
}

bool WriteRegistryText(const std::string& itemPath, const std::string& text) {
  ItemPath item = SplitItemPath(itemPath);
  HKEY key = nullptr;
  if (RegCreateKeyExA(kRoot, item.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size of a REG_SZ value includes its terminating null, hence the + 1.
  LONG result = RegSetValueExA(key, item.value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool DeleteRegistryValue(const std::string& itemPath) {
  ItemPath item = SplitItemPath(itemPath);
  OpenKey key(item.key, KEY_SET_VALUE);
  return key.get() && RegDeleteValueA(key.get(), item.value.c_str()) == ERROR_SUCCESS;
}

bool DeleteRegistryItem(const std::string& itemPath) {
  // A value wins over a key of the same path, and the key is then left alone even if deleting the
  // value fails.
  if (RegistryValueExists(itemPath)) return DeleteRegistryValue(itemPath);
  // Trailing backslashes are dropped for the key case: "A\B\" without a default value means the
  // key A\B.
  std::string keyPath = itemPath;
  while (!keyPath.empty() && keyPath.back() == '\\') keyPath.pop_back();
  if (keyPath.empty()) return false;  // never the whole hive
  if (RegDeleteTreeA(kRoot, keyPath.c_str()) != ERROR_SUCCESS) return false;
  // Some systems leave the emptied key itself behind.
  OpenKey left(keyPath, KEY_READ);
  // A key that no longer opens counts as deleted; one that still opens must be removed explicitly
  // for the call to succeed.
  return !left.get() || RegDeleteKeyA(kRoot, keyPath.c_str()) == ERROR_SUCCESS;
}

}  // namespace runtime
