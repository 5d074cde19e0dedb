#pragma once

// One accepted connection as cpp-httplib reads and writes it, with the head
// of each request read ahead and kept (request_head.hpp). Reads are buffered,
// so the library's byte-by-byte reading of lines costs no system call each.
//
// A method the library does not know reaches it as POST (the head keeps the
// real one), so that extension methods can be served and recorded.

#include <httplib.h>

#include <cstddef>
#include <ctime>
#include <string>

#include "request_head.hpp"

namespace stand_in {

class HeadKeepingStream final : public httplib::Stream {
 public:
  HeadKeepingStream(int socket, time_t read_timeout_seconds, time_t write_timeout_seconds);

  // Waits up to `idle_seconds` for the next request, then reads its whole
  // head. False when the peer closed, went quiet or sent no proper head.
  bool next_request(time_t idle_seconds);
  const RequestHead& head() const { return head_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  bool wait_for(short events, time_t seconds) const;
  std::size_t unread() const { return buffer_.size() - begin_; }
  // Reads what the socket has into the buffer; false on end, error or timeout.
  bool fill(time_t seconds);
  bool keep_head(std::size_t head_end);

  int socket_;
  time_t read_timeout_;
  time_t write_timeout_;
  std::string buffer_;
  std::size_t begin_ = 0;  // bytes before this have been handed out
  RequestHead head_;
};

}  // namespace stand_in
