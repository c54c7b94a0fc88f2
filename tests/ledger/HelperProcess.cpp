/*
 * Runs a single test of this same binary as a child process. StartHelper sets the variables in its
 * own environment just long enough for the child to inherit a copy, then removes them. RunHelper
 * adds the wait and reads the exit code, and HelperVariable is the child's way to fetch an
 * argument.
 */
#include "HelperProcess.h"

namespace ledger_test {

HANDLE StartHelper(const std::string& testName, const HelperVariables& variables) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self + "\" --gtest_filter=" + testName;
    for (const auto& [name, value] : variables) SetEnvironmentVariableA(name.c_str(), value.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &info);
    for (const auto& [name, value] : variables) SetEnvironmentVariableA(name.c_str(), nullptr);
    if (!started) return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

bool RunHelper(const std::string& testName, const HelperVariables& variables, DWORD timeoutMs) {
    HANDLE process = StartHelper(testName, variables);
    if (!process) return false;
    DWORD code = 1;
    bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    // A helper that overruns is killed, and `ended` makes the result false.
    if (ended) GetExitCodeProcess(process, &code);
    else TerminateProcess(process, 1);
    CloseHandle(process);
    return ended && code == 0;
}

std::string HelperVariable(const char* name) {
    char value[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // A length of the buffer size or more means the value didn't fit; it is treated as not set.
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

}  // namespace ledger_test
