// Answers message boxes in tests without a person and records each box.
// While an object lives it is the runtime's answerer; answers are taken
// from the queue in order, then the default answer.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "runtime/MessageBox.h"

namespace testsupport {

class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int defaultAnswer = runtime::kAnswerOk) : defaultAnswer_(defaultAnswer) {
    previous_ = runtime::SetMessageBoxAnswerer([this](const runtime::MessageBoxRequest& request) {
      std::lock_guard<std::mutex> hold(lock_);
      shown_.push_back(request);
      if (answers_.empty()) return defaultAnswer_;
      int answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;
  ~MessageBoxRecorder() { runtime::SetMessageBoxAnswerer(previous_); }

  // Queues the answer of the next box not yet shown.
  void Answer(int answer) {
    std::lock_guard<std::mutex> hold(lock_);
    answers_.push_back(answer);
  }

  // The boxes shown so far, oldest first.
  std::vector<runtime::MessageBoxRequest> Shown() const {
    std::lock_guard<std::mutex> hold(lock_);
    return shown_;
  }

 private:
  mutable std::mutex lock_;
  int defaultAnswer_;
  std::deque<int> answers_;
  std::vector<runtime::MessageBoxRequest> shown_;
  runtime::MessageBoxAnswerer previous_;
};

}  // namespace testsupport
