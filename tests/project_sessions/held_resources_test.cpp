// What opening and closing a project and relaying a burst of its editor's
// requests leave the process holding: its threads (/proc/self/task) and its
// descriptors (/proc/self/fd) must be back where they were once the project
// is closed and its runtime has ended. Through the whole shell on the
// headless platform, with the stand-in runtime.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <future>
#include <iterator>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/headless/page_calls.hpp"
#include "editor_callers.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "project_shell.hpp"
#include "runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

struct Holdings {
  std::size_t threads = 0;
  std::size_t descriptors = 0;

  bool operator==(const Holdings&) const = default;
};

std::size_t entries_in(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// The descriptor the listing itself holds open is counted every time alike.
Holdings holdings_now() { return {entries_in("/proc/self/task"), entries_in("/proc/self/fd")}; }

// What each open descriptor refers to ("socket:[…]", a path, "pipe:[…]"), so
// that a failure names what was kept.
std::multiset<std::string> descriptor_targets() {
  std::multiset<std::string> targets;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    targets.insert(std::filesystem::read_symlink(entry.path(), gone).string());
  }
  return targets;
}

std::string kept_since(const std::multiset<std::string>& before) {
  std::vector<std::string> kept;
  const auto now = descriptor_targets();
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(kept));
  std::string text;
  for (const auto& target : kept) text += " " + target;
  return text;
}

constexpr int requesters = 8;
constexpr int requests_each = 16;
constexpr std::size_t small_size = 256;

// `requesters` threads, each sending its requests one after another, as
// the editor page's fetches arrive; every answer must be the runtime's.
void relay_burst(ProjectShell& shell, const framework::Label& editor) {
  std::vector<std::future<std::vector<int>>> statuses;
  for (int r = 0; r < requesters; ++r) {
    statuses.push_back(std::async(std::launch::async, [&shell, editor] {
      std::vector<int> seen;
      for (int i = 0; i < requests_each; ++i) {
        auto pending = shell.platform().request(editor, editor_protocol::scheme,
                                                test_support::get_request("vanto-editor://localhost/small"));
        if (!pending) {
          seen.push_back(-1);
          continue;
        }
        const framework::SchemeResponse answer = pending->get();
        seen.push_back(answer.body.size() == small_size ? answer.status : -answer.status);
      }
      return seen;
    }));
  }
  for (auto& one : statuses) {
    for (int status : one.get()) ASSERT_EQ(status, 200);
  }
}

void open_relay_close(ProjectShell& shell, const std::string& name) {
  const SessionView session = open_project_in(shell, "launcher-1", name);
  ASSERT_NO_FATAL_FAILURE(relay_burst(shell, session.editor));
  ASSERT_EQ(shell.close(session.editor), "null");
  // Its pipes' reader threads end once it has gone.
  ASSERT_TRUE(eventually([&] { return !process_running(session.pid); }));
}

// The holdings once they have stayed the same for a while: the last threads
// of an ended runtime are on their way out.
Holdings settled_holdings() {
  constexpr int same_readings = 20;
  Holdings last = holdings_now();
  int same = 0;
  (void)eventually([&] {
    const Holdings now = holdings_now();
    same = now == last ? same + 1 : 0;
    last = now;
    return same >= same_readings;
  });
  return last;
}

// The blocking pool keeps every thread it starts, and starts one whenever a
// job would otherwise wait, so how many a burst leaves depends on how the
// jobs happened to overlap. Holding more jobs at once than a cycle ever runs
// side by side starts them all up front; after that no cycle needs a new one.
void start_blocking_threads(ProjectShell& shell, int count) {
  std::latch all_running(count);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<support::tasks::JoinHandle<void>> held;
  for (int i = 0; i < count; ++i) {
    held.push_back(shell.app().runtime().spawn_blocking([&all_running, released] {
      all_running.count_down();
      released.wait();
    }));
  }
  all_running.wait();
  release.set_value();
  for (auto& handle : held) ASSERT_TRUE(std::move(handle).wait());
}

TEST(HeldResources, AnOpenRelayCloseCycleGivesBackItsThreadsAndDescriptors) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start());
  ASSERT_NO_FATAL_FAILURE(start_blocking_threads(shell, 4 * requesters));
  // One cycle first: the editor transport, the runtime's launch and the
  // workers all start what they keep for later on first use.
  ASSERT_NO_FATAL_FAILURE(open_relay_close(shell, "Warm.ufo"));
  const Holdings before = settled_holdings();
  const auto targets_before = descriptor_targets();

  for (const char* name : {"Sans.ufo", "Serif.ufo", "Sans.ufo"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(open_relay_close(shell, name));
    Holdings after;
    // Only given the time to end; nothing passes that did not come back.
    (void)eventually([&] {
      after = holdings_now();
      return after == before;
    });
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_EQ(after.descriptors, before.descriptors) << "kept:" << kept_since(targets_before);
  }
}

}  // namespace
}  // namespace project_sessions_test
