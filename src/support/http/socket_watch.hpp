#pragma once

// What an I/O thread sleeps on: the sockets it was told to watch, a time
// limit, and a wake-up any other thread can give. An epoll set holds the
// sockets and an eventfd, so a wait costs the same with one socket as with
// a thousand, and waking the thread is one write.
//
// watch, forget and wait belong to the one thread that waits; wake is for
// any thread. A wake-up given while the thread is busy is kept until its
// next wait, which then returns at once.
//
//   auto watch = SocketWatch::create();
//   (*watch)->watch(fd, {.read = true});
//   for (const SocketWatch::Ready& ready : (*watch)->wait(timeout_ms)) act_on(ready);

#include <sys/epoll.h>

#include <array>
#include <memory>
#include <vector>

#include "support/result.hpp"

namespace support::http {

class SocketWatch {
 public:
  struct Interest {
    bool read = false;
    bool write = false;
  };
  // One socket that is ready: what it is ready for, or that it failed
  // (an error or a hang-up, reported with whatever else it is ready for).
  struct Ready {
    int fd = -1;
    bool readable = false;
    bool writable = false;
    bool failed = false;
  };

  static Result<std::unique_ptr<SocketWatch>> create();
  ~SocketWatch();
  SocketWatch(const SocketWatch&) = delete;
  SocketWatch& operator=(const SocketWatch&) = delete;

  // Starts watching `fd`, or changes what it is watched for.
  Status watch(int fd, Interest interest);
  // Stops watching `fd`: to be called before it is closed, since a socket
  // closed while watched may go on being reported under its old number.
  void forget(int fd);

  // Any thread: the waiting thread's current or next wait returns.
  void wake();

  // Sleeps until a watched socket is ready, `timeout_ms` has passed (-1:
  // no limit) or wake was called, and gives the sockets that are ready
  // (none after a time-out or a wake-up alone). The list lives until the
  // next wait.
  const std::vector<Ready>& wait(int timeout_ms);

 private:
  SocketWatch(int epoll_fd, int wake_fd);

  const int epoll_fd_;
  const int wake_fd_;
  std::array<epoll_event, 256> events_{};
  std::vector<Ready> ready_;
};

}  // namespace support::http
