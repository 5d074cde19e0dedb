#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/poisoned_lock.hpp"
#include "common/temp_dir.hpp"
#include "project_sessions/stop_local_session.hpp"
#include "runtime_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using project_sessions::LocalSessionMap;
using project_sessions::session_shutdown_blocking;
using project_sessions_test::eventually;
using project_sessions_test::process_running;
using project_sessions_test::session_running;

struct Kept {
  fs::path workspace;
  fs::path marker;
  int pid = -1;
};

// A running application whose shared state holds the session map, with a
// session for the windows "launcher" and "launcher-1". Their runtimes end
// about a second after their input closes, so only a stop that waits sees
// them end.
class SessionShutdownTask : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::Builder builder;
    ASSERT_TRUE(builder.manage(sessions_));
    ASSERT_TRUE(app_.start(std::move(builder), test_support::minimal_context({"launcher", "launcher-1"})));
    for (const char* window : {"launcher", "launcher-1"}) {
      const fs::path marker = scratch_ / (std::string(window) + " ended");
      auto session = session_running(project_sessions_test::ends_a_second_after_end_of_input, marker,
                                     "editor-" + std::string(window));
      kept_[window] = Kept{session.workspace.path(), marker, session.child.pid()};
      auto sessions = sessions_->lock();
      ASSERT_TRUE(sessions.has_value());
      (*sessions)->emplace(window, std::move(session));
    }
  }

  std::vector<framework::Label> labels_in_map() const {
    std::vector<framework::Label> labels;
    auto sessions = sessions_->lock();
    EXPECT_TRUE(sessions.has_value());
    if (sessions) {
      for (const auto& [label, session] : **sessions) labels.push_back(label);
    }
    return labels;
  }

  void expect_untouched(const framework::Label& window) {
    SCOPED_TRACE(window);
    EXPECT_TRUE(fs::is_directory(kept_[window].workspace));
    EXPECT_TRUE(process_running(kept_[window].pid));
    EXPECT_FALSE(fs::exists(kept_[window].marker));
  }

  test_support::TempDir scratch_;
  std::shared_ptr<LocalSessionMap> sessions_ = std::make_shared<LocalSessionMap>();
  std::map<framework::Label, Kept> kept_;
  test_support::HeadlessApp app_;
};

TEST_F(SessionShutdownTask, StopsAndDropsOnlyTheSessionOfTheDestroyedWindow) {
  session_shutdown_blocking(app_.app(), "launcher-1");

  // Ended by itself before the task returned: the task waited for it.
  EXPECT_TRUE(fs::exists(kept_["launcher-1"].marker));
  EXPECT_FALSE(process_running(kept_["launcher-1"].pid));
  EXPECT_FALSE(fs::exists(kept_["launcher-1"].workspace));
  EXPECT_EQ(labels_in_map(), std::vector<framework::Label>{"launcher"});
  expect_untouched("launcher");
}

TEST_F(SessionShutdownTask, AWindowWithoutASessionChangesNothing) {
  session_shutdown_blocking(app_.app(), "launcher-2");

  EXPECT_EQ(labels_in_map(), (std::vector<framework::Label>{"launcher", "launcher-1"}));
  expect_untouched("launcher");
  expect_untouched("launcher-1");
}

TEST_F(SessionShutdownTask, APoisonedMapIsLeftAlone) {
  test_support::poison(*sessions_);
  ASSERT_TRUE(sessions_->is_poisoned());

  session_shutdown_blocking(app_.app(), "launcher-1");

  expect_untouched("launcher-1");
  expect_untouched("launcher");
}

TEST_F(SessionShutdownTask, TheMapIsFreeWhileTheRemovedSessionIsBeingStopped) {
  // This runtime outlives its input, so the stop sits through its whole wait.
  const fs::path input_closed = scratch_ / "input closed";
  int pid = -1;
  {
    auto session = session_running(project_sessions_test::outlives_end_of_input, input_closed, "editor-2");
    pid = session.child.pid();
    auto sessions = sessions_->lock();
    ASSERT_TRUE(sessions.has_value());
    (*sessions)->emplace("launcher-2", std::move(session));
  }
  auto task = std::async(std::launch::async, [this] { session_shutdown_blocking(app_.app(), "launcher-2"); });
  // Gone before the task's future, which waits for the task: the kill ends
  // the stop's wait at once.
  const project_sessions_test::KillPidAtEnd kill_runtime(pid);

  // The runtime's input has been closed: the stop is under way.
  ASSERT_TRUE(eventually([&] { return fs::exists(input_closed); }));
  {
    auto attempt = sessions_->try_lock();
    ASSERT_TRUE(attempt.has_value()) << "the map is held while the session is stopped";
    ASSERT_TRUE(attempt->has_value()) << attempt->error();
    EXPECT_FALSE((**attempt)->contains("launcher-2"));
  }
  ASSERT_EQ(task.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the stop ended before the lock was tried";
  EXPECT_TRUE(process_running(pid));
}

TEST(SessionShutdownTaskWithoutSessions, AnApplicationWithoutASessionMapIsLeftAlone) {
  test_support::HeadlessApp app;
  ASSERT_TRUE(app.start(framework::Builder(), test_support::minimal_context({"launcher"})));
  session_shutdown_blocking(app.app(), "launcher");
  EXPECT_FALSE(app.ended());
  EXPECT_TRUE(app.finish().has_value());
}

}  // namespace
