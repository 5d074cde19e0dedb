#include "support/json.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/json_builder.hpp"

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

std::unexpected<std::string> refuse_at(std::size_t line, std::size_t column, const std::string& reason) {
  return fail("parse error at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason);
}

// What the library would get wrong, found by one walk over the text:
// - it builds, copies and destroys values recursively, so a document nested
//   deeply enough overflows the stack; counting brackets outside strings
//   keeps such a value from ever being built;
// - it takes a NUL byte for the end of the input and ignores what follows,
//   though JSON text never holds one, not even inside a string.
// The walk also counts the members of each object (the colons at its own
// level), in the order the objects open, so that the builder reserves room
// for them once. Text that is not JSON at all may be miscounted here; the
// parser refuses it anyway, and a count is held to what the object's length
// allows (a member takes at least four bytes, "":0), so no text reserves
// much more room than its valid JSON could.
Result<std::vector<std::uint32_t>> screen_text(std::string_view text) {
  struct Open {
    bool object = false;
    std::size_t count = 0;  // its place in member_counts
    std::size_t start = 0;
    std::size_t colons = 0;
  };
  std::vector<std::uint32_t> member_counts;
  std::vector<Open> open;
  bool in_string = false;
  bool escaped = false;
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    ++column;
    if (c == '\0') return refuse_at(line, column, "a NUL byte is not allowed in JSON text");
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (open.size() == max_json_depth)
          return refuse_at(line, column, "nested deeper than " + std::to_string(max_json_depth) + " levels");
        open.push_back({.object = c == '{', .count = member_counts.size(), .start = at, .colons = 0});
        if (c == '{') member_counts.push_back(0);
        break;
      case ':':
        if (!open.empty()) ++open.back().colons;
        break;
      case ']':
      case '}':
        if (!open.empty()) {
          const Open closed = open.back();
          open.pop_back();
          if (closed.object) {
            const std::size_t most = std::min<std::size_t>((at - closed.start) / 4, UINT32_MAX);
            member_counts[closed.count] = static_cast<std::uint32_t>(std::min(closed.colons, most));
          }
        }
        break;
      default:
        break;
    }
  }
  return member_counts;
}

// The line and column of the byte the library stopped at, `bytes_read` the
// count it read with that byte. The library's own count puts a line feed it
// stops at in column 0 of the next line; here it is where it stands, after
// the last character of its line.
std::string position_text(std::string_view text, std::size_t bytes_read) {
  const std::size_t at = std::min(bytes_read == 0 ? 0 : bytes_read - 1, text.size());
  const std::string_view before = text.substr(0, at);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? at + 1 : at - line_start;
  return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's sentence without its own position, which position_text
// replaces.
std::string without_position(const std::string& message) {
  constexpr std::string_view positioned = "parse error at line ";
  if (!message.starts_with(positioned)) return message;
  const std::size_t end = message.find(": ");
  return end == std::string::npos ? message : message.substr(end + 2);
}

// The library reports a number too large for a double without its place;
// a second reading through the event interface gets the count of bytes it
// had read when it stopped.
class FaultOffset final : public nlohmann::json_sax<Json> {
 public:
  std::size_t bytes_read = 0;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    bytes_read = position;
    return false;
  }
};

std::size_t bytes_read_at_fault(std::string_view text) {
  FaultOffset fault;
  Json::sax_parse(text.begin(), text.end(), &fault);
  return fault.bytes_read;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  TRY_ASSIGN(const std::vector<std::uint32_t> member_counts, screen_text(text));
  try {
    Json document;
    JsonBuilder builder(document, member_counts);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return document;
  } catch (const Json::parse_error& error) {
    return fail(position_text(text, error.byte) + ": " + without_position(without_exception_id(error.what())));
  } catch (const Json::exception& error) {
    return fail(position_text(text, bytes_read_at_fault(text)) + ": " + without_exception_id(error.what()));
  }
}

std::string located_json_error(std::string_view message, std::size_t line, std::size_t column) {
  return std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<Json> parse_json_located(std::string_view text) {
  auto parsed = parse_json(text);
  if (parsed) return parsed;
  // Every parse error reads "parse error at line L, column C: <message>".
  const std::string& error = parsed.error();
  std::size_t line = 0;
  std::size_t column = 0;
  int consumed = 0;
  if (std::sscanf(error.c_str(), "parse error at line %zu, column %zu: %n", &line, &column, &consumed) == 2 &&
      consumed > 0)
    return fail(located_json_error(std::string_view(error).substr(static_cast<std::size_t>(consumed)), line, column));
  return parsed;
}

std::string dump_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace support
