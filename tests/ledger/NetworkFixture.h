// The main window loaded in-process with its network peers on loopback: an
// HTTP server for the connectivity and notice pages, the settings pointed at
// them, a recorder answering every message box, and a probe that shows
// whether the window answers while something runs.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "runtime/Window.h"
#include "support/HostProcess.h"
#include "support/MessageBoxRecorder.h"

namespace testsupport {

// Sends WM_NULL to a window from another thread every few milliseconds and
// keeps the longest answer time, until stopped. Made and stopped on the
// window's thread.
class ResponsivenessProbe {
 public:
  explicit ResponsivenessProbe(HWND window, HWND watched = nullptr);
  ~ResponsivenessProbe();
  void Stop();
  double LongestAnswerMs() const { return longestMs_; }
  int Answers() const { return answers_; }
  // Whether `watched` was seen disabled at some probe.
  bool WatchedWasDisabled() const { return watchedDisabled_; }

 private:
  std::atomic<bool> running_{true};
  std::atomic<double> longestMs_{0};
  std::atomic<int> answers_{0};
  std::atomic<bool> watchedDisabled_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// Milliseconds on a monotonic clock.
double NowMs();

// The window and the HTTP server are set up by the first suite that needs
// them and kept for all later ones.
class NetworkWindowTest : public ::testing::Test {
 public:
  static void TearDownAll();

 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // URL of a page of the HTTP server; pages are files written with WritePage.
  static std::string PageUrl(const std::string& name);
  static void WritePage(const std::string& name, const std::string& bytes);
  static void RemovePage(const std::string& name);
  // The request paths the HTTP server has seen, one a line.
  static std::string RequestLog();
  // Points the connectivity check at a page that opens (true) or a refusing port.
  static void SetNetworkReachable(bool reachable);

  static runtime::Window& Window();
  static HWND ControlHandle(const char* name);
  static std::string ControlText(const char* name);

  static HostServer* http_;
  static runtime::Window* window_;
  std::unique_ptr<MessageBoxRecorder> boxes_;
};

}  // namespace testsupport
