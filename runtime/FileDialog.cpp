/*
 * Runs the file-open dialog behind a replaceable presenter. ShowOpen hands a request copied from
 * the object's fields to the installed presenter or to the native dialog, and takes the file name
 * back only on confirmation. The installed presenter is shared by the whole process and guarded by
 * a mutex.
 */
#include "runtime/FileDialog.h"

#include <commdlg.h>

#include <mutex>
#include <utility>
#include <vector>

namespace runtime {

namespace {
constexpr DWORD kMaxPathBytes = 4096;
constexpr UINT kGbkCodePage = 936;

std::mutex presenterLock;
FileOpenPresenter installedPresenter;

bool ShowNativeOpenDialog(FileOpenRequest& request) {
  std::string filter = ToNativeFilter(request.filter);
  std::vector<char> name(kMaxPathBytes, '\0');
  // Copies at most 4095 bytes, so the zero-filled buffer keeps its terminating NUL.
  request.fileName.copy(name.data(), name.size() - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = request.owner;
  // ToNativeFilter appends two NULs to whatever it gets, so a size of 2 means that no filter was
  // set.
  ofn.lpstrFilter = filter.size() > 2 ? filter.c_str() : nullptr;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&ofn)) return false;
  request.fileName = name.data();
  return true;
}
}  // namespace

FileOpenPresenter SetFileOpenPresenter(FileOpenPresenter presenter) {
  std::lock_guard<std::mutex> hold(presenterLock);
  return std::exchange(installedPresenter, std::move(presenter));
}

std::string ToNativeFilter(const std::string& filter) {
  // A GBK trail byte may be '|', so lead bytes carry their trail byte along.
  std::string native = filter;
  for (size_t i = 0; i < native.size(); ++i) {
    if (IsDBCSLeadByteEx(kGbkCodePage, static_cast<BYTE>(native[i])) && i + 1 < native.size()) {
      ++i;
    } else if (native[i] == '|') {
      native[i] = '\0';
    }
  }
  // The first NUL ends the last pattern, the second ends the list: "Text|*.txt" becomes "Text",
  // NUL, "*.txt", NUL, NUL.
  native.push_back('\0');
  native.push_back('\0');
  return native;
}

bool FileDialog::ShowOpen(HWND owner) {
  // The presenter is copied under the lock and called outside it, so an open dialog does not block
  // SetFileOpenPresenter.
  FileOpenPresenter presenter;
  {
    std::lock_guard<std::mutex> hold(presenterLock);
    presenter = installedPresenter;
  }
  FileOpenRequest request{filter_, fileName_, owner};
  bool confirmed = presenter ? presenter(request) : ShowNativeOpenDialog(request);
  if (confirmed && !request.fileName.empty()) {
    fileName_ = request.fileName;
    return true;
  }
  return false;
}

}  // namespace runtime
