// A runtime that stops answering, its page going on making requests, under a
// soft descriptor limit far below the number of those requests (a program of
// its own: the limit is the whole process's). Each relay under way holds a
// connection, a descriptor, so only the cap on one runtime's connections
// keeps descriptors for everything else: a command that starts a process,
// another project's start and its relays. Past the cap the relays wait,
// holding none, and the session's end still answers every one of them.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "editor_page_requests.hpp"
#include "project_sessions/editor_callers.hpp"
#include "project_sessions/project_shell.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "project_sessions/runtime_sessions.hpp"

namespace project_sessions_test {
namespace {

namespace fs = std::filesystem;
using project_sessions::runtime_connection_limit;

// Twice the cap: the cap and what the rest of the program holds fit under
// it, the requests do not.
constexpr rlim_t soft_limit = 2 * runtime_connection_limit;
constexpr int pending_count = static_cast<int>(soft_limit) + 200;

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

TEST(RelayDescriptors, ARuntimeThatStopsAnsweringLeavesDescriptorsForEverythingElse) {
  ProjectShell shell;
  ASSERT_TRUE(shell.start(2, launcher_windows, 2));
  const SessionView silent = open_project_in(shell, "launcher-1", "Silent.ufo");
  KillPidAtEnd cleanup(silent.pid);

  std::vector<std::future<framework::SchemeResponse>> pending;
  for (int i = 0; i < pending_count; ++i)
    pending.push_back(editor_get(shell, silent.editor, "/never?n=" + std::to_string(i)));
  EXPECT_TRUE(eventually([&] { return requests_received(shell, silent.pid) >= runtime_connection_limit; },
                         std::chrono::seconds(60)))
      << requests_received(shell, silent.pid) << " requests reached the runtime";

  const fs::path font = shell.projects() / "Font.otf";
  std::ofstream(font) << "single\n";
  EXPECT_EQ(shell.call("launcher", "import_kind", {{"source", font.string()}}), "single");
  EXPECT_EQ(shell.open("launcher-2", shell.make_ufo("Other.ufo")), "null");
  if (const auto other = shell.session_in("launcher-2")) {
    KillPidAtEnd other_cleanup(other->pid);
    auto relayed = editor_get(shell, other->editor, "/small");
    EXPECT_EQ(status_of(relayed), 200);
  }
  for (auto& request : pending) ASSERT_FALSE(is_ready(request)) << "answered, though the runtime never did";
  EXPECT_EQ(requests_received(shell, silent.pid), runtime_connection_limit) << "more connections than the cap";

  EXPECT_EQ(shell.close(silent.editor), "null");
  for (auto& request : pending) ASSERT_EQ(status_of(request), 502);
}

}  // namespace
}  // namespace project_sessions_test
