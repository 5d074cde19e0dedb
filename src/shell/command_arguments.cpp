/*
 * Reads one named argument of a page command out of an invocation's payload, as text, optional
 * text or a list of texts. Each public reader goes through lookup, which refuses a byte body and
 * treats a non-object payload or an absent key as none. It then checks the JSON type and builds
 * any error from prefix plus either the missing-key text or the wrong-type text.
 */
#include "shell/command_arguments.hpp"

#include "support/json.hpp"

namespace shell {

namespace {

using support::Json;

// Every error text starts this way: key "uid" of command "open_cloud_project" gives "invalid args
// `uid` for command `open_cloud_project`: ".
std::string prefix(const framework::Invocation& invocation, const std::string& key) {
  return "invalid args `" + key + "` for command `" + invocation.name + "`: ";
}

// Names the value found, for a wrong-type error; booleans and numbers also show their dumped
// value, so 3 gives "integer `3`", while strings, arrays and objects show none.
std::string type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    // Any type not listed above lands here.
    default:
      return "value";
  }
}

// The value under the key, none when absent; an error for a byte body.
support::Result<const Json*> lookup(const framework::Invocation& invocation, const std::string& key) {
  // A byte body is an error rather than none, so even an optional argument fails when the page
  // sent raw bytes.
  if (std::holds_alternative<framework::RawBytes>(invocation.payload)) {
    return support::fail(prefix(invocation, key) +
                         "a byte body was sent where a JSON object of arguments was expected");
  }
  const Json& arguments = std::get<Json>(invocation.payload);
  // JSON that is not an object (an array, a string, null) counts as having no keys: required keys
  // then report missing, optional ones give none.
  if (!arguments.is_object()) return nullptr;
  auto found = arguments.find(key);
  // The pointer points into the invocation's payload, so it is good only while that payload is
  // unchanged.
  return found == arguments.end() ? nullptr : &*found;
}

std::string missing(const framework::Invocation& invocation, const std::string& key) {
  // The key and command appear twice, in the prefix and here: key "source" of "import_kind" ends
  // in "command import_kind missing required key source".
  return prefix(invocation, key) + "command " + invocation.name + " missing required key " + key;
}

std::string wrong_type(const framework::Invocation& invocation, const std::string& key, const Json& found,
                       const char* expected) {
  // A number 3 sent where text is wanted ends in "invalid type: integer `3`, expected a string".
  return prefix(invocation, key) + "invalid type: " + type_name(found) + ", expected " + expected;
}

}  // namespace

support::Result<std::string> text_argument(const framework::Invocation& invocation, const std::string& key) {
  TRY_ASSIGN(const Json* value, lookup(invocation, key));
  if (value == nullptr) return support::fail(missing(invocation, key));
  if (!value->is_string()) return support::fail(wrong_type(invocation, key, *value, "a string"));
  return value->get<std::string>();
}

support::Result<std::optional<std::string>> optional_text_argument(const framework::Invocation& invocation,
                                                                   const std::string& key) {
  TRY_ASSIGN(const Json* value, lookup(invocation, key));
  // An explicit null is taken like an absent key; only other types fail.
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return support::fail(wrong_type(invocation, key, *value, "a string or null"));
  return std::optional<std::string>(value->get<std::string>());
}

support::Result<std::vector<std::string>> text_list_argument(const framework::Invocation& invocation,
                                                             const std::string& key) {
  TRY_ASSIGN(const Json* value, lookup(invocation, key));
  if (value == nullptr) return support::fail(missing(invocation, key));
  if (!value->is_array()) return support::fail(wrong_type(invocation, key, *value, "a sequence of strings"));
  std::vector<std::string> texts;
  for (const auto& element : *value) {
    // Elements are checked in order, and the first that is not a string fails the whole list,
    // naming that element's type; an empty array gives an empty list.
    if (!element.is_string()) return support::fail(wrong_type(invocation, key, element, "a string"));
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace shell
