#pragma once

// Reads a child's output on a thread of its own and keeps every line, so a
// test can wait for the line it expects and show all of them when it fails.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

class LineReader {
 public:
  // Reads `fd` until end of file; does not own it.
  explicit LineReader(int fd);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  // Joins the thread: the writer must have closed its end (or been killed).
  ~LineReader();

  // The first line from `from` on (an index into all lines) that matches,
  // with its index; none after `timeout` or at end of output.
  std::optional<std::pair<std::size_t, std::string>> wait_for(const std::function<bool(const std::string&)>& matches,
                                                              std::chrono::milliseconds timeout, std::size_t from = 0);
  std::vector<std::string> lines() const;

 private:
  void read_all(int fd);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace e2e
