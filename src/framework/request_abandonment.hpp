#pragma once

// Whether a page still waits for the answer to one of its scheme requests.
// A web engine may tell that the page gave the request up (a fetch aborted,
// the page gone); the scheme's handler then stops what it started for the
// request, whose answer nobody would read. The platform tells (abandon),
// the handler says what to stop (when_abandoned), and the answer settles it
// (answered): once answered, a request is never abandoned.
//
// Thread-safe. The stop runs at most once, outside any lock of this object:
// on the thread that abandons the request, or at once on the thread that
// sets it when the page gave up before. It must not block and must not
// throw.

#include <functional>
#include <mutex>

namespace framework {

class RequestAbandonment {
 public:
  // Replaces an earlier stop not yet run; dropped once the request is answered.
  void when_abandoned(std::function<void()> stop);

  // The page gave the request up. Nothing once it is answered.
  void abandon();

  // The answer went to the page.
  void answered();

 private:
  enum class State { waiting, abandoned, answered };

  std::mutex mutex_;
  State state_ = State::waiting;
  std::function<void()> stop_;
};

}  // namespace framework
