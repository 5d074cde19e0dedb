#pragma once

// What to start and how to connect it. No shell takes part: the program is
// run directly with exactly these arguments.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support::process {

class ChildSet;

enum class Stdio {
  piped,    // a pipe whose parent end the Child hands out (take_stdin, ...)
  null,     // /dev/null
  inherit,  // the same stream as this program's
};

struct Command {
  // Run directly, never looked up in PATH. A relative path is taken from this
  // program's current directory, not from working_directory.
  std::filesystem::path program;
  // Each one argument, passed verbatim (spaces, quotes, empty strings). The
  // program itself is argument zero and is not repeated here.
  std::vector<std::string> args;
  // Added to the inherited environment; a name already there is replaced.
  std::vector<std::pair<std::string, std::string>> extra_env;
  // The child's current directory; this program's when absent.
  std::optional<std::filesystem::path> working_directory;
  Stdio stdin_mode = Stdio::inherit;
  Stdio stdout_mode = Stdio::inherit;
  Stdio stderr_mode = Stdio::inherit;
  // SIGKILL reaches the child when the thread that started it ends, and so
  // whenever this program ends, by SIGKILL too: a run it no longer waits for
  // cannot outlive it. Only for a child its starting thread waits for to the
  // end, as run_to_completion does: the end of that thread alone kills it
  // too. The tie is the child's own; the processes it starts have none.
  bool die_with_starting_thread = false;
  // Every child leads a process group of its own, so that a terminal's
  // signals (Ctrl+C) reach this program alone. A child that is to outlive
  // this program (an installer it hands over to) leads a session of its own
  // instead, with no terminal to hang up.
  bool own_session = false;
  // The set whose end_all ends this child, it alone (child_set.hpp); none by
  // default.
  std::shared_ptr<ChildSet> ended_with = nullptr;
};

}  // namespace support::process
