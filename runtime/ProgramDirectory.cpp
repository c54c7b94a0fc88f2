/*
 * Finds the directory of the running program file, or returns an override when one is set. Paths
 * are scanned character by character in the ANSI code page.
 */
#include "runtime/ProgramDirectory.h"

#include <windows.h>

namespace runtime {

namespace {
std::string overriddenDirectory;

// Position of the last path separator, stepping over double-byte characters
// whose trail byte may equal '\\'; npos when there is none.
size_t LastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      last = i;
    }
  }
  return last;
}

std::string DirectoryOfProgramFile() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    // A truncated path returns the full buffer size, so only a smaller length is complete;
    // otherwise the buffer doubles, 260 to 520 and so on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t separator = LastSeparator(path);
  return separator == std::string::npos ? std::string(".") : path.substr(0, separator);
}
}  // namespace

std::string ProgramDirectory() {
  if (!overriddenDirectory.empty()) return overriddenDirectory;
  // Looked up once, on the first call without an override.
  static const std::string directory = DirectoryOfProgramFile();
  return directory;
}

void OverrideProgramDirectory(const std::string& directory) {
  overriddenDirectory = directory;
  // LastSeparator is used because the last byte may be the trail byte of a double-byte character,
  // which must stay. A lone separator is kept.
  while (overriddenDirectory.size() > 1 && LastSeparator(overriddenDirectory) == overriddenDirectory.size() - 1)
    overriddenDirectory.pop_back();
}

}  // namespace runtime
