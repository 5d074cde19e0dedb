#pragma once

// What a test's update server answers, by path: set by the test, read on the
// server's threads. FeedServer serves one over HTTPS:
//
//   FeedServer updates;
//   updates.feed.set("/latest.json", {.status = 200, .body = manifest.dump(), .drip = false});
//   ... updates.server.url("/latest.json"), trusting updates.identity.certificate_file()

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/http/loopback_server.hpp"

namespace test_support::updates {

class Feed {
 public:
  // A body of `bytes` bytes made up as the client takes them, so that a test
  // can offer gigabytes for nothing and see how much of it was taken.
  struct Flood {
    std::uint64_t bytes = 0;
    bool announced = false;  // with its Content-Length; else chunked, with none
  };

  struct Answer {
    int status = 200;
    std::string body;
    bool drip = false;                          // one byte every 100 ms for five seconds instead of the body
    std::optional<Flood> flood = std::nullopt;  // instead of the body
  };

  // How a flood answer ended: the bytes handed to the connection, and
  // whether that was all of them or the client went away first.
  struct FloodEnd {
    std::uint64_t sent = 0;
    bool completed = false;
  };

  // Every later request for `path` gets this answer.
  void set(const std::string& path, Answer answer);
  // The next requests for `path` get these answers in turn; the last one repeats.
  void set_in_turn(const std::string& path, std::vector<Answer> answers);

  // Requests received, for any path or for one path.
  int requests() const;
  int requests(const std::string& path) const;

  // Waits until the flood answer to the last request for `path` has ended.
  FloodEnd wait_for_flood_end(const std::string& path);

  // Answers 404 for a path without answers.
  void serve(const httplib::Request& request, httplib::Response& response);

 private:
  struct Turns {
    std::vector<Answer> answers;
    std::size_t served = 0;
  };

  void flood(const std::string& path, Flood flood, httplib::Response& response);
  void record_flood_end(const std::string& path, FloodEnd end);

  mutable std::mutex mutex_;
  std::condition_variable flood_ended_;
  std::map<std::string, Turns> answers_;
  std::map<std::string, int> requests_;
  std::map<std::string, FloodEnd> flood_ends_;  // of floods that ended and were not waited for yet
};

// A feed on an HTTPS loopback server of its own, whose throw-away
// certificate only the test's settings trust.
struct FeedServer {
  test_support::http::SelfSignedCertificate identity;
  Feed feed;
  test_support::http::LoopbackServer server{
      identity, [this](httplib::Server& routes) {
        routes.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
          feed.serve(request, response);
        });
      }};
};

}  // namespace test_support::updates
