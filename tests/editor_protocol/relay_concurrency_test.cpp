// Relays run side by side and hold no thread and not the session map while
// they wait: not for a runtime that does not answer, not for a map that
// open_project holds while a project opens.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/editor_sessions/stand_in_session.hpp"
#include "project_sessions/runtime/runtime_connections.hpp"
#include "relay_fixture.hpp"

namespace editor_protocol_test {
namespace {

long threads_of_this_process() {
  long count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Polls until `count` relays wait for the map; false after a generous bound.
bool all_waiting(const project_sessions::LocalSessionMap& map, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (map.waiting() < count) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool is_ready(std::future<framework::SchemeResponse>& pending) {
  return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The command and the other scheme both answer from tasks, so from workers.
void expect_command_and_other_scheme_answer(std::future<framework::InvokeAnswer> command,
                                            std::future<framework::SchemeResponse> other) {
  ASSERT_EQ(command.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a command stalled";
  EXPECT_EQ(command.get().value, "pong");
  ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "another scheme stalled";
  EXPECT_EQ(other.get().body, "other");
}

// Waiting exchanges are driven by the transport's one I/O thread: however
// many a runtime leaves unanswered, the program has no more threads.
TEST_F(RelayTest, ARequestTheRuntimeNeverAnswersHoldsNoThreadAndHoldsUpNoOther) {
  // Three quarters of the connections the runtime may have (at most 256: one
  // page's burst left): the runtime's other requests still find a connection.
  const std::size_t per_runtime = project_sessions::runtime_connection_budget().per_runtime;
  const int never_answered = static_cast<int>(per_runtime - per_runtime / 4);
  constexpr long thread_leeway = 2;
  add_session("launcher", "Sans", "editor-1");
  auto warm = get("editor-1", "vanto-editor://localhost/small");
  ASSERT_EQ(answer_of(warm).status, 200);
  const long threads_before = threads_of_this_process();
  std::vector<std::future<framework::SchemeResponse>> never;
  for (int i = 0; i < never_answered; ++i)
    never.push_back(get("editor-1", "vanto-editor://localhost/never?n=" + std::to_string(i)));
  ASSERT_TRUE(records_reach("Sans", never.size() + 1)) << "not every request reached the runtime";
  EXPECT_NEAR(threads_of_this_process(), threads_before, thread_leeway) << "waiting relays hold threads";

  auto small = get("editor-1", "vanto-editor://localhost/small");
  EXPECT_EQ(answer_of(small).body.size(), 256u);
  expect_command_and_other_scheme_answer(ping(), other_scheme_request());
  for (auto& pending : never) EXPECT_FALSE(is_ready(pending)) << "answered, though the runtime never did";

  // A runtime that ends breaks those exchanges.
  {
    auto map = sessions().lock();
    ASSERT_TRUE(map);
    ASSERT_TRUE((*map)->at("launcher").child.kill());
  }
  for (auto& pending : never) EXPECT_EQ(answer_of(pending).status, 502);
}

TEST_F(RelayTest, WhileOpenProjectHoldsTheMapRelaysWaitAndThenFindTheInsertedSession) {
  auto session = stand_in_session(control_, projects_.path() / "Sans.ufo", "editor-1");
  constexpr std::size_t relays = 200;
  constexpr long thread_leeway = 2;
  expect_command_and_other_scheme_answer(ping(), other_scheme_request());
  const long threads_before = threads_of_this_process();
  std::vector<std::future<framework::SchemeResponse>> waiting;
  {
    // As open_project holds it: from its first checks to the insert.
    auto map = sessions().lock();
    ASSERT_TRUE(map);
    for (std::size_t i = 0; i < relays; ++i)
      waiting.push_back(get("editor-1", "vanto-editor://localhost/echo?n=" + std::to_string(i)));

    EXPECT_TRUE(all_waiting(sessions(), relays)) << "not every relay waits for the map";
    EXPECT_NEAR(threads_of_this_process(), threads_before, thread_leeway) << "relays waiting for the map hold threads";
    expect_command_and_other_scheme_answer(ping(), other_scheme_request());
    for (auto& pending : waiting) EXPECT_FALSE(is_ready(pending)) << "answered without the map";

    (*map)->emplace("launcher", std::move(session));
  }
  for (auto& pending : waiting) {
    const auto answer = answer_of(pending);
    EXPECT_EQ(answer.status, 200) << "a relay did not find the session inserted while it waited";
  }
  EXPECT_EQ(recorded("Sans").size(), waiting.size());
}

}  // namespace
}  // namespace editor_protocol_test
