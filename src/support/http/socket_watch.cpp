/*
 * Wraps an epoll set that also holds an eventfd. wake adds to the eventfd's counter, and wait
 * drains it and leaves it out of the results, so a wake alone gives an empty list. Each wait takes
 * at most 256 events into a reused list. Both descriptors are close-on-exec and are closed by the
 * destructor.
 */
#include "support/http/socket_watch.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "support/os_error.hpp"

namespace support::http {

namespace {

std::uint32_t events_for(SocketWatch::Interest interest) {
  return (interest.read ? EPOLLIN : 0U) | (interest.write ? EPOLLOUT : 0U);
}

}  // namespace

Result<std::unique_ptr<SocketWatch>> SocketWatch::create() {
  const int epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_fd < 0) return fail("The HTTP client could not watch its sockets: " + os_error_text(errno) + ".");
  const int wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // The event is built before wake_fd is checked, but the || below uses it only once wake_fd is
  // known to be valid.
  epoll_event wake_event{.events = EPOLLIN, .data = {.fd = wake_fd}};
  if (wake_fd < 0 || ::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, wake_fd, &wake_event) != 0) {
    const int error = errno;
    if (wake_fd >= 0) ::close(wake_fd);
    ::close(epoll_fd);
    return fail("The HTTP client could not watch its sockets: " + os_error_text(error) + ".");
  }
  return std::unique_ptr<SocketWatch>(new SocketWatch(epoll_fd, wake_fd));
}

SocketWatch::SocketWatch(int epoll_fd, int wake_fd) : epoll_fd_(epoll_fd), wake_fd_(wake_fd) {}

SocketWatch::~SocketWatch() {
  ::close(wake_fd_);
  ::close(epoll_fd_);
}

Status SocketWatch::watch(int fd, Interest interest) {
  epoll_event event{.events = events_for(interest), .data = {.fd = fd}};
  // MOD is tried first; ENOENT means fd is not yet in the set, so it is added with the same
  // events.
  if (::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &event) == 0) return ok();
  if (errno == ENOENT && ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) == 0) return ok();
  return fail("The HTTP client could not watch a socket: " + os_error_text(errno) + ".");
}

void SocketWatch::forget(int fd) { (void)::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr); }

void SocketWatch::wake() {
  const std::uint64_t one = 1;
  // Full only after 2^64 - 1 wake-ups nobody waited for; it is readable then anyway.
  (void)!::write(wake_fd_, &one, sizeof(one));
}

const std::vector<SocketWatch::Ready>& SocketWatch::wait(int timeout_ms) {
  ready_.clear();
  // A failed wait, such as one cut short by a signal, gives a count of -1 and so an empty list.
  const int count = ::epoll_wait(epoll_fd_, events_.data(), static_cast<int>(events_.size()), timeout_ms);
  for (int i = 0; i < count; ++i) {
    const epoll_event& event = events_[static_cast<std::size_t>(i)];
    if (event.data.fd == wake_fd_) {
      std::uint64_t given = 0;
      (void)!::read(wake_fd_, &given, sizeof(given));
      continue;
    }
    ready_.push_back({.fd = event.data.fd,
                      .readable = (event.events & EPOLLIN) != 0,
                      .writable = (event.events & EPOLLOUT) != 0,
                      .failed = (event.events & (EPOLLERR | EPOLLHUP)) != 0});
  }
  return ready_;
}

}  // namespace support::http
