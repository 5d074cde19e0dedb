#include "project_open.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/editor_sessions/stand_in_session.hpp"
#include "common/local_runtime/runtime_folders.hpp"
#include "figures.hpp"
#include "harness/app_process.hpp"
#include "process_memory.hpp"
#include "shell_driver.hpp"
#include "summary_table.hpp"

namespace shell_bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The budget passed to print_line and ratio_row beside the ratio of the shell's median open time
// to plain's.
constexpr double open_budget = 1.10;
// How many launcher windows and projects are open for the memory figures; also the divisor of
// every per-project figure and the exact number of runtime children expected.
constexpr std::size_t open_projects = 10;
// The summary row's pass mark: the UI process may grow by at most this much per open project.
constexpr double per_project_limit_mib = 2.0;
// Long enough for the UI process to have taken in what the last load sent it.
constexpr auto settle = 1s;

// Fractional milliseconds on the steady clock, so wall-clock adjustments cannot skew a time.
double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// For example, 3,145,728 bytes gives 3.0.
double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The baseline of one open: a stand-in run up to its announce line, then its
// page loaded in a new web view of plain_webkit's (the shell makes one for
// every project's editor page).
std::optional<double> plain_open(e2e::AppProcess& plain, const fs::path& project) {
  const auto start = Clock::now();
  try {
    auto session = editor_protocol_test::stand_in_session(project, "plain");
    // plain_webkit answers load_in_new_view only from its load-finished handler, so this returns
    // after the page has loaded.
    auto loaded = plain.command({{"load_in_new_view", session.address.href()}});
    // The session is destroyed only when the function returns, after the time is taken, so
    // whatever its end costs is not counted.
    const double taken = milliseconds_since(start);
    if (!loaded) {
      std::fprintf(stderr, "plain_webkit did not load the stand-in's page: %s\n", loaded.error().c_str());
      return std::nullopt;
    }
    return taken;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return std::nullopt;
  }
}

// The children of process `pid` that run `program`. Each thread has its own
// children, and the shell starts runtimes from its blocking pool.
std::vector<int> children_running(int pid, const fs::path& program) {
  // The non-throwing overloads are used throughout, so a thread or child that has gone away fails
  // quietly instead of throwing.
  std::error_code error;
  const fs::path wanted = fs::canonical(program, error);
  std::vector<int> found;
  // Every thread of the process has its own children file, so all of them are read to catch
  // runtimes forked from pool threads.
  fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", error);
  for (; !error && tasks != fs::directory_iterator(); tasks.increment(error)) {
    std::ifstream list(tasks->path() / "children");
    for (int child = 0; list >> child;) {
      // The child's executable link is compared with the canonical program path, so a program
      // given through a symlink still matches.
      if (fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == wanted) found.push_back(child);
    }
  }
  return found;
}

// What the engine itself costs per page laid over a launcher: plain_webkit's
// growth per window when each of `open_projects` windows gets a second web
// view over its first, loading a stand-in's page (the same page a project's
// editor shows), in MiB.
std::optional<double> plain_growth_per_view(const e2e::XSession& x, const fs::path& folder) {
  // Projects are made under the plain folder in the same way as ShellDriver::make_project.
  const auto make_project = [&folder](const std::string& name) {
    const fs::path project = folder / "projects" / name;
    fs::create_directories(project);
    return fs::canonical(project);
  };
  // This is a plain_webkit process of its own, separate from the one in run_project_open.
  auto plain = e2e::AppProcess::start({VANTO_PLAIN_WEBKIT, {}, x.display(), folder / "plain-home"});
  if (!plain || !(*plain)->wait_ready()) return std::nullopt;
  const std::string launcher_page = "app://localhost/index.html";
  try {
    // One stand-in page first, as the shell opens and closes one project first.
    auto warm = editor_protocol_test::stand_in_session(make_project("PlainWarm.ufo"), "plain-warm");
    // The warm page is loaded first and then replaced by the launcher page in window 0, leaving
    // one launcher per window as in the shell.
    if (!(*plain)->command({{"load_in_new_view", warm.address.href()}})) return std::nullopt;
    if (!(*plain)->command({{"load_in_new_view", launcher_page}})) return std::nullopt;
    // Starts at 1 because window 0 already exists; open_window is answered only once its page has
    // loaded.
    for (std::size_t window = 1; window < open_projects; ++window) {
      if (!(*plain)->command({{"open_window", launcher_page}})) return std::nullopt;
    }
    std::this_thread::sleep_for(settle);
    const auto before = bench::resident_bytes((*plain)->pid());
    std::vector<project_sessions::LocalSession> sessions;
    for (std::size_t window = 0; window < open_projects; ++window) {
      sessions.push_back(editor_protocol_test::stand_in_session(make_project("Plain" + std::to_string(window) + ".ufo"),
                                                                "plain-" + std::to_string(window)));
      auto added = (*plain)->command({{"add_view", {{"window", window}, {"url", sessions.back().address.href()}}}});
      if (!added) {
        std::fprintf(stderr, "plain_webkit did not add a web view: %s\n", added.error().c_str());
        return std::nullopt;
      }
    }
    std::this_thread::sleep_for(settle);
    const auto after = bench::resident_bytes((*plain)->pid());
    if (!before || !after) return std::nullopt;
    // For example, 400 MiB before and 450 MiB after gives 50 / 10 = 5.0 MiB per view.
    return (mib(*after) - mib(*before)) / open_projects;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return std::nullopt;
  }
}

}  // namespace

