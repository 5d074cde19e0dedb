#pragma once

// The application's one command handler: it knows the program's 19 page
// commands, takes each one's arguments, runs update_menu, remember_family,
// project_charsets and project_destination at once on the delivering thread
// and every other command as a task, and answers each invocation once.

#include "framework/app.hpp"
#include "framework/invocation.hpp"

namespace shell {

// True when the name is one of the commands: the invocation is then answered
// (now, or later by its task). False for any other name, leaving the
// invocation untouched for the framework's not-found answer.
bool dispatch_command(const framework::App& app, framework::Invocation& invocation);

}  // namespace shell
