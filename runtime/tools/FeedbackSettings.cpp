// Stores the feedback mail settings for the current Windows user:
//   quenlark-feedback-settings [--server HOST] [--account NAME] [--mailbox ADDRESS]
//                              [--password | --clear-password]
// --password asks for the password on the console without echoing it and
// stores it protected (CryptProtectData); it is never taken from the command
// line, so it stays out of shell histories and process lists.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/Settings.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

void Usage() {
  std::fprintf(stderr,
               "usage: quenlark-feedback-settings [--server HOST] [--account NAME] [--mailbox ADDRESS]\n"
               "                                  [--password | --clear-password]\n");
}

// Reads one line from the console with echo off; false when there is none.
bool ReadHiddenLine(std::string& line) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  bool console = GetConsoleMode(input, &mode) != 0;
  if (console) SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT);
  line.clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
    if (c != '\r') line += static_cast<char>(c);
  }
  if (console) SetConsoleMode(input, mode);
  std::fputc('\n', stderr);
  return c != EOF || !line.empty();
}

bool StoreSetting(const char* name, const char* value) {
  if (runtime::SetSetting(name, value)) return true;
  std::fprintf(stderr, "could not store %s\n", name);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool ok = true;
  bool askPassword = false;
  bool clearPassword = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    bool hasValue = i + 1 < argc;
    if (option == "--server" && hasValue) {
      ok = StoreSetting("FeedbackServer", argv[++i]) && ok;
    } else if (option == "--account" && hasValue) {
      ok = StoreSetting("FeedbackAccount", argv[++i]) && ok;
    } else if (option == "--mailbox" && hasValue) {
      ok = StoreSetting("FeedbackMailbox", argv[++i]) && ok;
    } else if (option == "--password") {
      askPassword = true;
    } else if (option == "--clear-password") {
      clearPassword = true;
    } else {
      Usage();
      return kExitUsage;
    }
  }
  if (argc < 2 || (askPassword && clearPassword)) {
    Usage();
    return kExitUsage;
  }
  if (clearPassword && !runtime::StoreFeedbackPassword("")) {
    std::fprintf(stderr, "could not remove the password\n");
    ok = false;
  }
  if (askPassword) {
    std::fprintf(stderr, "feedback account password: ");
    std::string password;
    if (!ReadHiddenLine(password) || password.empty()) {
      std::fprintf(stderr, "no password given\n");
      return kExitFailed;
    }
    bool stored = runtime::StoreFeedbackPassword(password);
    SecureZeroMemory(password.data(), password.size());
    if (!stored) {
      std::fprintf(stderr, "could not store the password\n");
      ok = false;
    }
  }
  return ok ? 0 : kExitFailed;
}
