/*
 * Starts a Python helper as a separate process and talks to it only through files in a fresh work
 * folder: the constructor launches it and waits for "port", the destructor writes "stop", waits
 * for "stopped" and removes the folder. The file helpers read and write what is exchanged there.
 * The socket functions share one routine that binds a system-chosen loopback port, which is then
 * either closed to get refusals or left listening without accepting.
 */
#include "LoopbackPeer.h"

#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {
constexpr const char* Python = "/usr/bin/python3";
constexpr DWORD StartTimeoutMs = 10000;
constexpr DWORD StopTimeoutMs = 3000;
constexpr DWORD PollMs = 20;

std::atomic<int> peerCount{0};

// The host's /tmp as the system drive maps it.
constexpr const char* UnixTemp = "/tmp/";
constexpr const char* WindowsTemp = "Z:\\tmp\\";

struct WinsockUser {
  WinsockUser() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
};
// Constructed before main runs, so Winsock is already started when a test opens its first socket.
WinsockUser winsock;

// Checks every 20 ms, so 10000 ms allows 500 checks. A time-out of 0 skips the loop and returns
// false without looking.
bool WaitForFile(const std::string& path, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += PollMs) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(PollMs);
  }
  return false;
}

void RemoveFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Following "." or ".." would recurse without end. The continue still evaluates the loop
      // condition, so the search moves on.
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(path);
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // Comes last because Windows removes only empty directories.
  RemoveDirectoryA(folder.c_str());
}
}  // namespace

PythonPeer::PythonPeer(const char* script, const std::vector<std::string>& args) {
  // Process id, counter and tick count keep folders apart between test processes and between peers
  // of one process.
  std::string name = "quenlark-peer-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(++peerCount) + "-" + std::to_string(GetTickCount());
  unixFolder_ = UnixTemp + name;
  windowsFolder_ = WindowsTemp + name;
  CreateDirectoryA(windowsFolder_.c_str(), nullptr);
  CreateDirectoryA(PathOf("pages").c_str(), nullptr);

  std::string command = std::string(Python) + " " + QUENLARK_PEERS_DIR + "/" + script + " " + unixFolder_;
  // Arguments are joined unquoted, so one containing a space would reach the script as two.
  for (const std::string& arg : args) command += " " + arg;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA takes a writable, null-terminated command line, hence the copy.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
  // Closing the handles does not end the process; the "stop" file does that.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (WaitForFile(PathOf("port"), StartTimeoutMs)) port_ = std::atoi(ReadFileText(PathOf("port")).c_str());
}

PythonPeer::~PythonPeer() {
  WriteFileBytes(PathOf("stop"), "");
  // A peer that gave no port is not waited for.
  WaitForFile(PathOf("stopped"), port_ ? StopTimeoutMs : 0);
  RemoveFolder(windowsFolder_);
}

std::string PythonPeer::PathOf(const std::string& name) const { return windowsFolder_ + "\\" + name; }

std::vector<std::string> PythonPeer::FilesStartingWith(const std::string& prefix) const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(PathOf(prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    // The peers write "x.tmp" first and rename it when complete.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".tmp") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::map<std::string, std::string> ReadKeyValues(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(ReadFileText(path));
  std::string line;
  while (std::getline(lines, line)) {
    size_t tab = line.find('\t');
    // Splits at the first tab: "a<TAB>b<TAB>c" gives "a" the value "b<TAB>c". Lines without a tab
    // are skipped, and a repeated key keeps its last value.
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, so that 0xE9 yields indexes 14 and 9 ("e9") and not a negative one.
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

namespace {
SOCKET BoundLoopbackSocket(int& port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port; getsockname then tells which.
  address.sin_port = 0;
  int size = sizeof address;
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    port = 0;
    return INVALID_SOCKET;
  }
  port = ntohs(address.sin_port);
  return s;
}
}  // namespace

int RefusingPort() {
  int port = 0;
  SOCKET s = BoundLoopbackSocket(port);
  if (s != INVALID_SOCKET) closesocket(s);
  return port;
}

SilentListener::SilentListener() {
  socket_ = BoundLoopbackSocket(port_);
  // The system completes connections into the backlog by itself, so clients connect although
  // accept is not called.
  if (socket_ != INVALID_SOCKET && listen(socket_, SOMAXCONN) != 0) {
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
    port_ = 0;
  }
}

SilentListener::~SilentListener() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

}  // namespace testsupport
