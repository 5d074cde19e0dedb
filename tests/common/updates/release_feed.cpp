/*
 * Serves test answers by request path from state shared between the test thread and the server's
 * threads, all under one mutex. serve counts the request and picks the answer while holding the
 * lock, then builds the response outside it. Flood answers are written piece by piece as the
 * client reads them. When a flood ends, its release callback stores how it ended under the path
 * and wakes wait_for_flood_end, which takes that record out.
 */
#include "common/updates/release_feed.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace test_support::updates {

using namespace std::chrono_literals;

// One answer in turn, so it repeats for every later request.
void Feed::set(const std::string& path, Answer answer) { set_in_turn(path, {std::move(answer)}); }

void Feed::set_in_turn(const std::string& path, std::vector<Answer> answers) {
  std::lock_guard lock(mutex_);
  // Replacing the entry sets served back to 0, so a new list starts again from its first answer.
  answers_[path] = {.answers = std::move(answers), .served = 0};
}

int Feed::requests() const {
  std::lock_guard lock(mutex_);
  int total = 0;
  for (const auto& [path, count] : requests_) total += count;
  return total;
}

int Feed::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(path);
  return found != requests_.end() ? found->second : 0;
}

Feed::FloodEnd Feed::wait_for_flood_end(const std::string& path) {
  std::unique_lock lock(mutex_);
  flood_ended_.wait(lock, [&] { return flood_ends_.contains(path); });
  // extract removes the record, so the next wait for this path blocks until another flood ends; a
  // second end before any wait overwrites the first.
  return flood_ends_.extract(path).mapped();
}

void Feed::record_flood_end(const std::string& path, FloodEnd end) {
  {
    std::lock_guard lock(mutex_);
    flood_ends_[path] = end;
  }
  // Notified after the lock is released, so woken waiters do not block again at once on the mutex.
  flood_ended_.notify_all();
}

void Feed::flood(const std::string& path, Flood flood, httplib::Response& response) {
  // What the server's threads handed over so far; shared by the provider,
  // which httplib copies, and the releaser that reports the end.
  auto sent = std::make_shared<std::uint64_t>(0);
  const auto provide = [flood, sent](std::size_t offset, httplib::DataSink& sink) {
    static const std::string piece(64 * 1024, 'x');
    // offset is how far the body has got; with bytes = 100000, the calls write 65536, then 34464,
    // then see 0 left and finish.
    const std::uint64_t left = flood.bytes - offset;
    if (left == 0) {
      sink.done();
      return true;
    }
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (!sink.write(piece.data(), size)) return false;  // the client has gone
    *sent += size;
    return true;
  };
  // httplib calls this once, when it lets go of the provider; completed is its success flag, and
  // sent tells how far the body got.
  const auto report = [this, path, sent](bool completed) {
    record_flood_end(path, {.sent = *sent, .completed = completed});
  };
  if (flood.announced) {
    response.set_content_provider(
        static_cast<std::size_t>(flood.bytes), "application/octet-stream",
        [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); }, report);
  } else {
    response.set_chunked_content_provider("application/octet-stream", provide, report);
  }
}

void Feed::serve(const httplib::Request& request, httplib::Response& response) {
  std::optional<Answer> answer;
  {
    std::lock_guard lock(mutex_);
    // Counted before any answer is looked up, so requests answered 404 count too.
    ++requests_[request.path];
    if (auto found = answers_.find(request.path); found != answers_.end() && !found->second.answers.empty()) {
      Turns& turns = found->second;
      // The index is clamped to the last answer; with two answers, the third request has served =
      // 2 and gets answers[1].
      answer = turns.answers[std::min(turns.served, turns.answers.size() - 1)];
      ++turns.served;
    }
  }
  if (!answer) {
    response.status = 404;
    return;
  }
  response.status = answer->status;
  if (answer->flood) {
    flood(request.path, *answer->flood, response);
    return;
  }
  if (!answer->drip) {
    response.set_content(answer->body, "application/octet-stream");
    return;
  }
  // One byte per call after a 100 ms pause, finishing once 50 bytes are out, which takes about
  // five seconds.
  response.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
    std::this_thread::sleep_for(100ms);
    if (offset >= 50) {
      sink.done();
      return true;
    }
    return sink.write("x", 1);  // false once the client has gone
  });
}

}  // namespace test_support::updates
