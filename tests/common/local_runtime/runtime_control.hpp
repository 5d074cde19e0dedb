#pragma once

// The test's side of the stand-in local runtime (the program
// test_local_runtime): a control folder of its own, the behaviour files in
// it, and the records the runs leave there.
//
//   RuntimeControl control;
//   control.behave("Book.ufo", {{"on_stdin_eof", "ignore"}});
//   command.extra_env.push_back(control.environment());  // or the shell's environment
//   ...
//   auto exited = control.wait_for({.event = "exit", .key = "Book.ufo"});
//
// Behaviour: a run reads <folder>/<key>.json, where the key is the last
// component of its --project path (or of the font file of an inspection
// run, or "cloud-login" / "cloud-refresh" for a cloud run), else <folder>/default.json, else runs with every default.
// The keys a file may hold are listed in program/behaviour.hpp.
//
// Records: each run appends JSON lines to <folder>/record.jsonl, one object
// per line with "pid", "key" and "event", then the event's fields:
//   start          program (argument zero, as the shell gave it), argv (the
//                  arguments after it, exactly), family_destination, family_folder_exists,
//                  family_file_exists, working_folder, stdin, stdin_kind
//                  ("pipe", "null", "closed", "other"), descriptor_limit
//                  ({soft, hard}: its RLIMIT_NOFILE), behaviour_file
//   bad_arguments  reason (then exit 2, nothing on standard output)
//   bad_control    reason: a behaviour file it cannot follow (then exit 5)
//   failure        reason: the stand-in could not do its part (then exit 6)
//   announced      bytes_hex, text, url: the first line, just before it goes out
//   request        method (as sent), target, path, client_port, headers
//                  ([name, value] pairs sorted by name), header_lines ("Name:
//                  value" as sent, in order), body, body_hex; recorded before
//                  the answer goes out. The editor relay's routes are listed
//                  in program/relay_routes.hpp; POST /api/duplicate adds the
//                  ticket it was sent and what it found of it meanwhile
//                  (program/duplicate_route.hpp)
//   flooded        lines: the flood_lines written
//   stderr_written bytes, complete: the steered standard error written
//   stdin_eof      bytes: what standard input held before its end
//   turn           index: which of `turns` a cloud run took (its count of
//                  earlier runs of the same mode; the last turn repeats)
//   keeper         keeper_pid: the child a cloud turn left holding its
//                  output streams (`keep_pipes_ms`); a test kills it
//   browser        browser_pid: the child a cloud turn left in its process
//                  group, its streams elsewhere (`browser_ms`); a test kills it
//   exit           code, reason ("stdin_eof", "crash_after_ms",
//                  "max_lifetime_ms", "inspect", "bad_arguments", …); a
//                  cloud turn's `signal` records signal in place of code

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.hpp"
#include "support/json.hpp"

namespace test_support::local_runtime {

// The shell's own JSON type, so that tests hold records and the shell's
// answers as one kind of value.
using Json = support::Json;

// Which records to take; an absent member takes all.
struct RecordFilter {
  std::optional<std::string> event = std::nullopt;
  std::optional<std::string> key = std::nullopt;
  std::optional<int> pid = std::nullopt;
};

class RuntimeControl {
 public:
  // A control folder of its own, removed with this object.
  RuntimeControl() : owned_(std::in_place), folder_(owned_->path()) {}
  // A control folder someone else laid out (scripts/run_built's try-out),
  // used in place and left there.
  explicit RuntimeControl(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Kills each child a cloud run left behind (its `keeper` and `browser`
  // records) that still runs, so that a test that stopped early leaves none.
  ~RuntimeControl();
  RuntimeControl(const RuntimeControl&) = delete;
  RuntimeControl& operator=(const RuntimeControl&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // VANTO_TEST_RUNTIME_CONTROL and the folder, for a child's environment.
  std::pair<std::string, std::string> environment() const;

  // Writes <key>.json with `behaviour` (an object), replacing any earlier one.
  // Runs read it when they start.
  void behave(const std::string& key, const Json& behaviour) const;
  // The same for default.json, which runs without a file of their own read.
  void behave_by_default(const Json& behaviour) const;

  // Every complete record so far, in the order written, that the filter takes.
  // A line that is not JSON fails the test: runs write whole lines.
  std::vector<Json> records(const RecordFilter& filter = {}) const;

  // Polls the records until one the filter takes is there: the first such,
  // or none when `patience` runs out (the test fails on that by itself).
  // A start behind a dialog typed into by xdotool took over 30 s on a
  // machine loaded far past its cores; nothing waits for a record that must
  // not come, so a long limit costs a passing test nothing.
  std::optional<Json> wait_for(const RecordFilter& filter,
                               std::chrono::milliseconds patience = std::chrono::seconds(120)) const;

 private:
  std::optional<test_support::TempDir> owned_;
  std::filesystem::path folder_;
};

}  // namespace test_support::local_runtime
