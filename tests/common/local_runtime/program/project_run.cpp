/*
 * Starts a project run: it checks the arguments, binds an HTTP server to a free loopback port and
 * accepts connections on a detached thread, puts the project and sources.json on disk, then
 * announces the port on standard output and serves until standard input ends. The server and its
 * setting are function statics, so the listener thread can reach them without captures, and so can
 * the route handlers. Each failing step goes through refuse with its reason.
 */
#include "project_run.hpp"

#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "announce.hpp"
#include "bytes.hpp"
#include "end_of_input.hpp"
#include "ending.hpp"
#include "head_keeping_server.hpp"
#include "later_output.hpp"
#include "project_routes.hpp"
#include "thread_per_connection.hpp"
#include "workspace_files.hpp"

namespace stand_in {

namespace {

// Empty when the variable is unset. write_sources and save_family then report that it is not set
// instead of touching any folder.
std::filesystem::path family_file() {
  const char* destination = std::getenv("VANTO_FAMILY_DESTINATION");
  return destination ? std::filesystem::path(destination) : std::filesystem::path();
}

// The thread is detached, so the run keeps serving while it sleeps. It holds the recorder by
// reference, so the recorder must outlive the wait.
void start_crash_timer(Milliseconds after, const Recorder& recorder) {
  std::thread([after, &recorder] {
    std::this_thread::sleep_for(after);
    end_run(recorder, exit_crashed, "crash_after_ms");
  }).detach();
}

}  // namespace

void run_project(const Arguments& arguments, const Behaviour& behaviour, const Recorder& recorder) {
  auto parsed = parse_project_arguments(arguments);
  if (!parsed) refuse(recorder, "bad_arguments", parsed.error(), exit_bad_arguments);
  if (behaviour.announce.exit_without_output)
    end_run(recorder, *behaviour.announce.exit_without_output, "announce.exit_without_output");

  // The server and the setting its routes see live until the process ends.
  static HeadKeepingServer server;
  static const ProjectRunSetting setting{recorder, behaviour, *parsed, family_file(), server};
  // Set before binding, so each accepted connection is given its own thread
  // (thread_per_connection.hpp).
  server.new_task_queue = [] { return new ThreadPerConnection(); };
  install_routes(server, recorder, project_routes(setting));
  // A port of 0 or below means the bind failed. A positive port is known here, before anything is
  // accepted, so the first line can name it later.
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) refuse(recorder, "failure", "cannot listen on 127.0.0.1", exit_failed);
  server.widen_backlog();
  std::thread([] { server.listen_after_bind(); }).detach();

  if (auto created = create_project(behaviour, setting.arguments); !created)
    refuse(recorder, "failure", created.error(), exit_failed);
  if (auto written = write_sources(behaviour, setting.family_file); !written)
    refuse(recorder, "failure", written.error(), exit_failed);

  // The steered delay and hold come after the files are on disk, so a test can look at them before
  // the first line appears.
  std::this_thread::sleep_for(behaviour.announce.delay);
  if (behaviour.announce.hold_until) {
    std::error_code absent;
    // A failing existence check counts as absent, so the run keeps polling every 10 ms until the
    // file appears.
    while (!std::filesystem::exists(*behaviour.announce.hold_until, absent))
      std::this_thread::sleep_for(Milliseconds(10));
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  const std::string first_line = announce_bytes(behaviour.announce, url, port);
  // Recorded first, so a test that has seen the line also finds the record.
  recorder.record("announced", Json{{"bytes_hex", to_hex(first_line)}, {"text", first_line}, {"url", url}});
  if (!write_all(STDOUT_FILENO, first_line)) refuse(recorder, "failure", "standard output is closed", exit_failed);

  start_later_output(behaviour, recorder);
  if (behaviour.crash_after) start_crash_timer(*behaviour.crash_after, recorder);
  serve_until_end_of_input(behaviour.on_stdin_eof, recorder);
}

}  // namespace stand_in
