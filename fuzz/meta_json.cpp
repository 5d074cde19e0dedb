// The runtime's meta.json, any bytes, and the titles read from it. The
// input is an id to look up, a line feed, then the text of meta.json (no
// line feed: the whole input is the text, looked up by "latin"). A refusal
// is exactly a text that is not one JSON value, and puts its line and column
// last. An accepted text names, for the looked-up id and for every member
// the text writes at its top, the title its last member of that name holds
// when that is an object whose last "title" is a string, and the id itself
// otherwise; that is read here from the text's events, not from the values
// the reader built.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "project_sessions/new_project/charset_titles.hpp"
#include "support/json.hpp"

namespace {

bool located(const std::string& error) {
  static const std::regex form(R"(.* at line [1-9][0-9]* column [1-9][0-9]*$)");
  const std::string tail = error.size() > 200 ? error.substr(error.size() - 200) : error;
  return std::regex_match(tail, form);
}

// For each member of a top-level object, the title its last writing gives:
// none when that value is no object or its last "title" is no string.
class TitlesAsWritten final : public nlohmann::json_sax<support::Json> {
 public:
  std::map<std::string, std::optional<std::string>> titles;

  bool null() override { return scalar(std::nullopt); }
  bool boolean(bool) override { return scalar(std::nullopt); }
  bool number_integer(number_integer_t) override { return scalar(std::nullopt); }
  bool number_unsigned(number_unsigned_t) override { return scalar(std::nullopt); }
  bool number_float(number_float_t, const string_t&) override { return scalar(std::nullopt); }
  bool string(string_t& text) override { return scalar(text); }
  bool binary(binary_t&) override { return scalar(std::nullopt); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (depth_ == 1 && top_is_object_) id_ = name;
    if (depth_ == 2) member_ = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool scalar(std::optional<std::string> text) {
    if (depth_ == 1 && top_is_object_) titles[id_] = std::nullopt;
    if (depth_ == 2 && entry_is_object_ && member_ == "title") titles[id_] = std::move(text);
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0) top_is_object_ = object;
    if (depth_ == 1 && top_is_object_) {
      titles[id_] = std::nullopt;
      entry_is_object_ = object;
    }
    if (depth_ == 2 && entry_is_object_ && member_ == "title") titles[id_] = std::nullopt;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool top_is_object_ = false;
  bool entry_is_object_ = false;
  std::string id_;
  std::string member_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string looked_up = "latin";
  if (const std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos) {
    looked_up = std::string(text.substr(0, line_feed));
    text.remove_prefix(line_feed + 1);
  }

  const auto titles = project_sessions::CharsetTitles::parse(text);
  const bool one_value = support::parse_json(text).has_value();
  if (!titles) {
    fuzz::require(!one_value, "one JSON value is accepted");
    fuzz::require(located(titles.error()), "a refusal puts its line and column last");
    return 0;
  }
  fuzz::require(one_value, "only one JSON value is accepted");

  TitlesAsWritten written;
  fuzz::require(support::Json::sax_parse(text.begin(), text.end(), &written), "an accepted text reads as events too");
  written.titles.try_emplace(looked_up, std::nullopt);
  for (const auto& [id, title] : written.titles) {
    fuzz::require(titles->title_of(id) == title.value_or(id),
                  "the title is the last member's string title, otherwise the id");
  }
  return 0;
}
