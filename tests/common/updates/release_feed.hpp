#pragma once

// What a test's update server answers, by path: set by the test, read on the
// server's threads. Route a loopback server's requests to serve():
//
//   Feed feed;
//   LoopbackServer server(identity, [&](httplib::Server& routes) {
//     routes.Get(".*", [&](const auto& request, auto& response) { feed.serve(request, response); });
//   });
//   feed.set("/latest.json", {.status = 200, .body = manifest.dump(), .drip = false});

#include <httplib.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace test_support::updates {

class Feed {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool drip = false;  // one byte every 100 ms for five seconds instead of the body
  };

  // Every later request for `path` gets this answer.
  void set(const std::string& path, Answer answer);
  // The next requests for `path` get these answers in turn; the last one repeats.
  void set_in_turn(const std::string& path, std::vector<Answer> answers);

  // Requests received, for any path or for one path.
  int requests() const;
  int requests(const std::string& path) const;

  // Answers 404 for a path without answers.
  void serve(const httplib::Request& request, httplib::Response& response);

 private:
  struct Turns {
    std::vector<Answer> answers;
    std::size_t served = 0;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Turns> answers_;
  std::map<std::string, int> requests_;
};

}  // namespace test_support::updates
