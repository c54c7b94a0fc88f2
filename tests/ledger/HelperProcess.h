// Helper processes for tests that need a second program: another instance
// of the test binary that runs just one helper test, which skips itself
// unless it was started this way. Arguments travel in environment variables.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace ledger_test {

using HelperVariables = std::vector<std::pair<std::string, std::string>>;

// Starts the test binary on the helper test `testName` ("Suite.Name") with
// the variables set; the process handle (close it), or nullptr.
HANDLE StartHelper(const std::string& testName, const HelperVariables& variables);

// Starts the helper and waits for it to end; true when it ran and passed.
bool RunHelper(const std::string& testName, const HelperVariables& variables, DWORD timeoutMs);

// A variable passed to this helper process; empty when not set.
std::string HelperVariable(const char* name);

}  // namespace ledger_test
