#pragma once

// The messages a page's transport (window.__vantoIpc, see page_scripts.hpp)
// posts to the "vanto" script message handler, and the replies it expects.
//
// A message is one string: the key and the name, each ended by a line feed,
// then the arguments, if any:
//   <key> "\n" <name> "\n" [ "a" <args> | "b" <bytes> ]
//   key    the web view's secret, known only to the script of its main frame;
//          a message that is not a string or does not begin with the key and
//          a line feed comes from elsewhere (an iframe) and is refused
//   name   the command's name as a JSON string, so that any name, one with a
//          line feed included, comes whole
//   args   the arguments as JSON text
//   bytes  raw arguments, base64 (standard alphabet, padded)
//   nothing after the name: no arguments, an empty object
// The reply is the JSON text {"ok": true, "value": <value>} or
// {"ok": false, "error": <value>}, sent as a string; the transport reads it
// and resolves or rejects the page's promise with the value. One string
// crosses between the page's process and ours far faster than an object.

#include <optional>
#include <string>
#include <string_view>

#include "framework/invocation.hpp"
#include "framework/result.hpp"

namespace platform::gtk {

inline constexpr const char* ipc_handler_name = "vanto";
inline constexpr const char* refused_message_text = "invoke refused: the message did not come from the main frame";

struct DecodedInvocation {
  std::string name;
  framework::Payload payload;
};

// The command and its payload; an error (refused_message_text for a message
// that is absent, meaning not a string, or without the key, or a description
// of what is malformed) otherwise.
framework::Result<DecodedInvocation> decode_ipc_message(std::optional<std::string_view> message,
                                                        const std::string& expected_key);

// The reply's JSON text.
std::string ipc_reply_json(const framework::InvokeAnswer& answer);

// A fresh secret: 32 hexadecimal digits from libsodium's generator.
std::string new_ipc_key();

}  // namespace platform::gtk
