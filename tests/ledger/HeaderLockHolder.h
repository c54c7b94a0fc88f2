// Another process that holds the header byte lock of a record file while a
// test runs: a second instance of the test binary, started on the one test
// that does the holding, ordered with two named events.
#pragma once

#include <windows.h>

#include <string>

namespace ledger_test {

class HeaderLockHolder {
public:
    // Starts the helper on the file and waits (at most a few seconds) until
    // it holds the lock. Held() tells whether that worked.
    explicit HeaderLockHolder(const std::string& path);
    // Lets the helper release the lock and waits for it to end.
    ~HeaderLockHolder();
    HeaderLockHolder(const HeaderLockHolder&) = delete;
    HeaderLockHolder& operator=(const HeaderLockHolder&) = delete;

    bool Held() const { return held_; }

private:
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
    HANDLE process_ = nullptr;
    bool held_ = false;
};

}  // namespace ledger_test
