#pragma once

// What a command table row hands its handler: one reader per parameter, named
// in the row in the order the handler takes them. A reader has a Value and a
// `read(app, invocation)` giving Result<Value>; the page's own arguments are
// read with command_arguments.hpp, whose errors name key and command. A
// reader that must see the call as it arrived, before its task runs, has
// `on_arrival(app, invocation)` instead, which cannot fail.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/invocation.hpp"
#include "shell/command_arguments.hpp"
#include "support/result.hpp"

namespace shell {

// An argument's key, spelled in the row: text<"source">.
template <std::size_t size>
struct Key {
  constexpr Key(const char (&spelled)[size]) { std::copy_n(spelled, size, chars); }
  std::string text() const { return std::string(chars, size - 1); }
  char chars[size];
};

// The calling page's web view.
struct caller {
  using Value = framework::Webview;
  static support::Result<Value> read(const framework::App& app, const framework::Invocation& invocation) {
    return framework::Webview(app, invocation.webview);
  }
};

struct application {
  using Value = framework::App;
  static support::Result<Value> read(const framework::App& app, const framework::Invocation&) { return app; }
};

template <Key key>
struct text {
  using Value = std::string;
  static support::Result<Value> read(const framework::App&, const framework::Invocation& invocation) {
    return text_argument(invocation, key.text());
  }
};

template <Key key>
struct optional_text {
  using Value = std::optional<std::string>;
  static support::Result<Value> read(const framework::App&, const framework::Invocation& invocation) {
    return optional_text_argument(invocation, key.text());
  }
};

template <Key key>
struct text_list {
  using Value = std::vector<std::string>;
  static support::Result<Value> read(const framework::App&, const framework::Invocation& invocation) {
    return text_list_argument(invocation, key.text());
  }
};

// The caller's window as it was when the call arrived, or the framework's
// text: by the time a task runs, the page may be gone from it.
struct caller_window_on_arrival {
  using Value = support::Result<framework::Window>;
  static Value on_arrival(const framework::App& app, const framework::Invocation& invocation) {
    return framework::Webview(app, invocation.webview).window();
  }
};

// Each reader's value in turn, the first failure answering.
inline support::Result<std::tuple<>> read_all(const framework::App&, const framework::Invocation&) {
  return std::tuple<>();
}

template <class First, class... Rest>
support::Result<std::tuple<typename First::Value, typename Rest::Value...>> read_all(
    const framework::App& app, const framework::Invocation& invocation, const First& first, const Rest&... rest) {
  TRY_ASSIGN(typename First::Value value, first.read(app, invocation));
  TRY_ASSIGN(auto others, read_all(app, invocation, rest...));
  return std::tuple_cat(std::tuple<typename First::Value>(std::move(value)), std::move(others));
}

// A struct whose members are read in order, one reader each.
template <class Aggregate, class... Members>
struct members_of {
  using Value = Aggregate;
  static support::Result<Value> read(const framework::App& app, const framework::Invocation& invocation) {
    TRY_ASSIGN(auto values, read_all(app, invocation, Members{}...));
    return std::make_from_tuple<Aggregate>(std::move(values));
  }
};

}  // namespace shell
