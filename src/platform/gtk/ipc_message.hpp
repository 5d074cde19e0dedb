#pragma once

// The messages a page's transport (window.__vantoIpc, see page_scripts.hpp)
// posts to the "vanto" script message handler, and the replies it expects.
//
// A message is an object {key, name, args} or {key, name, bytes}:
//   key    the web view's secret, known only to the script of its main frame;
//          a message without it comes from elsewhere (an iframe) and is refused
//   name   the command's name
//   args   the arguments as JSON text
//   bytes  raw arguments, base64 (standard alphabet, padded)
// The reply is JSON: {"ok": true, "value": <value>} or {"ok": false, "error": <value>};
// the transport resolves or rejects the page's promise with the value.

#include <optional>
#include <string>

#include "framework/invocation.hpp"
#include "framework/result.hpp"

namespace platform::gtk {

inline constexpr const char* ipc_handler_name = "vanto";
inline constexpr const char* refused_message_text = "invoke refused: the message did not come from the main frame";

struct IpcMessage {
  std::optional<std::string> key;
  std::optional<std::string> name;
  std::optional<std::string> args_json;
  std::optional<std::string> bytes_base64;
};

struct DecodedInvocation {
  std::string name;
  framework::Payload payload;
};

// The command and its payload; an error (refused_message_text for a missing
// or wrong key, or a description of what is malformed) otherwise.
framework::Result<DecodedInvocation> decode_ipc_message(const IpcMessage& message, const std::string& expected_key);

// The reply's JSON text.
std::string ipc_reply_json(const framework::InvokeAnswer& answer);

// A fresh secret: 32 hexadecimal digits from libsodium's generator.
std::string new_ipc_key();

}  // namespace platform::gtk
