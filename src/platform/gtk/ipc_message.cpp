#include "platform/gtk/ipc_message.hpp"

#include <sodium.h>

#include <array>

#include "support/json.hpp"
#include "support/text/base64.hpp"

namespace platform::gtk {

namespace {

bool same_key(const std::string& given, const std::string& expected) {
  return given.size() == expected.size() && !expected.empty() &&
         sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace

framework::Result<DecodedInvocation> decode_ipc_message(const IpcMessage& message, const std::string& expected_key) {
  if (!message.key || !same_key(*message.key, expected_key)) return support::fail(refused_message_text);
  if (!message.name) return support::fail("invoke: the command name is missing");
  if (message.bytes_base64) {
    auto bytes = support::text::decode_base64(*message.bytes_base64);
    if (!bytes) return support::fail("invoke: the raw arguments are not valid base64");
    return DecodedInvocation{*message.name, framework::RawBytes{std::move(*bytes)}};
  }
  if (!message.args_json) return DecodedInvocation{*message.name, support::Json::object()};
  TRY_ASSIGN(support::Json args, support::parse_json(*message.args_json));
  return DecodedInvocation{*message.name, std::move(args)};
}

std::string ipc_reply_json(const framework::InvokeAnswer& answer) {
  support::Json reply = support::Json::object();
  reply["ok"] = answer.ok;
  reply[answer.ok ? "value" : "error"] = answer.value;
  return support::dump_json(reply);
}

std::string new_ipc_key() {
  std::array<unsigned char, 16> random{};
  randombytes_buf(random.data(), random.size());
  std::array<char, random.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  return std::string(hex.data(), random.size() * 2);
}

}  // namespace platform::gtk
