#pragma once

// Starts the local runtime for one project and learns its address.
//
// In this order: the executable (local_runtime_path; it must be an existing
// file, links followed, else "Local process executable missing: <path>" with
// the path's bytes as UTF-8, invalid sequences as U+FFFD); the options
//   [--open-existing] [--destination D] [--charset C] [--import-file S]
// ("--open-existing" when neither charset nor source is given); a new
// workspace folder (WorkspaceFolder::create, its error text unchanged);
// VANTO_FAMILY_DESTINATION=<workspace>/family for the child alone (the file
// is not created; the child otherwise inherits this program's environment
// and working folder); then "--project" P "--port" "0" "--parent-stdin";
// all three standard streams piped. A failed start answers "Could not start
// the local process: <system text>". The output pipe goes to a thread
// running read_local_address, the error pipe to one running
// forward_local_stderr; both are detached and end by themselves when the
// runtime closes its pipes. Then the wait for the first line: at most
// `announce_wait`, after which (or when the reader goes without a message)
// the answer is "The local process did not report its address within 45
// seconds."; a reader's error text is the answer unchanged, a line goes to
// parse_announcement_line.
//
// On every failure after the start the runtime is killed and reaped
// (kill_local_runtime), except when it has no output pipe ("Could not access
// the local process output stream."), where its handles are only closed.
// Either way its handles close first and the workspace folder is deleted
// before the error returns. A thread that cannot be created abandons the
// runtime the same way, answering "Could not start a thread for the local
// process: <system text>". Nothing is thrown: a caller may hold the session
// map's lock across the launch without it ever being poisoned from here.
//
// BLOCKING for up to `announce_wait` (45 s): callers run it on the blocking
// pool.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "project_sessions/runtime/announce_channel.hpp"
#include "project_sessions/runtime/workspace_folder.hpp"
#include "support/process/child.hpp"
#include "support/url/url.hpp"

namespace project_sessions {

inline constexpr const char* family_destination_variable = "VANTO_FAMILY_DESTINATION";
inline constexpr const char* family_file_name = "family";
inline constexpr std::chrono::seconds announce_wait_limit{45};

inline constexpr std::string_view executable_missing_text = "Local process executable missing: ";
inline constexpr std::string_view start_failed_text = "Could not start the local process: ";
inline constexpr std::string_view no_output_stream_text = "Could not access the local process output stream.";
inline constexpr std::string_view no_thread_text = "Could not start a thread for the local process: ";
inline constexpr std::string_view no_address_in_time_text =
    "The local process did not report its address within 45 seconds.";

// A started runtime that announced its address: the child holds only its
// standard-input pipe (the output pipes belong to the two threads).
struct LaunchedRuntime {
  LaunchedRuntime(support::process::Child runtime, support::url::Url runtime_address, WorkspaceFolder folder)
      : child(std::move(runtime)), address(std::move(runtime_address)), workspace(std::move(folder)) {}
  LaunchedRuntime(LaunchedRuntime&&) = default;
  LaunchedRuntime& operator=(LaunchedRuntime&&) = default;
  // Dropped unused: the input pipe closes (a runtime started with
  // --parent-stdin then ends by itself) before the workspace folder goes.
  ~LaunchedRuntime() { (void)child.take_stdin(); }

  support::process::Child child;
  support::url::Url address;
  WorkspaceFolder workspace;
};

// Starts a thread running `body` and lets it go, or answers the system's
// text for why no thread could be had (`body` is then dropped unrun).
using ThreadStarter = std::function<support::Status(std::move_only_function<void()> body)>;
support::Status start_detached_thread(std::move_only_function<void()> body);

// How the launch waits for the runtime's first line: on `announced`, for at
// most `limit`. The program waits on the channel itself.
using AnnounceWait = std::function<std::optional<AnnounceMessage>(AnnounceReceiver& announced,
                                                                  std::chrono::steady_clock::duration limit)>;
std::optional<AnnounceMessage> wait_on_channel(AnnounceReceiver& announced, std::chrono::steady_clock::duration limit);

struct LaunchSettings {
  std::chrono::steady_clock::duration announce_wait = announce_wait_limit;
  // Tests put a failing one here; the program keeps the default.
  ThreadStarter start_thread = start_detached_thread;
  // Tests put one here that notes the limit it is given; the program keeps
  // the default.
  AnnounceWait wait_for_announcement = wait_on_channel;
};

// `charset`, `source` and `destination` are passed on when given, unchanged.
support::Result<LaunchedRuntime> launch_local_runtime(const framework::App& app, const std::filesystem::path& project,
                                                      const std::optional<std::string>& charset,
                                                      const std::optional<std::string>& source,
                                                      const std::optional<std::string>& destination,
                                                      const LaunchSettings& settings = {});

}  // namespace project_sessions
