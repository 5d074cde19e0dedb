// The text of sources.json, any bytes. What is accepted is exactly a JSON
// object of strings, read as the JSON reader reads it (file order, a member
// named twice in its first place with its last value); every refusal puts
// its line and column last, both counted from 1. A member named twice must
// be a text both times.

#include "project_sessions/family/sources_json.hpp"

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "support/json.hpp"

namespace {

bool located(const std::string& error) {
  static const std::regex form(R"(.* at line [1-9][0-9]* column [1-9][0-9]*$)");
  const std::string tail = error.size() > 200 ? error.substr(error.size() - 200) : error;
  return std::regex_match(tail, form);
}

bool is_object_of_strings(const support::Json& value) {
  if (!value.is_object()) return false;
  for (const auto& [key, member] : value.items())
    if (!member.is_string()) return false;
  return true;
}

// Every member's value as written, a member named twice included, which the
// built value no longer shows.
class EveryMemberText final : public nlohmann::json_sax<support::Json> {
 public:
  bool all_texts = true;

  bool null() override { return scalar(false); }
  bool boolean(bool) override { return scalar(false); }
  bool number_integer(number_integer_t) override { return scalar(false); }
  bool number_unsigned(number_unsigned_t) override { return scalar(false); }
  bool number_float(number_float_t, const string_t&) override { return scalar(false); }
  bool string(string_t&) override { return scalar(true); }
  bool binary(binary_t&) override { return scalar(false); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override {
    if (depth_ == 0) all_texts = false;
    return open();
  }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool scalar(bool text) {
    if (depth_ != 1 || !text) all_texts = false;
    return true;
  }
  bool open() {
    if (depth_ == 1) all_texts = false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

bool every_member_text(std::string_view text) {
  EveryMemberText walk;
  support::Json::sax_parse(text.begin(), text.end(), &walk);
  return walk.all_texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto sources = project_sessions::parse_sources_json(text);
  const auto json = support::parse_json(text);

  if (!sources) {
    fuzz::require(located(sources.error()), "a refusal puts its line and column last");
    fuzz::require(!json || !is_object_of_strings(*json) || !every_member_text(text),
                  "a JSON object of strings is accepted");
    return 0;
  }
  fuzz::require(json.has_value() && is_object_of_strings(*json) && every_member_text(text),
                "only a JSON object of strings is accepted");
  fuzz::require(sources->size() == json->size(), "one entry a distinct member");
  std::size_t i = 0;
  for (const auto& [key, value] : json->items()) {
    const project_sessions::SourceEntry& entry = (*sources)[i++];
    fuzz::require(entry.key == key && entry.path.native() == value.get<std::string>(),
                  "entries are the members in the file's order, each with its last value");
  }
  return 0;
}
