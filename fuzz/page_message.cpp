// A page's invoke message as the "vanto" message handler receives it: a
// string made the transport's way (a key, the name as JSON, "a" + args or
// "b" + bytes or nothing) with each part any text, any text at all, or no
// string; the web view's own key the fixed one or, for a view whose key is
// unknown, empty.
// A message is refused as not from the main frame exactly when it is no
// string or does not begin with the view's key and a line feed (always, for
// an empty own key). An accepted message whose name was written as JSON
// keeps that name; raw bytes, encoded again, give back the text they came
// from; args give the JSON value that, written out and read again, is the
// same value; nothing after the name gives an empty object. Every other
// refusal is a text. The reply carries the answer so that the page reads
// back the same value (a text that is not UTF-8 with U+FFFD for its faults).
// A plugin name splits at its first "|" into a family without "|" and the
// rest, which put together again give back the name.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/plugin_command.hpp"
#include "fuzz_check.hpp"
#include "platform/gtk/ipc_message.hpp"
#include "support/json.hpp"
#include "support/text/base64.hpp"
#include "support/text/utf8.hpp"

namespace {

using support::Json;

constexpr std::string_view own_key = "0123456789abcdef0123456789abcdef";

// A text that is not UTF-8 (a JSON reader's error quotes the bytes it read)
// reaches the page with U+FFFD in place of its faults; any other value as it
// is.
void check_reply(const framework::InvokeAnswer& answer) {
  const auto reply = support::parse_json(platform::gtk::ipc_reply_json(answer));
  fuzz::require(reply.has_value() && reply->is_object() && reply->size() == 2,
                "a reply is a JSON object of two members");
  const char* member = answer.ok ? "value" : "error";
  fuzz::require(reply->value("ok", !answer.ok) == answer.ok && reply->contains(member),
                "a reply says ok and carries the answer");
  const Json& value = (*reply)[member];
  if (answer.value.is_string() && !support::text::is_valid_utf8(answer.value.get_ref<const std::string&>())) {
    fuzz::require(value.is_string(), "a text that is not UTF-8 still reaches the page as a text");
    return;
  }
  fuzz::require(value == answer.value, "a reply carries the answer's value as it is");
}

void check_plugin_name(std::string_view name) {
  const auto split = framework::split_plugin_name(name);
  if (!framework::is_plugin_name(name) ||
      name.substr(framework::plugin_name_prefix.size()).find('|') == std::string_view::npos) {
    fuzz::require(!split, "only a plugin name with a \"|\" splits");
    return;
  }
  fuzz::require(split.has_value(), "a plugin name with a \"|\" splits");
  fuzz::require(split->family.find('|') == std::string_view::npos, "the family ends at the first \"|\"");
  fuzz::require(
      std::string(framework::plugin_name_prefix) + std::string(split->family) + "|" + std::string(split->command) ==
          name,
      "a split plugin name puts together again into the name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string expected_key = input.ConsumeBool() ? std::string(own_key) : std::string();
  std::optional<std::string> text;
  // The name, when the message is made as the transport makes it: the own
  // key, then the name as JSON.
  std::optional<std::string> written_name;
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
    case 1: {
      const bool other_key = input.ConsumeBool();
      const std::string key = other_key ? input.ConsumeRandomLengthString() : std::string(own_key);
      std::string name_part = input.ConsumeRandomLengthString();
      if (input.ConsumeBool()) {
        if (!other_key) written_name = name_part;
        name_part = support::dump_json(Json(name_part));
      }
      text = key + "\n" + name_part + "\n" + input.ConsumeRemainingBytesAsString();
      break;
    }
    case 2:
      text = input.ConsumeRemainingBytesAsString();
      break;
    default:
      break;
  }

  const auto decoded =
      platform::gtk::decode_ipc_message(text ? std::optional<std::string_view>(*text) : std::nullopt, expected_key);
  const bool key_matches = text && !expected_key.empty() && text->size() > expected_key.size() &&
                           text->compare(0, expected_key.size(), expected_key) == 0 &&
                           (*text)[expected_key.size()] == '\n';
  if (!key_matches) {
    fuzz::require(!decoded && decoded.error() == platform::gtk::refused_message_text,
                  "a message without the view's key is refused as not from the main frame");
    return 0;
  }
  // What follows the name's line: nothing, or a kind and what it says.
  const std::string_view after_key = std::string_view(*text).substr(expected_key.size() + 1);
  const auto name_end = after_key.find('\n');
  const std::string_view tail =
      name_end == std::string_view::npos ? std::string_view() : after_key.substr(name_end + 1);
  if (written_name) {
    fuzz::require(decoded || !tail.empty(), "a named message without arguments is taken");
    if (support::text::is_valid_utf8(*written_name)) {
      fuzz::require(!decoded || decoded->name == *written_name, "a name written as JSON arrives as it was");
    }
  }
  if (!decoded) {
    fuzz::require(decoded.error() != platform::gtk::refused_message_text && !decoded.error().empty(),
                  "any other refusal says what is malformed");
    check_reply({false, decoded.error()});
    return 0;
  }

  fuzz::require(name_end != std::string_view::npos, "an accepted message has its name's line");
  check_plugin_name(decoded->name);
  if (tail.empty()) {
    const auto* arguments = std::get_if<Json>(&decoded->payload);
    fuzz::require(arguments != nullptr && *arguments == Json::object(), "no arguments are an empty object");
    return 0;
  }
  fuzz::require(tail.front() == 'a' || tail.front() == 'b', "only args and bytes are taken");
  if (tail.front() == 'b') {
    const auto* bytes = std::get_if<framework::RawBytes>(&decoded->payload);
    fuzz::require(bytes != nullptr, "bytes give raw bytes");
    fuzz::require(support::text::encode_base64(bytes->bytes) == tail.substr(1),
                  "the raw bytes encode again into the text they came from");
    return 0;
  }
  const auto* arguments = std::get_if<Json>(&decoded->payload);
  fuzz::require(arguments != nullptr, "args give JSON");
  const auto again = support::parse_json(support::dump_json(*arguments));
  fuzz::require(again && *again == *arguments, "the arguments written out read back as the same value");
  check_reply({true, *arguments});
  if (support::text::is_valid_utf8(decoded->name)) check_reply({false, decoded->name});
  return 0;
}
