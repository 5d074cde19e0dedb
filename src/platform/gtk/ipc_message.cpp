/*
 * Turns the string a page posts into a command name and payload, builds the reply text, and makes
 * the per-view secret. The key is checked before anything else is parsed, so an unkeyed message
 * costs one comparison. The payload is an empty JSON object, raw bytes or parsed JSON, depending
 * on the kind letter after the name.
 */
#include "platform/gtk/ipc_message.hpp"

#include <sodium.h>

#include <array>

#include "support/json.hpp"
#include "support/text/base64.hpp"

namespace platform::gtk {

namespace {

// Compares in constant time: the key is a secret.
bool begins_with_key(std::string_view message, const std::string& key) {
  // An empty key matches nothing, so it cannot admit every message. The size test leaves room for
  // the line feed after the key, and the comparison reads only key.size() bytes. For example, key
  // "ab" admits "ab\n" followed by a name.
  return !key.empty() && message.size() > key.size() && message[key.size()] == '\n' &&
         sodium_memcmp(message.data(), key.data(), key.size()) == 0;
}

}  // namespace

framework::Result<DecodedInvocation> decode_ipc_message(std::optional<std::string_view> message,
                                                        const std::string& expected_key) {
  if (!message || !begins_with_key(*message, expected_key)) return support::fail(refused_message_text);
  // Skips the key and its line feed.
  std::string_view rest = message->substr(expected_key.size() + 1);
  const auto name_end = rest.find('\n');
  if (name_end == std::string_view::npos) return support::fail("invoke: the command name is missing");
  // The name is JSON text, so an unquoted name such as add fails here just as a missing one does.
  auto name = support::parse_json(rest.substr(0, name_end));
  if (!name || !name->is_string()) return support::fail("invoke: the command name is missing");
  rest.remove_prefix(name_end + 1);
  DecodedInvocation decoded{std::move(name->get_ref<std::string&>()), support::Json::object()};
  // Nothing after the name's line feed: the payload stays the empty object.
  if (rest.empty()) return decoded;
  const char kind = rest.front();
  rest.remove_prefix(1);
  if (kind == 'b') {
    auto bytes = support::text::decode_base64(rest);
    if (!bytes) return support::fail("invoke: the raw arguments are not valid base64");
    decoded.payload = framework::RawBytes{std::move(*bytes)};
    return decoded;
  }
  if (kind != 'a') return support::fail("invoke: the arguments are of no known kind");
  // Any text after 'a' must parse as JSON; a parse failure becomes the returned error.
  TRY_ASSIGN(decoded.payload, support::parse_json(rest));
  return decoded;
}

std::string ipc_reply_json(const framework::InvokeAnswer& answer) {
  support::Json reply = support::Json::object();
  reply["ok"] = answer.ok;
  // The value goes under "value" on success and "error" otherwise, for example
  // {"ok":false,"error":"..."}.
  reply[answer.ok ? "value" : "error"] = answer.value;
  return support::dump_json(reply);
}

std::string new_ipc_key() {
  std::array<unsigned char, 16> random{};
  randombytes_buf(random.data(), random.size());
  // Two hex digits per byte plus sodium_bin2hex's terminating zero; the returned string leaves out
  // that zero, so it is 32 characters long.
  std::array<char, random.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return std::string(hex.data(), random.size() * 2);
}

}  // namespace platform::gtk
