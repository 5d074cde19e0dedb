#pragma once

// A request's head as it came over the wire: the method as sent and the
// header lines in the order sent, repeats kept. cpp-httplib keeps neither
// (it sorts header names and refuses methods it does not know), so the
// stand-in's server reads the head itself before the library does
// (head_keeping_server.hpp).

#include <string>
#include <vector>

namespace stand_in {

struct RequestHead {
  std::string method;                     // "GET", "PROPFIND", …
  std::vector<std::string> header_lines;  // "Name: value", without the line break
};

// The head of the request the calling thread is serving; null outside a
// request (a handler runs on the thread that read its request).
const RequestHead* current_request_head();

}  // namespace stand_in
