/*
 * Starts a command as a child process. spawn first refuses strings the system cannot pass, then
 * makes a relative program path absolute and builds argv and the environment as owned strings with
 * pointer arrays into them. Next it opens the three standard streams according to their modes,
 * with every descriptor moved above 2. start_forked then runs the child, after which the parent
 * closes the child's ends and wraps its own ends as pipes in the Child. The string vectors must
 * outlive start_forked, because argv and envp point into them.
 */
#include "support/process/spawn.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/os_error.hpp"
#include "support/process/descriptor_limit.hpp"
#include "support/process/forked_start.hpp"
#include "support/process/owned_fd.hpp"

namespace support::process {
namespace {

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The system cannot pass these on, and cutting them short at the NUL would
// run something other than what was asked for.
Status check_passable(const Command& command) {
  if (has_nul(command.program.native())) return fail("The program path contains a NUL character.");
  for (const std::string& argument : command.args) {
    if (has_nul(argument)) return fail("A process argument contains a NUL character.");
  }
  for (const auto& [name, value] : command.extra_env) {
    // An entry is split at its first '=', so a name that holds one would be read back as another:
    // the name "A=B" with value "c" becomes "A=B=c", which means A set to "B=c".
    if (name.empty() || name.find('=') != std::string::npos || has_nul(name)) {
      return fail("\"" + name + "\" is not a valid environment variable name.");
    }
    if (has_nul(value)) return fail("The environment variable " + name + " contains a NUL character.");
  }
  if (command.working_directory && has_nul(command.working_directory->native())) {
    return fail("The working directory path contains a NUL character.");
  }
  return ok();
}

// With no '=' in the entry, find gives npos and the whole entry counts as the name.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> child_environment(const Command& command) {
  std::vector<std::string> entries;
  // environ may be null when the environment was cleared, so that case yields no inherited
  // entries.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : command.extra_env) {
    // This removes every inherited entry of that name, duplicates included, so the child sees
    // exactly one. A later extra_env entry with the same name replaces an earlier one.
    std::erase_if(entries, [&](const std::string& entry) { return name_of(entry) == name; });
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// The soft limit this program started with, under the hard limit as it is
// now; none when the program has not raised its own.
std::optional<rlimit> child_descriptor_limit() {
  const auto soft = descriptor_limit_at_start();
  rlimit limit{};
  if (!soft || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::nullopt;
  // The soft limit may not exceed the hard one. For example, a start limit of 1024 under a current
  // hard limit of 524288 gives 1024, and a hard limit lowered to 512 gives 512.
  limit.rlim_cur = std::min(*soft, limit.rlim_max);
  return limit;
}

// The array of pointers execve wants; valid while strings lives unchanged.
std::vector<char*> null_terminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// With this program's own standard streams closed, a new pipe could land on
// 0, 1 or 2, and one dup2 in the child would then overwrite another's source.
Result<OwnedFd> above_standard_streams(OwnedFd fd) {
  if (fd.get() > STDERR_FILENO) return fd;
  // F_DUPFD_CLOEXEC takes the lowest free number from 3 up and keeps close-on-exec on the copy.
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved == -1) return fail(os_error_text(errno));
  return OwnedFd(moved);
}

struct PipeEnds {
  OwnedFd read_end;
  OwnedFd write_end;
};

Result<PipeEnds> make_pipe() {
  int ends[2] = {-1, -1};
  // O_CLOEXEC closes both ends at any exec, so a program started meanwhile elsewhere does not
  // inherit them.
  if (::pipe2(ends, O_CLOEXEC) == -1) return fail(os_error_text(errno));
  PipeEnds pipe{OwnedFd(ends[0]), OwnedFd(ends[1])};
  TRY_ASSIGN(pipe.read_end, above_standard_streams(std::move(pipe.read_end)));
  TRY_ASSIGN(pipe.write_end, above_standard_streams(std::move(pipe.write_end)));
  return pipe;
}

// One standard stream of the child: the descriptor it is made from (closed
// for an inherited stream) and, for a piped one, the parent's end.
struct StreamEnds {
  OwnedFd child_end;
  std::optional<OwnedFd> parent_end;
};

Result<StreamEnds> stream_ends(Stdio mode, int stream_fd) {
  const bool child_reads = stream_fd == STDIN_FILENO;
  switch (mode) {
    case Stdio::inherit:
      // No descriptor is made, so child_end holds none and the child keeps this program's stream.
      return StreamEnds{};
    case Stdio::null: {
      const int fd = ::open("/dev/null", (child_reads ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
      if (fd == -1) return fail(os_error_text(errno));
      TRY_ASSIGN(OwnedFd null_device, above_standard_streams(OwnedFd(fd)));
      return StreamEnds{.child_end = std::move(null_device), .parent_end = std::nullopt};
    }
    case Stdio::piped: {
      TRY_ASSIGN(PipeEnds pipe, make_pipe());
      // For standard input the child reads and the parent writes; for output and error it is the
      // other way round.
      OwnedFd child_end = std::move(child_reads ? pipe.read_end : pipe.write_end);
      OwnedFd parent_end = std::move(child_reads ? pipe.write_end : pipe.read_end);
      return StreamEnds{.child_end = std::move(child_end), .parent_end = std::move(parent_end)};
    }
  }
  // This is reached only for a value outside the enumerators.
  return fail("Unknown standard stream mode.");
}

// The descriptor each standard stream is made from; -1 for an inherited one.
std::array<int, 3> stream_sources(const std::array<StreamEnds, 3>& streams) {
  return {streams[0].child_end.get(), streams[1].child_end.get(), streams[2].child_end.get()};
}

}  // namespace

Result<Child> spawn(const Command& command) {
  TRY(check_passable(command));

  // The path is resolved before the fork, against this program's current directory, so the child's
  // working_directory does not change which file runs. For example, "tools/x" with a current
  // directory of /home/p and a working directory of /tmp runs /home/p/tools/x.
  std::filesystem::path program = command.program;
  if (program.is_relative() && !program.empty()) {
    std::error_code error;
    program = std::filesystem::absolute(program, error);
    if (error) return fail(error.message());
  }

  std::vector<std::string> argument_strings;
  argument_strings.reserve(command.args.size() + 1);
  // argv[0] is the resolved path, not the path as given.
  argument_strings.push_back(program.native());
  argument_strings.insert(argument_strings.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv = null_terminated(argument_strings);

  std::vector<std::string> environment_strings = child_environment(command);
  std::vector<char*> envp = null_terminated(environment_strings);

  std::array<StreamEnds, 3> streams;
  TRY_ASSIGN(streams[0], stream_ends(command.stdin_mode, STDIN_FILENO));
  TRY_ASSIGN(streams[1], stream_ends(command.stdout_mode, STDOUT_FILENO));
  TRY_ASSIGN(streams[2], stream_ends(command.stderr_mode, STDERR_FILENO));
  const std::array<int, 3> sources = stream_sources(streams);

  const auto& folder = command.working_directory;
  TRY_ASSIGN(const int pid, detail::start_forked({.program = program.c_str(),
                                                  .argv = argv.data(),
                                                  .envp = envp.data(),
                                                  .streams = sources,
                                                  .working_directory = folder ? folder->c_str() : nullptr,
                                                  .tied_to_thread = command.die_with_starting_thread,
                                                  .grouping = command.own_session ? detail::Grouping::own_session
                                                                                  : detail::Grouping::own_group,
                                                  .descriptor_limit = child_descriptor_limit()}));
  // The parent must drop its copies of the child's ends. While it still holds the write end of an
  // output pipe, its own reads never see end of file after the child exits.
  for (StreamEnds& stream : streams) stream.child_end.close();

  // A stream that is not piped has no parent end and yields no pipe.
  auto write_pipe = [](std::optional<OwnedFd>& fd) {
    return fd ? std::optional<WritePipe>(WritePipe(std::move(*fd))) : std::nullopt;
  };
  auto read_pipe = [](std::optional<OwnedFd>& fd) {
    return fd ? std::optional<ReadPipe>(ReadPipe(std::move(*fd))) : std::nullopt;
  };
  Child child(pid, write_pipe(streams[0].parent_end), read_pipe(streams[1].parent_end),
              read_pipe(streams[2].parent_end));
  if (command.ended_with) child.join(command.ended_with);
  return child;
}

}  // namespace support::process
