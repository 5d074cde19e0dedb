#pragma once

// A page's call of a command: its name, its arguments, the web view that
// made it and a one-shot way back.

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "framework/labels.hpp"
#include "framework/one_shot.hpp"
#include "support/json.hpp"

namespace framework {

// Arguments come as JSON, or as a raw byte body when a page sends bytes.
struct RawBytes {
  std::string bytes;
};
using Payload = std::variant<support::Json, RawBytes>;

struct InvokeAnswer {
  bool ok = false;
  support::Json value;  // the success value, or the error value (usually a string)
};

// Answers one invocation exactly once. Copies share the answer; the first
// answer wins. When the last copy goes away unanswered, the page gets the
// error "<name>: the command ended without an answer".
class InvokeResponder {
 public:
  using Sink = OneShot<InvokeAnswer>::Sink;

  InvokeResponder(const std::string& command, Sink sink)
      : answer_(std::move(sink), InvokeAnswer{false, command + ": the command ended without an answer"}) {}
  void resolve(support::Json value) const { answer({true, std::move(value)}); }
  void reject(support::Json error) const { answer({false, std::move(error)}); }
  void answer(InvokeAnswer answer) const { answer_.answer(std::move(answer)); }
  bool answered() const { return answer_.answered(); }

 private:
  OneShot<InvokeAnswer> answer_;
};

struct Invocation {
  std::string name;
  Payload payload;
  Label webview;         // the web view whose page made the call
  std::string page_url;  // that page's address when it called
  InvokeResponder responder;
};

}  // namespace framework
