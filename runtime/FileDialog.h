// The file-open common dialog. It keeps the last confirmed file name: a
// cancelled dialog leaves the earlier name in place.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace runtime {

// What the open dialog is given and gives back. fileName holds the current
// name on entry and the chosen one when the presenter confirms.
struct FileOpenRequest {
  std::string filter;  // "description|pattern|description|pattern..."
  std::string fileName;
  HWND owner = nullptr;
};

// Shows the dialog; true when the user confirmed a file. Tests replace it.
using FileOpenPresenter = std::function<bool(FileOpenRequest&)>;

// Installs a presenter and returns the previous one (empty = GetOpenFileNameA).
FileOpenPresenter SetFileOpenPresenter(FileOpenPresenter presenter);

// Converts "desc|pattern|..." into the NUL-separated, double-NUL-terminated
// form of OPENFILENAMEA::lpstrFilter.
std::string ToNativeFilter(const std::string& filter);

class FileDialog {
 public:
  // The filter as "description|pattern" pairs separated by '|'.
  void SetFilter(const std::string& filter) { filter_ = filter; }
  const std::string& Filter() const { return filter_; }

  // Shows the file-open dialog; true when a file was confirmed, whose full
  // path becomes FileName(). Cancelling keeps the previous FileName().
  bool ShowOpen(HWND owner = nullptr);

  // The last confirmed file name, empty before the first confirmation.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }

 private:
  std::string filter_;
  std::string fileName_;
};

}  // namespace runtime
