/*
 * Builds the handler for the commands only the e2e program has. It matches the invocation's name
 * and answers through the invocation's responder, either at once or from the blocking pool, and
 * returns false for any other name. Payloads become JSON, with raw bytes turned into a count and
 * hex text. A launcher's load report also notifies the ReadyGate.
 */
#include "test_commands.hpp"

#include <chrono>
#include <thread>

#include "framework/app.hpp"
#include "framework/dialogs/dialogs.hpp"
#include "output_lines.hpp"
#include "ready_gate.hpp"

namespace e2e_app {

using support::Json;

namespace {

// Each byte becomes two lowercase digits, high nibble first: byte 0xA7 gives "a7", so the text is
// twice as long as the input.
std::string hex_of(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex.push_back(digits[byte >> 4]);
    hex.push_back(digits[byte & 0x0f]);
  }
  return hex;
}

Json payload_json(const framework::Payload& payload) {
  // For example, three raw bytes give {"bytes": 3, "hex": <six digits>}; any other payload is
  // returned as its JSON.
  if (const auto* raw = std::get_if<framework::RawBytes>(&payload)) {
    return {{"bytes", raw->bytes.size()}, {"hex", hex_of(raw->bytes)}};
  }
  return std::get<Json>(payload);
}

constexpr const char* launcher_label = "launcher";

// Only a report from the web view labelled launcher whose event is "loaded" counts; a payload that
// is not an object never does.
bool is_launcher_loaded(const Json& args, const framework::Label& webview) {
  return webview == launcher_label && args.is_object() && args.value("event", "") == "loaded";
}

framework::dialogs::MessageDialogOptions message_box(const Json& args, const framework::Label& webview) {
  framework::dialogs::MessageDialogOptions box;
  box.title = args.value("title", "");
  box.text = args.value("message", "");
  box.buttons = args.value("buttons", std::vector<std::string>{});
  // parent defaults to the calling web view's label.
  box.parent = args.value("parent", webview);
  return box;
}

// Shown from the blocking pool: the box waits for its answer.
void show_message(const framework::App& app, const framework::Invocation& invocation) {
  Json args = payload_json(invocation.payload);
  if (!args.is_object()) {
    invocation.responder.reject("e2e_message takes {title, message, buttons, parent}");
    return;
  }
  (void)app.runtime().spawn_blocking(
      [app, responder = invocation.responder, box = message_box(args, invocation.webview)] {
        // message blocks until the box is answered, hence the blocking pool. An error rejects, a
        // pressed button's text resolves, and an empty answer resolves null.
        auto answer = app.dialogs().message(box);
        if (!answer) {
          responder.reject(answer.error());
        } else if (*answer) {
          responder.resolve(**answer);
        } else {
          responder.resolve(nullptr);
        }
      });
}

}  // namespace

framework::CommandHandler test_commands(ReadyGate& ready) {
  // The gate is captured by reference, so it must outlive the handler.
  return [&ready](const framework::App& app, framework::Invocation& invocation) {
    const std::string& name = invocation.name;
    if (name == "e2e_report") {
      Json args = payload_json(invocation.payload);
      print_json({{"report", args}, {"webview", invocation.webview}});
      if (is_launcher_loaded(args, invocation.webview)) ready.launcher_loaded();
      invocation.responder.resolve(nullptr);
    } else if (name == "e2e_echo") {
      invocation.responder.resolve(payload_json(invocation.payload));
    } else if (name == "e2e_fail") {
      invocation.responder.reject(payload_json(invocation.payload));
    } else if (name == "e2e_later") {
      (void)app.runtime().spawn_blocking([responder = invocation.responder, args = payload_json(invocation.payload)] {
        // The 50 ms sleep delays the answer until well after the handler has returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        responder.resolve(Json{{"later", args}});
      });
    } else if (name == "e2e_message") {
      show_message(app, invocation);
    } else {
      // Any name not listed here returns false, so the invocation is not handled by this handler.
      return false;
    }
    return true;
  };
}

}  // namespace e2e_app
