// Runtimes that stop answering, their pages going on making requests, under
// the soft descriptor limit desktop sessions commonly give, far below the
// number of those requests (a program of its own: the limit is the whole
// process's). Each relay under way holds a connection, a descriptor, so only
// the caps on the runtimes' connections, one runtime's and all of theirs
// together, keep descriptors for everything else: a command that starts a
// process, another project's start and its relays. Past the caps the relays
// wait, holding none, and each session's end still answers every one of
// them. Past eight runtimes at their share the total is taken: the relays
// of the runtimes past it, and the other project's, wait until sessions end.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_page_requests.hpp"
#include "editor_protocol/editor_scheme.hpp"
#include "project_sessions/editor_callers.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t soft_limit = 1024;

class LowDescriptorLimit : public testing::Environment {
 public:
  void SetUp() override {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0) << std::strerror(errno);
    ASSERT_GE(limit.rlim_max, soft_limit) << "the hard descriptor limit is below the test's";
    limit.rlim_cur = soft_limit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0) << std::strerror(errno);
  }
};

// Before any test, while the test program has no other thread.
[[maybe_unused]] testing::Environment* const low_limit = testing::AddGlobalTestEnvironment(new LowDescriptorLimit);

std::size_t requests_received(const ProjectShell& shell, int pid) {
  return shell.control().records({.event = "request", .pid = pid}).size();
}

bool is_ready(std::future<framework::SchemeResponse>& pending) {
  return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A project whose runtime never answers its page's requests, and those
// requests, still pending.
struct SilentProject {
  SessionView session;
  std::unique_ptr<KillPidAtEnd> cleanup;
  std::vector<std::future<framework::SchemeResponse>> pending;
};

struct Case {
  const char* name;
  int silent_runtimes;
  int pending_each;
};

TEST(RelayDescriptors, RuntimesThatStopAnsweringLeaveDescriptorsForEverythingElse) {
  const auto budget = project_sessions::runtime_connection_budget();
  const std::vector<Case> cases = {
      {"one runtime, more requests than the limit", 1, static_cast<int>(soft_limit) + 200},
      {"four runtimes, 300 requests each", 4, 300},
      {"ten runtimes, more than their share each", 10, static_cast<int>(budget.per_runtime) + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each runtime's share, and no more than the total for them all.
    const std::size_t each = std::min<std::size_t>(c.pending_each, budget.per_runtime);
    const std::size_t connected = std::min(each * c.silent_runtimes, budget.total);
    const bool total_taken = connected == budget.total;
    // The command's window, the other project's, then one for each silent project.
    std::vector<framework::Label> windows = {"launcher", "launcher-1"};
    for (int i = 0; i < c.silent_runtimes; ++i) windows.push_back("launcher-" + std::to_string(i + 2));
    ProjectShell shell;
    ASSERT_TRUE(shell.start(2, windows, 2));

    std::vector<SilentProject> silent(c.silent_runtimes);
    for (int i = 0; i < c.silent_runtimes; ++i) {
      const std::string name = "Silent " + std::to_string(i) + ".ufo";
      // Running for as long as the test may wait: a runtime that ends answers its relays 502.
      shell.control().behave(name, {{"max_lifetime_ms", 600000}});
      silent[i].session = open_project_in(shell, "launcher-" + std::to_string(i + 2), name);
      silent[i].cleanup = std::make_unique<KillPidAtEnd>(silent[i].session.pid);
    }
    for (SilentProject& project : silent) {
      for (int i = 0; i < c.pending_each; ++i)
        project.pending.push_back(editor_get(shell, project.session.editor, "/never?n=" + std::to_string(i)));
    }
    const auto received_by_all = [&] {
      std::size_t received = 0;
      for (const SilentProject& project : silent) received += requests_received(shell, project.session.pid);
      return received;
    };
    EXPECT_TRUE(eventually([&] { return received_by_all() >= connected; }, std::chrono::seconds(60)))
        << received_by_all() << " requests reached the silent runtimes";

    const fs::path font = shell.projects() / "Font.otf";
    std::ofstream(font) << "single\n";
    EXPECT_EQ(shell.call("launcher", "import_kind", {{"source", font.string()}}), "single");
    EXPECT_EQ(shell.open("launcher-1", shell.make_ufo("Other.ufo")), "null");
    const std::optional<SessionView> other = shell.session_in("launcher-1");
    std::optional<KillPidAtEnd> other_cleanup;
    std::vector<std::future<framework::SchemeResponse>> relayed;
    if (other) {
      other_cleanup.emplace(other->pid);
      for (int i = 0; i < 8; ++i) relayed.push_back(editor_get(shell, other->editor, "/small"));
    }
    // Below the total the other project's relays are answered at once;
    // with it taken they wait behind the silent runtimes' relays.
    if (!total_taken) {
      for (auto& answer : relayed) EXPECT_EQ(status_of(answer), 200);
    }
    for (SilentProject& project : silent) {
      for (auto& request : project.pending) ASSERT_FALSE(is_ready(request)) << "answered, though the runtime never did";
      EXPECT_LE(requests_received(shell, project.session.pid), budget.per_runtime)
          << "more connections to " << project.session.project << " than its share";
    }
    EXPECT_EQ(received_by_all(), connected) << "more connections than the caps";
    if (total_taken) {
      for (auto& answer : relayed) EXPECT_FALSE(is_ready(answer)) << "a relay went past the total";
    }

    for (SilentProject& project : silent) {
      EXPECT_EQ(shell.close(project.session.editor), "null");
      for (auto& request : project.pending) ASSERT_EQ(status_of(request), 502);
    }
    // Every session's end gave its connections back: the other project's relays went.
    if (total_taken) {
      for (auto& answer : relayed) EXPECT_EQ(status_of(answer), 200);
    }
  }
}

}  // namespace
}  // namespace project_sessions_test
