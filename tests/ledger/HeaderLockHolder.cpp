/*
 * Keeps one byte of a record file locked from a second process, so a test can meet a real lock
 * conflict. The constructor creates two events, starts this binary on the holder test with the
 * path and event names in its environment, and waits for the ready event. The holder locks the
 * byte, signals ready and waits for the release event, which the destructor sets. The events must
 * exist before the helper starts, because it only opens them.
 */
#include "HeaderLockHolder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "HelperProcess.h"

namespace ledger_test {
namespace {

constexpr char kPathVariable[] = "QUENLARK_LOCK_HOLDER_PATH";
constexpr char kReadyVariable[] = "QUENLARK_LOCK_HOLDER_READY";
constexpr char kReleaseVariable[] = "QUENLARK_LOCK_HOLDER_RELEASE";
constexpr char kHolderTest[] = "HeaderLockHolderProcess.HoldsHeaderByte";
constexpr DWORD kHeaderLockOffset = 16;
constexpr DWORD kStartTimeoutMs = 15000;
constexpr DWORD kHoldTimeoutMs = 30000;
constexpr DWORD kEndTimeoutMs = 5000;

}  // namespace

HeaderLockHolder::HeaderLockHolder(const std::string& path) {
    char names[2][64];
    // The process id and the object's address keep the names apart between test runs and between
    // holders alive at once.
    std::snprintf(names[0], sizeof names[0], "QuenlarkLockReady%lu_%p", GetCurrentProcessId(),
                  static_cast<void*>(this));
    std::snprintf(names[1], sizeof names[1], "QuenlarkLockRelease%lu_%p", GetCurrentProcessId(),
                  static_cast<void*>(this));
    ready_ = CreateEventA(nullptr, TRUE, FALSE, names[0]);
    release_ = CreateEventA(nullptr, TRUE, FALSE, names[1]);
    if (!ready_ || !release_) return;
    process_ = StartHelper(kHolderTest, {{kPathVariable, path},
                                         {kReadyVariable, names[0]},
                                         {kReleaseVariable, names[1]}});
    if (!process_) return;
    HANDLE waits[2] = {ready_, process_};
    // Waiting on the process as well ends the wait at once if the helper dies early. Only index 0,
    // the ready event, counts as held.
    held_ = WaitForMultipleObjects(2, waits, FALSE, kStartTimeoutMs) == WAIT_OBJECT_0;
}

HeaderLockHolder::~HeaderLockHolder() {
    if (release_) SetEvent(release_);
    if (process_) {
        // A helper that doesn't end in time is killed, which also frees its lock.
        if (WaitForSingleObject(process_, kEndTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
    if (ready_) CloseHandle(ready_);
    if (release_) CloseHandle(release_);
}

// The helper's side: holds the header byte until released.
TEST(HeaderLockHolderProcess, HoldsHeaderByte) {
    std::string path = HelperVariable(kPathVariable);
    if (path.empty()) GTEST_SKIP() << "runs only as a lock-holding helper";
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, HelperVariable(kReadyVariable).c_str());
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, HelperVariable(kReleaseVariable).c_str());
    ASSERT_TRUE(ready && release);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFile(file, kHeaderLockOffset, 0, 1, 0));
    SetEvent(ready);
    // The time limit ends the helper even if its parent never signals.
    WaitForSingleObject(release, kHoldTimeoutMs);
    UnlockFile(file, kHeaderLockOffset, 0, 1, 0);
    CloseHandle(file);
    CloseHandle(ready);
    CloseHandle(release);
}

}  // namespace ledger_test
