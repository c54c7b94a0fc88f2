// A fresh directory under the temporary folder, removed with its files.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// Makes each name from the process id and a serial counter, so directories alive together in one
// run differ. On destruction it first deletes the files directly inside, because RemoveDirectoryA
// succeeds only on an empty directory.
class ScratchDir {
public:
    ScratchDir() {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        static int serial = 0;
        path_ = std::string(base) + "qlk" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++serial);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~ScratchDir() {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                // The directory test also skips the . and .. entries. Subdirectories are not
                // descended into, so tests should create plain files only.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((path_ + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
        RemoveDirectoryA(path_.c_str());
    }
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

}  // namespace testing_support
