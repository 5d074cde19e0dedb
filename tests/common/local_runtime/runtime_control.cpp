/*
 * Runs the test's side of the control folder. Behaviour files are written whole by way of a
 * rename, and records are read back from record.jsonl and filtered. wait_for polls those reads
 * until a wanted record appears. records() reads the whole file again on each call, so later calls
 * see lines that runs appended in the meantime. The destructor reads the keeper and browser
 * records to find any children still running and kill them.
 */
#include "common/local_runtime/runtime_control.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "common/process_watch.hpp"

namespace test_support::local_runtime {

namespace {

void write_behaviour(const std::filesystem::path& file, const Json& behaviour) {
  // Written beside and renamed, so a run starting meanwhile reads the old
  // file or the new one, never half of one.
  const std::filesystem::path partial = file.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << behaviour.dump(2);
    out.close();
    // The stream's state is checked after close(), so a failure that only shows when the data is
    // flushed is reported too.
    if (!out) ADD_FAILURE() << "cannot write " << partial;
  }
  // rename replaces an existing file of that name, so a later behave() for the same key overwrites
  // the earlier file.
  std::filesystem::rename(partial, file);
}

// Each member the filter holds must equal the record's field. A missing field reads as "" or -1,
// so a filter on pid 5 rejects a record that has no pid.
bool takes(const RecordFilter& filter, const Json& record) {
  if (filter.event && record.value("event", "") != *filter.event) return false;
  if (filter.key && record.value("key", "") != *filter.key) return false;
  if (filter.pid && record.value("pid", -1) != *filter.pid) return false;
  return true;
}

}  // namespace

std::pair<std::string, std::string> RuntimeControl::environment() const {
  return {"VANTO_TEST_RUNTIME_CONTROL", folder().string()};
}

void RuntimeControl::behave(const std::string& key, const Json& behaviour) const {
  write_behaviour(folder() / (key + ".json"), behaviour);
}

void RuntimeControl::behave_by_default(const Json& behaviour) const {
  write_behaviour(folder() / "default.json", behaviour);
}

RuntimeControl::~RuntimeControl() {
  // Each event is paired with the field that names its child's pid.
  for (const auto& [event, field] : {std::pair{"keeper", "keeper_pid"}, std::pair{"browser", "browser_pid"}}) {
    for (const Json& record : records({.event = event})) {
      const int pid = record[field].get<int>();
      // Only pids still running get SIGKILL, so the test does not signal pids whose processes have
      // already ended.
      if (test_support::process_running(pid)) ::kill(pid, SIGKILL);
    }
  }
}

std::vector<Json> RuntimeControl::records(const RecordFilter& filter) const {
  // A missing record file gives an empty text and so no records.
  std::ifstream in(folder() / "record.jsonl", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();

  std::vector<Json> taken;
  std::size_t start = 0;
  // Only lines with their line feed: a run may be writing the last one.
  for (std::size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    // With no callback and exceptions off, bad JSON gives a discarded value instead of throwing.
    const Json record = Json::parse(text.substr(start, end - start), nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
      ADD_FAILURE() << "a record that is not a JSON object: " << text.substr(start, end - start);
      continue;
    }
    if (takes(filter, record)) taken.push_back(record);
  }
  return taken;
}

std::optional<Json> RuntimeControl::wait_for(const RecordFilter& filter, std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    auto found = records(filter);
    // front() is the earliest matching record in file order.
    if (!found.empty()) return found.front();
    if (std::chrono::steady_clock::now() >= deadline) break;
    // Polls every 10 ms, and the last read happens before the deadline check ends the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "no record with event " << filter.event.value_or("(any)") << ", key " << filter.key.value_or("(any)")
                << " within " << patience.count() << " ms; the records:\n"
                << [&] {
                     std::string all;
                     for (const Json& record : records()) all += record.dump() + "\n";
                     return all;
                   }();
  return std::nullopt;
}

}  // namespace test_support::local_runtime
