// A page's invoke message as the "vanto" message handler receives it: each
// of key, name, args and bytes present or missing, any text; the web view's
// own key the fixed one or, for a view whose key is unknown, empty.
// A message is refused as not from the main frame exactly when its key is
// missing or differs (always, for an empty own key). An accepted message
// keeps its name as given; raw bytes win over args and, encoded again, give
// back the text they came from; args give the JSON value that, written out
// and read again, is the same value; no args and no bytes give an empty
// object. Every other refusal is a text. The reply carries the answer so
// that the page reads back the same value (a text that is not UTF-8 with
// U+FFFD for its faults). A plugin name splits at its first
// "|" into a family without "|" and the rest, which put together again give
// back the name.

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

std::optional<std::string> maybe_text(FuzzedDataProvider& input) {
  if (!input.ConsumeBool()) return std::nullopt;
  return input.ConsumeRandomLengthString();
}

// A text that is not UTF-8 (a JSON reader's error quotes the bytes it read)
// reaches the page with U+FFFD in place of its faults; any other value as it
// is.
void check_reply(const framework::InvokeAnswer& answer) {
  const auto reply = support::parse_json(platform::gtk::ipc_reply_json(answer));
  fuzz::require(reply.has_value() && reply->is_object() && reply->size() == 2, "a reply is a JSON object of two members");
  const char* member = answer.ok ? "value" : "error";
  fuzz::require(reply->value("ok", !answer.ok) == answer.ok && reply->contains(member), "a reply says ok and carries the answer");
  const Json& value = (*reply)[member];
  if (answer.value.is_string() && !support::text::is_valid_utf8(answer.value.get_ref<const std::string&>())) {
    fuzz::require(value.is_string(), "a text that is not UTF-8 still reaches the page as a text");
    return;
  }
  fuzz::require(value == answer.value, "a reply carries the answer's value as it is");
}

void check_plugin_name(std::string_view name) {
  const auto split = framework::split_plugin_name(name);
  if (!framework::is_plugin_name(name) || name.substr(framework::plugin_name_prefix.size()).find('|') == std::string_view::npos) {
    fuzz::require(!split, "only a plugin name with a \"|\" splits");
    return;
  }
  fuzz::require(split.has_value(), "a plugin name with a \"|\" splits");
  fuzz::require(split->family.find('|') == std::string_view::npos, "the family ends at the first \"|\"");
  fuzz::require(std::string(framework::plugin_name_prefix) + std::string(split->family) + "|" +
                        std::string(split->command) == name,
                "a split plugin name puts together again into the name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string expected_key = input.ConsumeBool() ? std::string(own_key) : std::string();
  platform::gtk::IpcMessage message;
  switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0: message.key = std::string(own_key); break;
    case 1: message.key = input.ConsumeRandomLengthString(); break;
    default: break;
  }
  message.name = maybe_text(input);
  message.bytes_base64 = maybe_text(input);
  if (input.ConsumeBool()) message.args_json = input.ConsumeRemainingBytesAsString();

  const auto decoded = platform::gtk::decode_ipc_message(message, expected_key);
  const bool key_matches = message.key && !expected_key.empty() && *message.key == expected_key;
  if (!key_matches) {
    fuzz::require(!decoded && decoded.error() == platform::gtk::refused_message_text,
                  "a message without the view's key is refused as not from the main frame");
    return 0;
  }
  if (!decoded) {
    fuzz::require(decoded.error() != platform::gtk::refused_message_text && !decoded.error().empty(),
                  "any other refusal says what is malformed");
    fuzz::require(!message.name || message.bytes_base64 || message.args_json, "a named message without arguments is taken");
    if (!message.name) fuzz::require(decoded.error() == "invoke: the command name is missing", "a missing name is named");
    check_reply({false, decoded.error()});
    return 0;
  }

  fuzz::require(message.name && decoded->name == *message.name, "the command's name is the message's, unchanged");
  check_plugin_name(decoded->name);
  if (message.bytes_base64) {
    const auto* bytes = std::get_if<framework::RawBytes>(&decoded->payload);
    fuzz::require(bytes != nullptr, "raw bytes win over args");
    fuzz::require(support::text::encode_base64(bytes->bytes) == *message.bytes_base64,
                  "the raw bytes encode again into the text they came from");
    return 0;
  }
  const auto* arguments = std::get_if<Json>(&decoded->payload);
  fuzz::require(arguments != nullptr, "without raw bytes the payload is JSON");
  if (!message.args_json) {
    fuzz::require(*arguments == Json::object(), "no args are an empty object");
    return 0;
  }
  const auto again = support::parse_json(support::dump_json(*arguments));
  fuzz::require(again && *again == *arguments, "the arguments written out read back as the same value");
  check_reply({true, *arguments});
  if (support::text::is_valid_utf8(decoded->name)) check_reply({false, decoded->name});
  return 0;
}
