#include "project_sessions/runtime/launch_local_runtime.hpp"

#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "project_sessions/runtime/announce_channel.hpp"
#include "project_sessions/runtime/announcement_line.hpp"
#include "project_sessions/runtime/forward_local_stderr.hpp"
#include "project_sessions/runtime/kill_local_runtime.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"
#include "project_sessions/runtime/read_local_address.hpp"
#include "support/process/spawn.hpp"
#include "support/text/utf8.hpp"

namespace project_sessions {
namespace {

namespace fs = std::filesystem;
using support::process::Stdio;

std::string with_text(std::string_view sentence, std::string_view detail) {
  std::string text(sentence);
  text += detail;
  return text;
}

// What the runtime is asked to do besides opening `project`, in the order its
// command line takes them. The destination alone does not make a new project.
std::vector<std::string> project_options(const std::optional<std::string>& charset,
                                         const std::optional<std::string>& source,
                                         const std::optional<std::string>& destination) {
  std::vector<std::string> options;
  if (!charset && !source) options.emplace_back("--open-existing");
  if (destination) options.insert(options.end(), {"--destination", *destination});
  if (charset) options.insert(options.end(), {"--charset", *charset});
  if (source) options.insert(options.end(), {"--import-file", *source});
  return options;
}

// A starter's failure is only the system's reason; the user needs to know
// what it stopped.
support::Status start_thread(const ThreadStarter& starter, std::move_only_function<void()> body) {
  auto started = starter(std::move(body));
  if (!started) return support::fail(with_text(no_thread_text, started.error()));
  return support::ok();
}

support::Result<support::url::Url> announced_address(std::optional<AnnounceMessage> message) {
  if (!message) return support::fail(std::string(no_address_in_time_text));
  TRY_ASSIGN(const std::string line, std::move(*message));
  return parse_announcement_line(line);
}

}  // namespace

std::optional<AnnounceMessage> wait_on_channel(AnnounceReceiver& announced, std::chrono::steady_clock::duration limit) {
  return announced.wait_for(limit);
}

support::Status start_detached_thread(std::move_only_function<void()> body) {
  // std::thread reports a thread it cannot have by throwing; nothing may
  // leave the launch that way, since its caller holds the session map's lock.
  try {
    std::thread(std::move(body)).detach();
    return support::ok();
  } catch (const std::system_error& error) {
    return support::fail(error.code().message());
  } catch (const std::exception& error) {
    return support::fail(error.what());
  }
}

support::Result<LaunchedRuntime> launch_local_runtime(const framework::App& app, const fs::path& project,
                                                      const std::optional<std::string>& charset,
                                                      const std::optional<std::string>& source,
                                                      const std::optional<std::string>& destination,
                                                      const LaunchSettings& settings) {
  TRY_ASSIGN(const fs::path program, local_runtime_path(app));
  std::error_code no_file;
  if (!fs::is_regular_file(program, no_file)) {
    return support::fail(with_text(executable_missing_text, support::text::decode_lossy(program.native())));
  }

  support::process::Command command;
  command.program = program;
  command.args = project_options(charset, source, destination);
  TRY_ASSIGN(WorkspaceFolder workspace, WorkspaceFolder::create());
  // The child's own environment: this program's stays as it started.
  command.extra_env.emplace_back(family_destination_variable, (workspace.path() / family_file_name).native());
  command.args.insert(command.args.end(), {"--project", project.native(), "--port", "0", "--parent-stdin"});
  command.stdin_mode = Stdio::piped;
  command.stdout_mode = Stdio::piped;
  command.stderr_mode = Stdio::piped;

  auto started = support::process::spawn(command);
  if (!started) return support::fail(with_text(start_failed_text, started.error()));
  // Declared after the workspace, so on every early return below the
  // runtime's handles close before its workspace folder is deleted.
  support::process::Child child = std::move(*started);

  auto output = child.take_stdout();
  if (!output) return support::fail(std::string(no_output_stream_text));
  auto [announce, announced] = announce_channel();
  auto reader =
      start_thread(settings.start_thread, [announce = std::move(announce), output = std::move(*output)]() mutable {
        read_local_address(std::move(announce), std::move(output));
      });
  if (!reader) {
    kill_local_runtime(child);
    return support::fail(reader.error());
  }
  if (auto errors = child.take_stderr()) {
    auto forwarder = start_thread(settings.start_thread,
                                  [errors = std::move(*errors)]() mutable { forward_local_stderr(std::move(errors)); });
    if (!forwarder) {
      kill_local_runtime(child);
      return support::fail(forwarder.error());
    }
  }

  auto address = announced_address(settings.wait_for_announcement(announced, settings.announce_wait));
  if (!address) {
    kill_local_runtime(child);
    return support::fail(std::move(address).error());
  }
  return LaunchedRuntime(std::move(child), std::move(*address), std::move(workspace));
}

}  // namespace project_sessions
