#include "common/updates/release_feed.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

namespace test_support::updates {

using namespace std::chrono_literals;

void Feed::set(const std::string& path, Answer answer) { set_in_turn(path, {std::move(answer)}); }

void Feed::set_in_turn(const std::string& path, std::vector<Answer> answers) {
  std::lock_guard lock(mutex_);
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

void Feed::serve(const httplib::Request& request, httplib::Response& response) {
  std::optional<Answer> answer;
  {
    std::lock_guard lock(mutex_);
    ++requests_[request.path];
    if (auto found = answers_.find(request.path); found != answers_.end() && !found->second.answers.empty()) {
      Turns& turns = found->second;
      answer = turns.answers[std::min(turns.served, turns.answers.size() - 1)];
      ++turns.served;
    }
  }
  if (!answer) {
    response.status = 404;
    return;
  }
  response.status = answer->status;
  if (!answer->drip) {
    response.set_content(answer->body, "application/octet-stream");
    return;
  }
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
