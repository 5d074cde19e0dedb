#pragma once

// The application's one command handler: it finds the page command by name
// (command_names.hpp) and starts it the way its row says, so that the
// invocation is answered once, now or later by its task.

#include "framework/app.hpp"
#include "framework/invocation.hpp"

namespace shell {

// True when the name is one of the commands: the invocation is then answered
// (now, or later by its task). False for any other name, leaving the
// invocation untouched for the framework's not-found answer.
bool dispatch_command(const framework::App& app, framework::Invocation& invocation);

}  // namespace shell
