// The JSON reader on any bytes. Whatever it accepts nests no deeper than its
// limit, holds no NUL byte, writes back as text that reads as the same value,
// and is the value the library's own reader builds with its own ordered
// objects (members in written order, a repeated name in its first place with
// its last value); whatever it refuses gets an error with its line and
// column, in the located form too.

#include "support/json.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"

namespace {

// Counts levels as the limit does: a scalar is at depth 0, "[]" at 1.
std::size_t depth(const support::Json& value) {
  std::size_t deepest = 0;
  if (value.is_array() || value.is_object()) {
    for (const auto& child : value) deepest = std::max(deepest, depth(child));
    return deepest + 1;
  }
  return 0;
}

bool located(const std::string& error) {
  static const std::regex form(R"(.* at line [0-9]+ column [0-9]+$)");
  // The message before the position may be long; only its end is looked at.
  const std::string tail = error.size() > 200 ? error.substr(error.size() - 200) : error;
  return std::regex_match(tail, form);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = support::parse_json(text);
  if (!parsed) {
    fuzz::require(parsed.error().starts_with("parse error at line "), "a refusal names its line and column");
    const auto again = support::parse_json_located(text);
    fuzz::require(!again && located(again.error()), "a located refusal puts its line and column last");
    return 0;
  }
  fuzz::require(text.find('\0') == std::string_view::npos, "no accepted text holds a NUL byte");
  fuzz::require(depth(*parsed) <= support::max_json_depth, "no accepted value nests deeper than the limit");

  const std::string written = support::dump_json(*parsed);
  const auto reread = support::parse_json(written);
  fuzz::require(reread.has_value(), "a value read writes back as JSON text");
  fuzz::require(*reread == *parsed, "a value read writes back as the same value");
  const auto library = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  fuzz::require(!library.is_discarded() &&
                    library.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) == written,
                "a value read is the one the library's own reader builds");
  fuzz::require(support::parse_json_located(text).has_value(), "both readers accept the same text");
  return 0;
}
