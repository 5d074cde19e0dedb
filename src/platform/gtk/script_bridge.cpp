#include "platform/gtk/script_bridge.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "platform/gtk/core.hpp"
#include "platform/gtk/ipc_message.hpp"
#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {

namespace {

// UTF-16 code units of valid UTF-8 text: one per code point, two past U+FFFF.
std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0u) != 0x80u) ++units;
    if (byte >= 0xF0u) ++units;
  }
  return units;
}

// The message's whole string, NULs included; nothing when it is no string.
// The engine's UTF-8 conversion stops at an unpaired surrogate and reports
// what it converted so far; a message cut there would run another command,
// so a string that did not convert in full counts as absent (the transport
// makes its strings well-formed before it sends them).
std::optional<std::string> message_text(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  GBytes* bytes = jsc_value_to_string_as_bytes(message);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
  g_bytes_unref(bytes);
  auto length = GObjectRef<JSCValue>::adopt(jsc_value_object_get_property(message, "length"));
  if (!length || !jsc_value_is_number(length.get()) ||
      jsc_value_to_double(length.get()) != static_cast<double>(utf16_units(text)))
    return std::nullopt;
  return text;
}

void release_reply(WebKitScriptMessageReply* reply) { webkit_script_message_reply_unref(reply); }
void release_context(JSCContext* context) { g_object_unref(context); }

// UI thread. The JSON text goes as a string, for the transport to read.
void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  auto value = GObjectRef<JSCValue>::adopt(jsc_value_new_string(context, json.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

framework::InvokeResponder responder_for(const std::string& name, WebKitScriptMessageReply* reply, JSCValue* message) {
  auto owned_reply = main_thread_owned(webkit_script_message_reply_ref(reply), release_reply);
  auto context = main_thread_owned(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), release_context);
  return framework::InvokeResponder(name, [owned_reply, context](framework::InvokeAnswer answer) {
    run_on_main(
        [owned_reply, context, json = ipc_reply_json(answer)] { send_reply(owned_reply.get(), context.get(), json); });
  });
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& host = *static_cast<WebviewHost*>(data);
  const auto text = message_text(value);
  auto decoded = decode_ipc_message(text ? std::optional<std::string_view>(*text) : std::nullopt, host.ipc_key);
  if (!decoded && decoded.error() == refused_message_text) {
    webkit_script_message_reply_return_error_message(reply, refused_message_text);
    return TRUE;
  }
  if (!decoded || host.core.events == nullptr) {
    const std::string error = decoded ? std::string(framework::loop_ended_text) : decoded.error();
    send_reply(reply, jsc_value_get_context(value), ipc_reply_json({false, error}));
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(host.view.get());
  auto responder = responder_for(decoded->name, reply, value);
  host.core.events->on_invoke(host.label, uri != nullptr ? uri : "", std::move(decoded->name),
                              std::move(decoded->payload), std::move(responder));
  return TRUE;
}

}  // namespace

void connect_script_bridge(WebviewHost& host) {
  webkit_user_content_manager_register_script_message_handler_with_reply(host.content.get(), ipc_handler_name, nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + ipc_handler_name;
  g_signal_connect(host.content.get(), signal.c_str(), G_CALLBACK(on_message), &host);
}

}  // namespace platform::gtk
