/*
 * Launches host programs through CreateProcessA and follows them through files instead of process
 * handles. A server start passes one ready file under two names: the host path goes to the script,
 * and the Windows path is polled here until it yields port and process id. Stopping reverses this
 * by deleting the ready file and polling for its ".gone" partner. The temporary folder holds these
 * files, so it has to outlive the server that uses them.
 */
#include "support/HostProcess.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {
constexpr const char* kPython = "/usr/bin/python3";
constexpr DWORD kStopTimeoutMs = 3000;
constexpr DWORD kPollMs = 20;

using UnixNameFn = char*(CDECL*)(const WCHAR*);

// A length of -1 makes the API count the terminating zero, which the final resize drops: "abc" is
// converted as 4 characters and returned as 3.
std::wstring Widen(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

// Leaves simple arguments alone. An empty one becomes "" so that it still counts as an argument,
// and a "b" becomes "a \"b\"".
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool ReadSmallFile(const std::string& path, std::string& text) {
  text.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return true;
}

// The file counts as complete as soon as it can be opened, even when empty, so writers must put it
// in place in one step. The text is meaningful only when the result is true.
bool WaitForFile(const std::string& path, unsigned timeoutMs, std::string& text) {
  ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (GetTickCount64() < deadline) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES && ReadSmallFile(path, text)) return true;
    Sleep(kPollMs);
  }
  return false;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Following ".." would carry the deletion up into the parent folder.
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileA refuses read-only files, so the attribute is cleared first. The folder
        // itself can go only once it is empty.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}
}  // namespace

std::string HostPath(const std::string& windowsPath) {
  // Wine's kernel32 exports this function and Windows' own doesn't, so it is looked up at run
  // time, once. Without it the result is an empty path.
  static auto unixName =
      reinterpret_cast<UnixNameFn>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
  if (!unixName) return std::string();
  char* name = unixName(Widen(windowsPath).c_str());
  if (!name) return std::string();
  std::string path = name;
  // Wine allocates the name on the process heap, so it is copied and then freed there.
  HeapFree(GetProcessHeap(), 0, name);
  return path;
}

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    char name[MAX_PATH];
    // GetTempPathA returns a path ending in a backslash, so none is added. Process id and counter
    // keep names apart, and a name already taken makes CreateDirectoryA fail and moves on to the
    // next number. After 100 failures path_ stays empty.
    std::snprintf(name, sizeof name, "%squenlark-%lu-%ld", base, GetCurrentProcessId(), InterlockedIncrement(&counter));
    if (CreateDirectoryA(name, nullptr)) path_ = name;
  }
}

TempFolder::~TempFolder() {
  // With an empty path RemoveTree would search "\*", the root of the current drive, so this check
  // must stay.
  if (!path_.empty()) RemoveTree(path_);
}

// Only the folder is translated, so the file need not exist yet.
std::string TempFolder::HostFile(const std::string& name) const { return HostPath(path_) + "/" + name; }

bool StartHostProgram(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + Quote(arg);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // With no application name given, the program is taken from the first word of the command line.
  // That is why argv[0] is quoted like the rest.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // For a host program Wine fills in no handles; the rest is not to be trusted then.
  if (process.hProcess) {
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return true;
}

bool RunHostProgramFor(const std::vector<std::string>& argv, const std::string& resultFile, unsigned timeoutMs,
                       std::string& result) {
  // A result left from an earlier run would otherwise end the wait at once with old data.
  DeleteFileA(resultFile.c_str());
  return StartHostProgram(argv) && WaitForFile(resultFile, timeoutMs, result);
}

bool HostServer::Start(const std::string& script, const std::vector<std::string>& args, unsigned timeoutMs) {
  // Ends a server still running from an earlier Start, since both would use the same ready file.
  Stop();
  std::string ready = folder_.File("ready");
  std::vector<std::string> argv{kPython, TestScriptDir() + "/" + script, "--ready", folder_.HostFile("ready")};
  argv.insert(argv.end(), args.begin(), args.end());
  if (!StartHostProgram(argv)) {
    error_ = "cannot start " + script;
    return false;
  }
  std::string text;
  // Both numbers must parse: "40123 771" sets port 40123 and process id 771.
  if (!WaitForFile(ready, timeoutMs, text) || std::sscanf(text.c_str(), "%d %d", &port_, &pid_) != 2) {
    error_ = script + " did not report ready within " + std::to_string(timeoutMs) + " ms";
    port_ = 0;
    return false;
  }
  return true;
}

void HostServer::Stop() {
  // A nonzero pid_ marks a running server, so repeated calls, including the one from the
  // destructor, do nothing.
  if (!pid_) return;
  std::string gone = folder_.File("ready.gone");
  DeleteFileA(folder_.File("ready").c_str());
  std::string unused;
  if (!WaitForFile(gone, kStopTimeoutMs, unused)) {
    std::fprintf(stderr, "test server %d did not stop within %lu ms\n", pid_, kStopTimeoutMs);
  }
  // The marker is removed so that the next Stop can't mistake it for its own server's answer.
  DeleteFileA(gone.c_str());
  pid_ = 0;
  port_ = 0;
}

int UnusedLoopbackPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  int port = 0;
  // The port in the address is still 0, which lets the system pick a free one, and getsockname
  // reads it back. The result is 0 if either call fails. Nothing holds the port after closesocket,
  // so use it promptly.
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  closesocket(s);
  return port;
}

std::string TestScriptDir() { return QUENLARK_TEST_SCRIPT_DIR; }

}  // namespace testsupport
