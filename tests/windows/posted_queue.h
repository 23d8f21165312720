// SPDX-License-Identifier: GPL-3.0-or-later
// The user-interface thread of the Windows probes, which have no Qt: an input or output posts its
// reports here from its sound thread, and the probe's main loop runs them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace nadrasil::testing {

class PostedQueue {
 public:
  void Post(std::function<void()> run) {
    const std::lock_guard lock(mutex_);
    queued_.push_back(std::move(run));
  }
  void RunPosted() {
    std::deque<std::function<void()>> now;
    {
      const std::lock_guard lock(mutex_);
      now.swap(queued_);
    }
    for (auto& run : now) run();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
};

}  // namespace nadrasil::testing
