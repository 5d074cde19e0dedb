// Where and when the dispatcher answers: update_menu, remember_family,
// project_charsets and project_destination on the thread that delivers the
// invocation, before dispatch_command returns; every other command later, as
// a task on a worker.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/held_workers.hpp"
#include "common/headless/minimal_context.hpp"
#include "shell/command_names.hpp"
#include "shell/dispatcher.hpp"

namespace {

using support::Json;
using namespace std::chrono_literals;

// How long wait blocks for one command; after it wait returns the empty optional and the test
// reports "never answered".
constexpr auto answer_limit = 30s;

// One invocation's answer and the thread that sent it.
class AnswerRecord {
 public:
  // The thread id lets the test compare the answering thread with the delivering thread or with
  // the held workers.
  struct Answer {
    std::thread::id thread;
    framework::InvokeAnswer answer;
  };

  void set(framework::InvokeAnswer answer) {
    {
      std::lock_guard lock(mutex_);
      // The id is taken inside the responder's call, so it is the thread that answered; a later
      // set overwrites the earlier answer.
      answer_ = Answer{std::this_thread::get_id(), std::move(answer)};
    }
    // Notified after the lock is released, so the woken waiter need not block again on the mutex.
    changed_.notify_all();
  }
  // Never blocks: read right after dispatch_command returns, to tell an answer given then from one
  // given later.
  std::optional<Answer> now() const {
    std::lock_guard lock(mutex_);
    return answer_;
  }
  std::optional<Answer> wait() const {
    std::unique_lock lock(mutex_);
    // The predicate covers an answer set before wait began and spurious wakeups; on timeout the
    // optional is still empty.
    changed_.wait_for(lock, answer_limit, [this] { return answer_.has_value(); });
    return answer_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<Answer> answer_;
};

// `now` marks a command that must be answered before dispatch_command returns; the others are
// answered later on a worker.
struct RunMode {
  const char* command;
  Json arguments;
  bool now;
};

// Every command with valid arguments. The caller is no launcher, editor or
// cloud page, so each body refuses it at once and nothing else happens.
const std::vector<RunMode> run_modes = {
    {"update_menu", {{"enabled", Json::array()}, {"checked", Json::array()}}, true},
    {"remember_family", Json::object(), true},
    {"project_charsets", Json::object(), true},
    {"project_destination", {{"project", "/projects/A.ufo"}}, true},
    {"open_project", {{"project", "/projects/A.ufo"}}, false},
    {"close_project", Json::object(), false},
    {"duplicate_project", {{"revision", "r1"}}, false},
    {"open_original", Json::object(), false},
    {"import_kind", {{"source", "/fonts/A.otf"}}, false},
    {"save_project_draft", {{"snapshot", "{}"}}, false},
    {"choose_family_folder", Json::object(), false},
    {"save_export", {{"token", "t"}, {"format", "otf"}, {"name", "A"}}, false},
    {"pick_project", Json::object(), false},
    {"new_project_window", Json::object(), false},
    {"open_cloud_project", {{"uid", "abc"}}, false},
    {"cloud_projects", Json::object(), false},
    {"save_cloud_export", {{"ticket", "t"}, {"format", "otf"}, {"name", "A"}}, false},
    {"check_updates", Json::object(), false},
    {"install_update", {{"version", "1.0.0"}}, false},
};

TEST(DispatcherRunModes, TheTableNamesEveryCommandOnce) {
  std::set<std::string> names;
  for (const auto& mode : run_modes) {
    EXPECT_TRUE(shell::find_command(mode.command).has_value()) << mode.command;
    names.insert(mode.command);
  }
  // The set holds 19 names only if none of the 19 rows repeats one, and find_command above rejects
  // a name the shell does not know.
  EXPECT_EQ(names.size(), 19u);
}

TEST(DispatcherRunModes, QuickCommandsAnswerOnTheDeliveringThreadAndTasksOnAWorkerAfterwards) {
  test_support::HeadlessApp harness;
  framework::Builder builder;
  // Two workers, both held below, so no task can run until release.
  builder.runtime_options({.workers = 2, .max_blocking_threads = 512});
  builder.invoke_handler(shell::dispatch_command);
  ASSERT_TRUE(harness.start(std::move(builder), test_support::minimal_context({"launcher", "tool"})));
  const framework::App& app = harness.app();

  test_support::HeldWorkers held(app.runtime());
  // With every worker held, a task command cannot answer before the check at return, so an answer
  // found there came from the delivering path.
  ASSERT_TRUE(held.wait_until_all_held());
  std::vector<std::shared_ptr<AnswerRecord>> records;
  // Delivered from this thread, which is not the UI thread: "the delivering
  // thread" and "a worker" are then three different threads.
  for (const auto& mode : run_modes) {
    SCOPED_TRACE(mode.command);
    auto record = std::make_shared<AnswerRecord>();
    framework::Invocation invocation{mode.command, mode.arguments, "tool", "app://localhost/index.html",
                                     framework::InvokeResponder(mode.command, [record](framework::InvokeAnswer answer) {
                                       record->set(std::move(answer));
                                     })};
    EXPECT_TRUE(shell::dispatch_command(app, invocation));
    // Taken at once, before any worker is released.
    auto at_return = record->now();
    if (mode.now) {
      ASSERT_TRUE(at_return.has_value()) << "not answered when dispatch_command returned";
      EXPECT_EQ(at_return->thread, std::this_thread::get_id());
    } else {
      EXPECT_FALSE(at_return.has_value())
          << "answered before dispatch_command returned: " << at_return->answer.value.dump();
    }
    records.push_back(std::move(record));
  }

  // Lets the held workers run the queued tasks, whose answers the loop below waits for.
  held.release();
  // records[i] belongs to run_modes[i], since the first loop pushes one record per row in order
  // and a failed ASSERT there ends the test.
  for (std::size_t i = 0; i < run_modes.size(); ++i) {
    if (run_modes[i].now) continue;
    SCOPED_TRACE(run_modes[i].command);
    auto answer = records[i]->wait();
    ASSERT_TRUE(answer.has_value()) << "never answered";
    // A task's answer must come from one of the workers that were held, not from this thread or
    // the UI thread.
    EXPECT_TRUE(held.is_worker(answer->thread));
  }
}

}  // namespace
