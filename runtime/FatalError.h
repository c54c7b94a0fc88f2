// Fatal runtime errors: a box "运行时出错!" with the code and text, then exit code -1.
#pragma once

namespace runtime {

// Replaceable in tests, which must never hang on a box. A handler that
// returns still ends the program; a test handler usually throws instead.
using FatalErrorHandler = void (*)(int code, const char* text);

// Installs a handler and returns the previous one (nullptr = the default box).
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Reports a fatal runtime error and ends the program with exit code -1.
[[noreturn]] void FatalRuntimeError(int code, const char* text);

}  // namespace runtime
