/*
 * Wraps one accepted socket as the library's Stream. next_request reads ahead until a whole
 * request head is in buffer_, keeps its method and header lines in head_, and leaves those bytes
 * unconsumed. The library's later read calls take them from the buffer first and only then from
 * the socket; begin_ marks how much has been handed out.
 */
#include "head_keeping_stream.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <set>

namespace stand_in {

namespace {

// A head larger than this is left to the library, which refuses it.
constexpr std::size_t largest_head = 64 * 1024;

// The methods cpp-httplib 0.11 accepts in a request line.
bool library_knows(const std::string& method) {
  // Looked up by exact, case-sensitive spelling, so "get" counts as unknown and is rewritten to
  // POST.
  static const std::set<std::string> known = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                              "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
  return known.contains(method);
}

void address_of(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  // On failure, ip and port are left as the caller passed them.
  if ((peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0) return;
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size());
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text.data(), text.size());
    port = ntohs(v6->sin6_port);
  }
  // For a family other than IPv4 or IPv6, text stays empty and so does ip.
  ip = text.data();
}

}  // namespace

HeadKeepingStream::HeadKeepingStream(int socket, time_t read_timeout_seconds, time_t write_timeout_seconds)
    : socket_(socket), read_timeout_(read_timeout_seconds), write_timeout_(write_timeout_seconds) {}

bool HeadKeepingStream::wait_for(short events, time_t seconds) const {
  pollfd entry{.fd = socket_, .events = events, .revents = 0};
  // Seconds become poll's milliseconds: a 60 s limit is 60000. The result is false on timeout and
  // on any error other than EINTR.
  const int timeout = static_cast<int>(seconds * 1000);
  while (true) {
    const int ready = ::poll(&entry, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

bool HeadKeepingStream::fill(time_t seconds) {
  if (!wait_for(POLLIN, seconds)) return false;
  // Compacts only when every buffered byte has been handed out, so bytes not yet read never move.
  if (begin_ > 0 && begin_ == buffer_.size()) {
    buffer_.clear();
    begin_ = 0;
  }
  std::array<char, 16 * 1024> chunk{};
  while (true) {
    const ssize_t got = ::recv(socket_, chunk.data(), chunk.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer_.append(chunk.data(), static_cast<std::size_t>(got));
    return true;
  }
}

bool HeadKeepingStream::next_request(time_t idle_seconds) {
  head_ = {};
  if (unread() == 0 && !fill(idle_seconds)) return false;
  // A client speaking TLS to this plain server opens with a handshake
  // record (0x16), which no request line begins with, and then waits for an
  // answer: it gets the closed connection at once instead of the read limit.
  if (buffer_[begin_] == '\x16') return false;
  std::size_t head_end;
  while ((head_end = buffer_.find("\r\n\r\n", begin_)) == std::string::npos) {
    // A head past largest_head is handed on with head_ left empty, and the library then reads and
    // refuses it itself.
    if (unread() > largest_head) return true;
    if (!fill(read_timeout_)) return false;
  }
  return keep_head(head_end);
}

bool HeadKeepingStream::keep_head(std::size_t head_end) {
  const std::size_t line_end = buffer_.find("\r\n", begin_);
  const std::size_t method_end = buffer_.find(' ', begin_);
  // Without a space before the first line break there is no method: head_ stays empty and the
  // bytes reach the library untouched.
  if (method_end == std::string::npos || method_end > line_end) return true;  // the library answers 400
  head_.method = buffer_.substr(begin_, method_end - begin_);
  // For "GET / HTTP/1.1\r\nHost: a\r\n\r\n", line_end is 14 and head_end is 23, so the single line
  // "Host: a" is kept. With no header lines, head_end equals line_end and nothing is kept.
  for (std::size_t at = line_end + 2; at < head_end + 2;) {
    const std::size_t end = buffer_.find("\r\n", at);
    head_.header_lines.push_back(buffer_.substr(at, end - at));
    at = end + 2;
  }
  // Done last: the rewrite changes the buffer's length, so line_end and head_end are stale
  // afterwards.
  if (!library_knows(head_.method)) {
    buffer_.replace(begin_, method_end - begin_, "POST");
  }
  return true;
}

// Buffered bytes count as readable at once, because polling the socket cannot see them.
bool HeadKeepingStream::is_readable() const { return unread() > 0 || wait_for(POLLIN, read_timeout_); }

bool HeadKeepingStream::is_writable() const { return wait_for(POLLOUT, write_timeout_); }

ssize_t HeadKeepingStream::read(char* ptr, size_t size) {
  // Buffered bytes are handed out first and never mixed with socket bytes in one call: 10 unread
  // bytes and a size of 4096 give 10.
  if (unread() > 0) {
    const std::size_t taken = std::min(size, unread());
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    return static_cast<ssize_t>(taken);
  }
  // Returns -1 on timeout; a recv of 0 tells the library that the peer closed.
  if (!wait_for(POLLIN, read_timeout_)) return -1;
  while (true) {
    const ssize_t got = ::recv(socket_, ptr, size, 0);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

ssize_t HeadKeepingStream::write(const char* ptr, size_t size) {
  if (!wait_for(POLLOUT, write_timeout_)) return -1;
  while (true) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE.
    const ssize_t sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    return sent;
  }
}

void HeadKeepingStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  address_of(socket_, true, ip, port);
}

void HeadKeepingStream::get_local_ip_and_port(std::string& ip, int& port) const {
  address_of(socket_, false, ip, port);
}

}  // namespace stand_in
