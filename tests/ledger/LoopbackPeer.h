// Loopback peers for the network tests: helper servers run by the host's
// python, steered through files in a work folder; and two bare sockets, one
// that refuses and one that accepts and never answers.
#pragma once

#include <winsock2.h>

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A script from tests/ledger/peers run as "/usr/bin/python3 script folder args...".
// The script writes the port it listens on to "port" in the folder, serves
// until "stop" appears there and then writes "stopped".
class PythonPeer {
 public:
  PythonPeer(const char* script, const std::vector<std::string>& args = {});
  ~PythonPeer();
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  // 0 when the peer did not come up within the start time-out.
  int Port() const { return port_; }

  // Windows path of a file in the work folder.
  std::string PathOf(const std::string& name) const;

  // Lists the files of the work folder whose names start with `prefix`.
  std::vector<std::string> FilesStartingWith(const std::string& prefix) const;

 private:
  std::string unixFolder_;
  std::string windowsFolder_;
  int port_ = 0;
};

// Reads a file written by a peer; empty when missing.
std::string ReadFileText(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Reads "key<TAB>value" lines.
std::map<std::string, std::string> ReadKeyValues(const std::string& path);

// Lower-case hex of bytes, as the peers write them.
std::string Hex(const std::string& bytes);

// A loopback port on which nothing listens (connections are refused).
int RefusingPort();

// A listening socket that never accepts: connecting succeeds, nothing is ever said.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

}  // namespace testsupport
