#pragma once

// A one-shot answer channel shared by copies: the first answer wins, later
// ones are ignored, and when the last copy goes away unanswered the fallback
// answer is sent, so whoever waits on the other end never waits forever.

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace framework {

template <class Answer>
class OneShot {
 public:
  using Sink = std::function<void(Answer)>;

  OneShot(Sink sink, Answer fallback) : state_(std::make_shared<State>(std::move(sink), std::move(fallback))) {}

  void answer(Answer answer) const {
    Sink sink;
    {
      std::lock_guard lock(state_->mutex);
      sink = std::exchange(state_->sink, nullptr);
    }
    if (sink) sink(std::move(answer));
  }

  bool answered() const {
    std::lock_guard lock(state_->mutex);
    return !state_->sink;
  }

 private:
  struct State {
    State(Sink s, Answer f) : sink(std::move(s)), fallback(std::move(f)) {}
    ~State() {
      if (sink) sink(std::move(fallback));
    }
    std::mutex mutex;
    Sink sink;
    Answer fallback;
  };
  std::shared_ptr<State> state_;
};

}  // namespace framework
