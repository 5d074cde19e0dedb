/*
 * Starts the program under test in a process group of its own with a clean environment and talks
 * to it over standard input and output. Commands go in as JSON lines carrying an increasing id,
 * and each reply is found among the output lines by that id. A LineReader keeps every output line
 * read so far; callers take line_count() before acting and pass it on as `from`, so that waits
 * match only lines written after that point. Page scripts answer through e2e_report lines tagged
 * with a test name, and standard error is read from a file in the home whenever it is asked for.
 */
#include "app_process.hpp"

#include <chrono>
#include <thread>

#include "common/eventually.hpp"
#include "environment.hpp"
#include "support/files/read_file.hpp"

namespace e2e {

using support::Json;

namespace {

// Lines that are not JSON, or not an object (such as READY), give nullopt, so JSON waits pass over
// them.
std::optional<Json> as_object(const std::string& line) {
  auto parsed = support::parse_json(line);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return *parsed;
}

}  // namespace

support::Result<std::unique_ptr<AppProcess>> AppProcess::start(const AppLaunch& launch) {
  std::filesystem::create_directories(launch.home);
  const auto stderr_file = launch.home / "stderr.log";
  auto environment = clean_environment(launch.display, launch.home);
  for (const std::string& entry : launch.environment) {
    // The name keeps its '=', so "LANG=x" replaces only "LANG=..." and leaves "LANGUAGE=..." in
    // place.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&name](const std::string& clean) { return clean.starts_with(name); });
    environment.push_back(entry);
  }
  Launch spawn{launch.program, launch.args, std::move(environment), true, true, stderr_file, {}, launch.closed};
  if (launch.soft_descriptor_limit) {
    // prlimit sets the limit and then becomes the program, under the same
    // process id.
    TRY_ASSIGN(spawn.program, find_program("prlimit"));
    // With a limit of 1024 the arguments become "--nofile=1024:", the program, then its own
    // arguments; "soft:" with nothing after the colon leaves the hard limit as it was.
    spawn.args.insert(spawn.args.begin(),
                      {"--nofile=" + std::to_string(*launch.soft_descriptor_limit) + ":", launch.program.string()});
  }
  TRY_ASSIGN(auto group, ProcessGroup::start(spawn));
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<AppProcess>(new AppProcess(std::move(group), stderr_file));
}

// group_ is declared before reader_, so it is already built when its stdout_fd() is read here.
AppProcess::AppProcess(ProcessGroup group, std::filesystem::path stderr_file)
    : group_(std::move(group)),
      reader_(std::make_unique<LineReader>(group_.stdout_fd())),
      stderr_file_(std::move(stderr_file)) {}

AppProcess::~AppProcess() {
  group_.close_stdin();
  group_.stop();
  // Only now is the output closed by every process that held it.
  reader_.reset();
}

bool AppProcess::wait_ready(std::chrono::milliseconds timeout) { return wait_for_line("READY", timeout); }

bool AppProcess::wait_for_line(const std::string& line, std::chrono::milliseconds timeout) {
  return reader_->wait_for([&line](const std::string& read) { return read == line; }, timeout).has_value();
}

support::Status AppProcess::send_line(const std::string& line) { return group_.write(line + "\n"); }

support::Result<Json> AppProcess::command(Json command, std::chrono::milliseconds timeout) {
  const int id = next_id_++;
  command["id"] = id;
  // Taken before the write, so a reply printed before the wait starts is still found.
  const std::size_t from = line_count();
  TRY(group_.write(support::dump_json(command) + "\n"));
  auto reply =
      wait_for_json([id](const Json& line) { return line.value("id", Json(nullptr)) == Json(id); }, timeout, from);
  if (!reply) return support::fail("no answer to " + support::dump_json(command));
  // A reply without "ok" counts as failed, with its "error" text or "failed".
  if (!reply->value("ok", false)) return support::fail(reply->value("error", std::string("failed")));
  return reply->value("value", Json(nullptr));
}

support::Result<Json> AppProcess::run_in_page(const std::string& webview, const std::string& body,
                                              std::chrono::milliseconds timeout) {
  // Uses next_id_ before command() increments it, so the name equals the id the eval gets (page-3
  // for id 3) and differs between calls.
  const std::string test = "page-" + std::to_string(next_id_);
  const std::string script =
      "(async () => {\n  const report = (outcome) => window.__vantoIpc.invoke('e2e_report', "
      "Object.assign({ test: " +
      support::dump_json(test) +
      " }, outcome));\n"
      "  try {\n    const value = await (async () => {\n" +
      body +
      "\n    })();\n"
      "    await report({ value: value === undefined ? null : value });\n"
      "  } catch (error) {\n"
      "    await report({ error: error instanceof Error ? String(error) : error });\n"
      "  }\n})();";
  // The report can follow the eval's reply, so the wait starts from before the command is sent.
  const std::size_t from = line_count();
  TRY(command({{"eval", script}, {"webview", webview}}, timeout));
  // The timeout applies again here, so the whole call can wait up to twice `timeout`.
  auto report = wait_for_json(
      [&test](const Json& line) { return line.contains("report") && line["report"].value("test", "") == test; },
      timeout, from);
  if (!report) return support::fail("the page did not report " + test);
  return (*report)["report"];
}

std::optional<Json> AppProcess::wait_for_json(const std::function<bool(const Json&)>& matches,
                                              std::chrono::milliseconds timeout, std::size_t from) {
  // The reader hands back the matching line's text in `second`, which is parsed again into the
  // returned object.
  auto found = reader_->wait_for(
      [&matches](const std::string& line) {
        auto object = as_object(line);
        return object && matches(*object);
      },
      timeout, from);
  if (!found) return std::nullopt;
  return as_object(found->second);
}

std::optional<Json> AppProcess::wait_for_loaded(const std::string& webview, std::size_t from,
                                                std::optional<std::string> url, std::chrono::milliseconds timeout) {
  return wait_for_json(
      [&](const Json& line) {
        if (line.value("webview", "") != webview || !line.contains("report")) return false;
        const Json& report = line["report"];
        // Without `url`, any load report of that web view matches.
        return report.value("event", "") == "loaded" && (!url || report.value("url", "") == *url);
      },
      timeout, from);
}

bool AppProcess::wait_until_focused(const std::string& window, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto focused = command({{"is_focused", window}});
    if (focused && *focused == Json(true)) return true;
    // The deadline is checked after asking, so even a zero timeout asks once; a failed command
    // counts as not focused.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

Json AppProcess::wait_for_value(const Json& asked, const Json& expected, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto answer = command(asked);
    // An error is turned into {"failed": error} so it can be compared with `expected` and returned
    // like a value.
    Json last = answer ? *answer : Json{{"failed", answer.error()}};
    if (last == expected || std::chrono::steady_clock::now() >= deadline) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::vector<Json> AppProcess::json_lines() const {
  std::vector<Json> objects;
  for (const auto& line : reader_->lines()) {
    if (auto object = as_object(line)) objects.push_back(std::move(*object));
  }
  return objects;
}

std::optional<int> AppProcess::wait_exit(std::chrono::milliseconds timeout) { return group_.wait_for_exit(timeout); }

// A missing or unreadable file gives an empty string.
std::string AppProcess::error_output() const { return support::files::read_file(stderr_file_).value_or(""); }

std::string AppProcess::wait_for_error_output(const std::string& expected, std::chrono::milliseconds timeout) const {
  std::string last;
  (void)test_support::eventually(
      [&] {
        last = error_output();
        return last == expected;
      },
      timeout);
  return last;
}

std::string AppProcess::transcript() const {
  std::string text = "--- standard output\n";
  for (const auto& line : reader_->lines()) text += line + "\n";
  const std::string errors = error_output();
  text += "--- standard error\n" + (errors.empty() ? std::string("(none)") : errors);
  return text;
}

}  // namespace e2e
