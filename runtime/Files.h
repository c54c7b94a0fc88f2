// Whole files, existence and deletion, sleeping and pending messages.
// Paths are GBK (ANSI) texts.
#pragma once

#include <string>

namespace runtime {

// Reads the whole file into bytes; false (bytes emptied) when it cannot.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes bytes as the whole file, created or replaced. The bytes go to a
// temporary file beside it first, so a failed write leaves the old file.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Deletes a file; false when it was not there or could not be deleted.
bool DeleteFileAt(const std::string& path);

// True when a file (not a directory) exists at the path.
bool FileExists(const std::string& path);

// Suspends the calling thread for the given milliseconds.
void SleepMilliseconds(unsigned milliseconds);

// Dispatches every message already waiting for the calling thread, then returns.
void ProcessPendingMessages();

}  // namespace runtime
