/*
 * Implements the launch harness and the process checks used by the runtime tests. The constructor
 * sets the runtime variable, the control variables and TMPDIR before the headless application
 * starts, and the destructor finishes the application only if it started. launch forwards to
 * launch_local_runtime with "/projects/<key>". reaped and ChildrenBefore check this program's
 * children through waitid and /proc, and home_page_status makes one HTTP GET.
 */
#include "launch_harness.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "common/headless/minimal_context.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "project_sessions/runtime/local_runtime_path.hpp"

namespace project_sessions_test {

namespace fs = std::filesystem;

LaunchHarness::LaunchHarness() : LaunchHarness(test_support::local_runtime::stand_in_program().string()) {}

// A nullopt runtime is passed on to set(), which per the header leaves the variable unset.
LaunchHarness::LaunchHarness(std::optional<std::string> runtime) {
  // While this thread is the only one: the application reads them later.
  environment_.set(project_sessions::local_runtime_variable, runtime);
  const auto [control_name, control_value] = control_.environment();
  environment_.set(control_name, control_value);
  // Points the program's temporary folder at the private folder, so every workspace a launch makes
  // lands where temporary_entries can see it.
  environment_.set("TMPDIR", temporary_.path().string());
  auto start = app_.start(framework::Builder(), test_support::minimal_context());
  started_ = start.has_value();
  if (!started_) ADD_FAILURE() << "the application did not start: " << start.error();
}

LaunchHarness::~LaunchHarness() {
  // finish() is only called on an application that started.
  if (started_) (void)app_.finish();
}

fs::path LaunchHarness::project(const std::string& key) { return fs::path("/projects") / key; }

support::Result<project_sessions::LaunchedRuntime> LaunchHarness::launch(
    const std::string& key, const ProjectOptions& options, const project_sessions::LaunchSettings& settings) const {
  return project_sessions::launch_local_runtime(app(), project(key), options.charset, options.source,
                                                options.destination, settings);
}

std::vector<fs::path> LaunchHarness::temporary_entries() const {
  std::vector<fs::path> entries;
  // Uses the throwing form of directory_iterator, so a missing folder raises an exception instead
  // of returning an empty list.
  for (const auto& entry : fs::directory_iterator(temporary_.path())) entries.push_back(entry.path());
  return entries;
}

std::optional<int> LaunchHarness::runtime_pid(const std::string& key) const {
  auto started = control_.records({.event = "start", .key = key});
  if (started.empty()) return std::nullopt;
  // If there are several start records, the first one's pid is returned.
  return started.front().at("pid").get<int>();
}

bool reaped(int pid) {
  // WNOWAIT: asking must not itself reap a zombie the code under test left.
  siginfo_t info{};
  // True only when waitid fails with ECHILD, meaning no child with this id is left. A running
  // child or a zombie makes waitid succeed under WNOHANG, so both give false.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

std::set<int> ChildrenBefore::children_now() {
  std::set<int> children;
  std::error_code error;
  // On a listing error the loop stops, and the error is reported after it.
  for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // Only numeric entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry->path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...", and the name may hold ") ".
    const auto after_name = line.rfind(')');
    if (after_name == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // Only direct children of this program count, zombies included, since their stat entry remains
    // until they are reaped.
    if (std::sscanf(line.c_str() + after_name + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid()) {
      // stoi cannot fail here, because the name was checked to be digits only.
      children.insert(std::stoi(name));
    }
  }
  if (error) ADD_FAILURE() << "cannot list the processes: " << error.message();
  return children;
}

std::set<int> ChildrenBefore::new_ones_left() const {
  std::set<int> left;
  for (int child : children_now()) {
    // Children present before but gone now are never added, since only the current list is walked.
    if (!before_.contains(child)) left.insert(child);
  }
  return left;
}

int home_page_status(const support::url::Url& address) {
  httplib::Client client("127.0.0.1", address.port().value_or(80));
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(10));
  auto answer = client.Get("/");
  // A failed connection or read gives -1, which no HTTP status can be.
  return answer ? answer->status : -1;
}

}  // namespace project_sessions_test
