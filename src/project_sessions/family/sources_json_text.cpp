// Parsing the text of sources.json. The JSON reader finds syntax faults and
// builds the values; a second walk over the text, now known to be valid
// JSON, finds the first value of a wrong type with its position, which the
// reader's values no longer carry.

#include <string>

#include "project_sessions/family/sources_json.hpp"
#include "support/json.hpp"

namespace project_sessions {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

class TypeWalk {
 public:
  explicit TypeWalk(std::string_view text) : text_(text) {
    // The reader skips a leading byte order mark; so must the walk.
    if (text_.starts_with(byte_order_mark)) at_ = byte_order_mark.size();
  }

  support::Status check() {
    skip_white_space();
    if (peek() != '{') return wrong_type("a map");
    ++at_;
    for (;;) {
      skip_white_space();
      if (peek() == '}') return support::ok();
      if (peek() == ',') {
        ++at_;
        skip_white_space();
      }
      skip_string();  // the member's name
      skip_white_space();
      ++at_;  // ':'
      skip_white_space();
      if (peek() != '"') return wrong_type("a string");
      skip_string();
      skip_white_space();
    }
  }

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

  void skip_white_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  // From the opening quote to just past the closing one.
  void skip_string() {
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
    ++at_;
  }

  std::string_view token(std::string_view allowed) const {
    std::size_t end = at_;
    while (end < text_.size() && allowed.find(text_[end]) != std::string_view::npos) ++end;
    return text_.substr(at_, end - at_);
  }

  // How serde-style readers name an unexpected value.
  std::string describe_value() const {
    switch (peek()) {
      case '[':
        return "sequence";
      case '{':
        return "map";
      case 'n':
        return "null";
      case 't':
      case 'f':
        return "boolean `" + std::string(token("truefals")) + "`";
      case '"': {
        TypeWalk copy = *this;
        copy.skip_string();
        return "string " + std::string(text_.substr(at_, copy.at_ - at_));
      }
      default: {
        const std::string_view number = token("+-0123456789.eE");
        const bool whole = number.find_first_of(".eE") == std::string_view::npos;
        return std::string(whole ? "integer `" : "floating point `") + std::string(number) + "`";
      }
    }
  }

  support::Status wrong_type(std::string_view expected) const {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at_; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    const std::string message = "invalid type: " + describe_value() + ", expected " + std::string(expected);
    return support::fail(support::located_json_error(message, line, at_ - line_start + 1));
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

support::Result<Sources> parse_sources_json(std::string_view text) {
  TRY_ASSIGN(const support::Json document, support::parse_json_located(text));
  TRY(TypeWalk(text).check());
  Sources sources;
  sources.reserve(document.size());
  for (const auto& [key, value] : document.items()) sources.push_back({key, value.get<std::string>()});
  return sources;
}

}  // namespace project_sessions
