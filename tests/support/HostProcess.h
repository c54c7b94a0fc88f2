// Starting programs of the test machine itself (Linux under Wine) from a
// test: local servers and command-line tools. Wine starts an ELF program
// given to CreateProcessA but hands back no process handle, so a program
// reports through files in a private folder, and a server is stopped by
// deleting its ready file.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The host path of a Windows path (for arguments to host programs).
std::string HostPath(const std::string& windowsPath);

// A fresh private folder; removed with its files when the object goes.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::string& Path() const { return path_; }        // Windows path
  std::string HostFile(const std::string& name) const;     // host path of a file in it
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Starts a host program (argv[0] is an absolute host path); false when it
// could not be started. Arguments are quoted as needed.
bool StartHostProgram(const std::vector<std::string>& argv);

// Runs a host program that writes its result to resultFile (Windows path)
// and waits until that file appears, at most timeoutMs. The program must
// create the file atomically (write elsewhere, then rename).
bool RunHostProgramFor(const std::vector<std::string>& argv, const std::string& resultFile, unsigned timeoutMs,
                       std::string& result);

// A loopback server script run by /usr/bin/python3. The script is given
// "--ready <file>" first, writes "<port> <pid>" there atomically once it
// listens, and when that file disappears writes "<file>.gone" and exits.
class HostServer {
 public:
  HostServer() = default;
  HostServer(const HostServer&) = delete;
  HostServer& operator=(const HostServer&) = delete;
  ~HostServer() { Stop(); }

  // Starts the script with the arguments and waits up to timeoutMs for it
  // to listen. False (with the reason in Error()) when it does not.
  bool Start(const std::string& script, const std::vector<std::string>& args, unsigned timeoutMs = 10000);
  // Tells the server to end and waits (a few seconds at most) until it has.
  void Stop();

  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  // The server's private folder, for files it writes.
  const TempFolder& Folder() const { return folder_; }

 private:
  TempFolder folder_;
  int port_ = 0;
  int pid_ = 0;
  std::string error_;
};

// A loopback TCP port on which nothing listens (bound, then released).
int UnusedLoopbackPort();

// The folder of this test's scripts, as a host path (set by the build).
std::string TestScriptDir();

}  // namespace testsupport
