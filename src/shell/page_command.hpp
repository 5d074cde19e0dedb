#pragma once

// One row of the program's command table (command_names.cpp): a page
// command's name, which pages may call it and what the others are told, and
// how it runs. A row is plain constant data, so the table is built when the
// program is compiled and a lookup allocates nothing.
//
// Every call goes the same way, wholly in the place its run mode names: the
// handler's arguments are read in the order it takes them (the first failure
// answering), then the caller is checked, then the handler runs; its answer,
// error or exception text goes back once. Arguments come before the caller so
// that a malformed call is answered as malformed whoever makes it.

#include <string_view>

#include "framework/app.hpp"
#include "framework/invocation.hpp"

namespace shell {

// The pages a command serves, told apart by their web view's label.
struct Callers {
  bool (*admits)(std::string_view label) = nullptr;  // none: every page
  std::string_view refusal;                          // the answer to a page not admitted
};

inline constexpr Callers any_page{};

// What a row does with a call (command_runs.hpp makes these).
struct Runner {
  enum class Mode {
    at_once,  // on the thread that delivers the call, answered before dispatch returns
    as_task,  // spawned as a task on the runtime's workers, answered from there
  };
  Mode mode;
  void (*start)(const Callers& callers, const framework::App& app, framework::Invocation& invocation);
};

struct PageCommand {
  std::string_view name;
  Callers callers;
  Runner runs;
};

}  // namespace shell
