/*
 * Reports an unrecoverable error and ends the program. FatalRuntimeError passes the code and text
 * to the installed handler, or to a message box when there is none, and then calls EndProgram
 * unless the handler leaves by an exception.
 */
#include "runtime/FatalError.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "runtime/Program.h"

namespace runtime {

namespace {
std::atomic<FatalErrorHandler> installedHandler{nullptr};

void ShowFatalErrorBox(int code, const char* text) {
  char codeText[32];
  std::snprintf(codeText, sizeof codeText, "%d", code);
  // A null text is shown as an empty line, since appending a null pointer to a string is
  // undefined.
  std::string message = std::string("运行时出错!\r\n错误代码：") + codeText + "\r\n" + (text ? text : "");
  MessageBoxA(nullptr, message.c_str(), "运行时出错!", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
}  // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) { return installedHandler.exchange(handler); }

void FatalRuntimeError(int code, const char* text) {
  FatalErrorHandler handler = installedHandler.load();
  if (handler) {
    handler(code, text);
  } else {
    ShowFatalErrorBox(code, text);
  }
  EndProgram(-1);
}

}  // namespace runtime