bool run_project_open(const e2e::XSession& x, const fs::path& folder, int runs, const fs::path& summary) {
  // Both programs are started before any timing, so neither side's start-up falls into a measured
  // open.
  auto driver = ShellDriver::start(x, folder / "shell");
  auto plain = e2e::AppProcess::start({VANTO_PLAIN_WEBKIT, {}, x.display(), folder / "plain-home"});
  if (!driver || !plain || !(*plain)->wait_ready()) {
    std::fprintf(stderr, "the programs for opening projects did not get ready\n");
    return false;
  }
  const fs::path project = driver->make_project("Sans.ufo");
  // One open of each first: what is loaded once per program is not an open's cost.
  auto warm = driver->open("launcher", project);
  // Only the success of the warm plain open matters; its time is dropped.
  if (!warm || !driver->close(*warm) || !plain_open(**plain, project)) return false;

  std::vector<double> shell_times, plain_times;
  for (int run = 0; run < runs; ++run) {
    for (int side = 0; side < 2; ++side) {
      // Even runs go shell then plain and odd runs plain then shell: run 0, side 0 gives true ==
      // true, the shell; run 1, side 0 gives true == false, plain. This way neither side always
      // runs right after the other.
      const bool shell_turn = (side == 0) == (run % 2 == 0);
      if (shell_turn) {
        // Only the open is timed; the close that follows is outside the measured span.
        const auto start = Clock::now();
        auto editor = driver->open("launcher", project);
        if (!editor) return false;
        shell_times.push_back(milliseconds_since(start));
        if (!driver->close(*editor)) return false;
      } else {
        auto taken = plain_open(**plain, project);
        if (!taken) return false;
        plain_times.push_back(*taken);
      }
    }
  }
  bench::print_header(
      "opening a local project: open_project to the editor page loaded in vanto_e2e_app, against the "
      "stand-in's start-up to its announce line plus its page loaded in a new web view of "
      "plain_webkit, " +
          std::to_string(runs) + " runs",
      "shell", "plain");
  bench::print_line(
      {"open a project, median", bench::median(shell_times), bench::median(plain_times), "ms", 0, 0, open_budget});
  (void)bench::append_summary_row(
      summary,
      bench::ratio_row("opening a local project (open_project -> editor page loaded)",
                       "stand-in start-up to its announce line + its page loaded in a new web view of plain_webkit",
                       bench::median(shell_times) / bench::median(plain_times),
                       "runs " + bench::ratio_spread(shell_times, plain_times), open_budget));
  return true;
}

