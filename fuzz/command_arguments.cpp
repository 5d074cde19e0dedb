// The dispatcher's reading of a command's arguments, from any bytes: text
// that parses as JSON is the arguments, anything else a byte body. Each of
// the three readers, for the keys "project" and "enabled", must give a value
// exactly when the contract's type is there (a string; a string or nothing;
// an array of strings), that value unchanged, and otherwise an error naming
// the key and the command.

#include "shell/command_arguments.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/invocation.hpp"
#include "fuzz_check.hpp"
#include "support/json.hpp"

namespace {

using support::Json;

const Json* member(const framework::Payload& payload, const std::string& key) {
  const Json* arguments = std::get_if<Json>(&payload);
  if (arguments == nullptr || !arguments->is_object()) return nullptr;
  const auto found = arguments->find(key);
  return found == arguments->end() ? nullptr : &*found;
}

bool names_key_and_command(const std::string& error, const std::string& key) {
  return error.starts_with("invalid args `" + key + "` for command `open_project`: ");
}

void check_key(const framework::Invocation& invocation, const std::string& key) {
  const Json* value = member(invocation.payload, key);

  const auto text = shell::text_argument(invocation, key);
  if (value != nullptr && value->is_string()) {
    fuzz::require(text && *text == value->get<std::string>(), "a string argument is read as it is");
  } else {
    fuzz::require(!text && names_key_and_command(text.error(), key), "a required text refuses anything else");
  }

  const auto optional = shell::optional_text_argument(invocation, key);
  const bool bytes = std::holds_alternative<framework::RawBytes>(invocation.payload);
  if (!bytes && (value == nullptr || value->is_null())) {
    fuzz::require(optional && !optional->has_value(), "a missing or null optional text is none");
  } else if (value != nullptr && value->is_string()) {
    fuzz::require(optional && *optional == value->get<std::string>(), "an optional string is read as it is");
  } else {
    fuzz::require(!optional && names_key_and_command(optional.error(), key), "an optional text refuses other types");
  }

  const auto list = shell::text_list_argument(invocation, key);
  bool all_strings = value != nullptr && value->is_array();
  std::vector<std::string> expected;
  if (all_strings) {
    for (const Json& item : *value) {
      if (!item.is_string()) {
        all_strings = false;
        break;
      }
      expected.push_back(item.get<std::string>());
    }
  }
  if (all_strings) {
    fuzz::require(list && *list == expected, "an array of strings is read as it is, in order");
  } else {
    fuzz::require(!list && names_key_and_command(list.error(), key), "a text list refuses anything else");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = support::parse_json(text);
  framework::Payload payload =
      parsed ? framework::Payload(std::move(*parsed)) : framework::Payload(framework::RawBytes{std::string(text)});
  const framework::Invocation invocation{
      .name = "open_project",
      .payload = std::move(payload),
      .webview = "launcher",
      .page_url = "app://localhost/",
      .responder = framework::InvokeResponder("open_project", [](framework::InvokeAnswer) {}),
  };
  check_key(invocation, "project");
  check_key(invocation, "enabled");
  return 0;
}
