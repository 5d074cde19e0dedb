#pragma once

// Collects the header fields of the final response from the header lines of
// one transfer, as libcurl delivers them: a status line, field lines and an
// empty line for each response head, interim (1xx) heads first, and
// possibly trailer lines after the body.

#include <string_view>
#include <utility>
#include <vector>

#include "support/http/message.hpp"

namespace support::http {

class ResponseHeadReader {
 public:
  // One line, with or without its line ending.
  void add_line(std::string_view line);

  // The fields of the last head that started, in the order received.
  std::vector<Header> take_headers() { return std::move(headers_); }

 private:
  std::vector<Header> headers_;
  int status_ = 0;
  bool head_complete_ = false;  // a final (non-1xx) head has ended
};

}  // namespace support::http
