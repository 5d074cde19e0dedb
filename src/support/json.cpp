#include "support/json.hpp"

#include <string>

namespace support {

namespace {

// nlohmann prefixes its messages with an id like "[json.exception.parse_error.101] ";
// the sentence after it is what a reader can act on.
std::string without_exception_id(std::string text) {
  if (!text.empty() && text.front() == '[') {
    auto end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    return fail(without_exception_id(error.what()));
  }
}

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace support