bool run_memory_per_project(const e2e::XSession& x, const fs::path& folder, int runs, const fs::path& summary) {
  std::vector<double> per_project, tree_per_project, runtime_rss;
  for (int run = 0; run < runs; ++run) {
    // A fresh shell in its own folder for each run, so memory left from an earlier run is not
    // counted.
    auto driver = ShellDriver::start(x, folder / ("memory-" + std::to_string(run)));
    if (!driver) return false;
    auto warm = driver->open("launcher", driver->make_project("Warm.ufo"));
    if (!warm || !driver->close(*warm)) return false;
    std::vector<std::string> launchers = {"launcher"};
    // All further launchers are opened before the first reading, so window costs are not put on
    // the projects.
    while (launchers.size() < open_projects) {
      auto next = driver->new_launcher();
      if (!next) return false;
      launchers.push_back(*next);
    }
    std::this_thread::sleep_for(settle);
    const auto before = bench::resident_bytes(driver->pid());
    const auto tree_before = bench::group_resident_bytes(driver->pid());
    for (std::size_t i = 0; i < launchers.size(); ++i) {
      // Each launcher opens its own project, and the editors stay open for the reading.
      if (!driver->open(launchers[i], driver->make_project("P" + std::to_string(i) + ".ufo"))) return false;
    }
    std::this_thread::sleep_for(settle);
    const auto after = bench::resident_bytes(driver->pid());
    const auto tree_after = bench::group_resident_bytes(driver->pid());
    std::vector<double> runtimes;
    // A runtime whose memory cannot be read is left out, and the count check below then fails the
    // run.
    for (int runtime : children_running(driver->pid(), test_support::local_runtime::stand_in_program()))
      if (auto rss = bench::resident_bytes(runtime)) runtimes.push_back(mib(*rss));
    // Fails unless both readings exist and exactly open_projects runtimes were measured.
    if (!before || !after || runtimes.size() != open_projects) {
      std::fprintf(stderr, "the memory of the shell or of its %zu runtimes could not be read (%zu found)\n",
                   open_projects, runtimes.size());
      return false;
    }
    per_project.push_back((mib(*after) - mib(*before)) / open_projects);
    // The runtimes are in the shell's process group: their own memory is not the shell's.
    double runtimes_total = 0;
    for (double rss : runtimes) runtimes_total += rss;
    // For example, a group of 500 MiB before and 900 MiB after, with runtimes totalling 300 MiB,
    // gives (900 - 500 - 300) / 10 = 10 MiB.
    tree_per_project.push_back((mib(tree_after) - mib(tree_before) - runtimes_total) / open_projects);
    // Each run contributes its median runtime, and the report takes the median of those across
    // runs.
    runtime_rss.push_back(bench::median(runtimes));
  }
  // Measured once, after all runs; if it fails, only its line and its part of the spread are left
  // out.
  const auto engine = plain_growth_per_view(x, folder / "plain");
  const double growth = bench::median(per_project);
  const double runtime = bench::median(runtime_rss);
  bench::print_header("memory per open project: growth of vanto_e2e_app's resident memory over " +
                          std::to_string(open_projects) +
                          " open projects, per project, against one stand-in "
                          "runtime's own, medians of " +
                          std::to_string(runs) +
                          " runs; the engine's own cost, "
                          "plain_webkit's growth per window given a second web view with a stand-in's page",
                      "shell", "runtime");
  bench::print_line({"UI process, per project", growth, runtime, "MiB", 0, 0, 0});
  bench::print_line(
      {"process group less the runtimes, per project", bench::median(tree_per_project), runtime, "MiB", 0, 0, 0});
  if (engine) bench::print_line({"plain_webkit, per added web view", *engine, runtime, "MiB", 0, 0, 0});
  std::string spread = "runs ";
  // "runs " is five characters long, so the separator is written only from the second value on,
  // giving for example "runs 1.52, 1.61".
  for (double value : per_project) {
    char one[24];
    std::snprintf(one, sizeof(one), "%s%.2f", spread.size() > 5 ? ", " : "", value);
    spread += one;
  }
  if (engine) {
    char own[64];
    std::snprintf(own, sizeof(own), "; the engine's own %.2f MiB per web view", *engine);
    spread += own;
  }
  char result[96];
  // For example, growth of 1.5 MiB against a 30 MiB runtime prints "(0.05x the runtime's)".
  std::snprintf(result, sizeof(result), "%.2f MiB per project (%.2fx the runtime's)", growth, growth / runtime);
  char baseline[96];
  std::snprintf(baseline, sizeof(baseline), "stand-in runtime's own RSS, %.1f MiB", runtime);
  char target[48];
  std::snprintf(target, sizeof(target), "shell RSS grows <= %.0f MiB per project", per_project_limit_mib);
  (void)bench::append_summary_row(summary, {"memory per open project (10 projects open)", baseline, result, spread,
                                            target, growth <= per_project_limit_mib});
  return true;
}

}  // namespace shell_bench
