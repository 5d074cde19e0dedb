/*
 * Collects a child's output as lines on a background thread and lets other threads wait for one
 * that matches. read_all splits what it reads at newlines and appends each complete line to lines_
 * under mutex_, waking waiters through changed_. At end of file or a read error it keeps any
 * unterminated tail as a last line and sets ended_, after which wait_for gives up once the stored
 * lines are scanned. The destructor blocks until that end.
 */
#include "line_reader.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace e2e {

// thread_ is the last member, so mutex_, changed_ and lines_ already exist when read_all starts.
LineReader::LineReader(int fd) : thread_([this, fd] { read_all(fd); }) {}

LineReader::~LineReader() {
  if (thread_.joinable()) thread_.join();
}

void LineReader::read_all(int fd) {
  std::string pending;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(count));
    std::size_t end = 0;
    std::vector<std::string> complete;
    // Example: pending "a\nb\nc" yields "a" and "b" and keeps "c" for the next read.
    while ((end = pending.find('\n')) != std::string::npos) {
      complete.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    if (!complete.empty()) {
      std::lock_guard lock(mutex_);
      for (auto& line : complete) lines_.push_back(std::move(line));
      changed_.notify_all();
    }
  }
  std::lock_guard lock(mutex_);
  if (!pending.empty()) lines_.push_back(std::move(pending));
  ended_ = true;
  changed_.notify_all();
}

std::optional<std::pair<std::size_t, std::string>> LineReader::wait_for(
    const std::function<bool(const std::string&)>& matches, std::chrono::milliseconds timeout, std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  std::size_t next = from;
  for (;;) {
    for (; next < lines_.size(); ++next) {
      if (matches(lines_[next])) return std::pair{next, lines_[next]};
    }
    if (ended_) return std::nullopt;
    // Lines that arrive just before the deadline are still scanned once more before giving up.
    if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && next == lines_.size()) return std::nullopt;
  }
}

std::vector<std::string> LineReader::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace e2e
