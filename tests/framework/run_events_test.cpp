// The run of an application: the order of its events, the setup hook, and
// how the run ends.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <thread>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"

namespace {

using framework::RunEvent;
using framework::WindowEventKind;
using test_support::HeadlessApp;
using test_support::minimal_context;
using test_support::SeenEvent;
using Log = std::vector<std::string>;

// Renders an event the way SeenEvent prints it, the same text the expected log below uses.
std::string describe(const RunEvent& event) {
  std::ostringstream text;
  text << SeenEvent::of(event);
  return text.str();
}

// Writes down each event it sees, as the handler does, into the same log.
class ProbeFacility : public framework::Facility {
 public:
  // The log is shared with the test so both the facility and the handler write into one sequence.
  explicit ProbeFacility(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  std::string name() const override { return "probe"; }
  void on_event(framework::App&, RunEvent& event) override { log_->push_back("facility " + describe(event)); }

 private:
  std::shared_ptr<Log> log_;
};

// Expects each event to reach the facility before the handler, the focus events to come before
// setup, and setup to run exactly once, just before ready.
TEST(RunEvents, FacilitiesSeeEachEventFirstAndSetupRunsOnceBeforeReady) {
  auto log = std::make_shared<Log>();  // written on the UI thread only, read after the run
  std::thread::id setup_thread;
  std::thread::id ready_thread;
  std::vector<std::string> windows_at_setup;
  framework::Builder builder;
  builder.facility(std::make_unique<ProbeFacility>(log));
  builder.setup([&](const framework::App& app) -> framework::Status {
    log->push_back("setup");
    setup_thread = std::this_thread::get_id();
    for (const auto& window : app.windows()) windows_at_setup.push_back(window.label());
    return support::ok();
  });

  HeadlessApp harness;
  ASSERT_TRUE(harness.start(std::move(builder), minimal_context({"main", "tools"}),
                            [&](const framework::App&, RunEvent& event) {
                              if (event.kind() == RunEvent::Kind::ready) ready_thread = std::this_thread::get_id();
                              log->push_back("handler " + describe(event));
                            }));
  auto outcome = harness.finish();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exit_code, 0);

  EXPECT_EQ(windows_at_setup, (std::vector<std::string>{"main", "tools"}));
  // Setup must run off the test thread and on the same thread that delivers ready.
  EXPECT_NE(setup_thread, std::this_thread::get_id());
  EXPECT_EQ(setup_thread, ready_thread);
  EXPECT_EQ(*log, (Log{
                      "facility window(main, focused, gained)",
                      "handler window(main, focused, gained)",
                      "facility window(main, focused, lost)",
                      "handler window(main, focused, lost)",
                      "facility window(tools, focused, gained)",
                      "handler window(tools, focused, gained)",
                      "setup",
                      "facility ready",
                      "handler ready",
                      "facility exit_requested(code 0)",
                      "handler exit_requested(code 0)",
                      "facility exit",
                      "handler exit",
                  }));
}

// A failing setup hook ends the run by itself with code 101 and a fatal message, and ready is
// never sent; wait_for_end waits for that end instead of asking for an exit.
TEST(RunEvents, ASetupErrorEndsTheRunAsFatal) {
  framework::Builder builder;
  builder.setup([](const framework::App&) -> framework::Status { return support::fail("no disk"); });
  HeadlessApp harness;
  ASSERT_TRUE(harness.start(std::move(builder), minimal_context()));
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exit_code, 101);
  EXPECT_EQ(outcome->fatal_message, "Failed to setup app: error encountered during setup hook: no disk");
  for (const auto& event : harness.events()) EXPECT_NE(event.kind, RunEvent::Kind::ready);
}

// The handler prevents every close request. The platform's request_close yields true here, and
// both that request and app().window("main")->close() raise close_requested, which is why it
// appears twice and no destroyed event appears.
TEST(RunEvents, AHandlerThatPreventsTheCloseKeepsTheWindow) {
  HeadlessApp harness;
  ASSERT_TRUE(harness.start(framework::Builder(), minimal_context(), [](const framework::App&, RunEvent& event) {
    if (event.kind() == RunEvent::Kind::window_event && event.window_kind() == WindowEventKind::close_requested) {
      event.prevent_close();
    }
  }));
  EXPECT_EQ(harness.platform().request_close("main"), true);
  ASSERT_TRUE(harness.app().window("main")->close());
  EXPECT_TRUE(harness.app().window("main").has_value());
  EXPECT_EQ(harness.platform().windows(), Log{"main"});
  const auto events = harness.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), SeenEvent::window("main", WindowEventKind::close_requested)), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), SeenEvent::window("main", WindowEventKind::destroyed)), 0);
}

// Closing "a" leaves the run going because "b" is still open; closing "b" ends it, so the last six
// events are both close and destroy pairs followed by exit_requested and exit.
TEST(RunEvents, ClosingTheLastWindowRequestsExitAndExits) {
  HeadlessApp harness;
  ASSERT_TRUE(harness.start(framework::Builder(), minimal_context({"a", "b"})));
  EXPECT_EQ(harness.platform().request_close("a"), false);
  EXPECT_FALSE(harness.app().window("a").has_value());
  EXPECT_FALSE(harness.ended());

  EXPECT_EQ(harness.platform().request_close("b"), false);
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_FALSE(outcome->restart);
  EXPECT_TRUE(outcome->fatal_message.empty());

  auto events = harness.events();
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(std::vector<SeenEvent>(events.end() - 6, events.end()),
            (std::vector<SeenEvent>{
                SeenEvent::window("a", WindowEventKind::close_requested),
                SeenEvent::window("a", WindowEventKind::destroyed),
                SeenEvent::window("b", WindowEventKind::close_requested),
                SeenEvent::window("b", WindowEventKind::destroyed),
                SeenEvent::exit_requested(),
                SeenEvent::exit(),
            }));
}

// The handler prevents only exit requests with no exit code, so the one raised when the last
// window goes is held off; exit(3) carries a code and passes. run_on_ui still answering shows the
// loop is alive with no windows.
TEST(RunEvents, APreventedExitKeepsTheLoopGoingUntilAnExplicitExit) {
  HeadlessApp harness;
  ASSERT_TRUE(harness.start(framework::Builder(), minimal_context(), [](const framework::App&, RunEvent& event) {
    if (event.kind() == RunEvent::Kind::exit_requested && !event.exit_code()) event.prevent_exit();
  }));
  ASSERT_TRUE(harness.platform().destroy("main"));
  EXPECT_TRUE(harness.app().windows().empty());
  // Still running: a UI call is answered.
  EXPECT_EQ(harness.app().run_on_ui([&] { return harness.app().on_ui_thread(); }), true);

  harness.app().exit(3);
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exit_code, 3);
  auto events = harness.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], SeenEvent::exit_requested(3));
  EXPECT_EQ(events.back(), SeenEvent::exit());
}

// The system's request to end takes the road of the last window's closing,
// windows still open, and a handler that keeps the program running without
// windows cannot hold it.
TEST(RunEvents, ATerminationRequestExitsWithTheWindowsStillOpenEvenWhenExitRequestsArePrevented) {
  HeadlessApp harness;
  std::vector<std::string> windows_at_exit;
  ASSERT_TRUE(harness.start(framework::Builder(), minimal_context({"a", "b"}),
                            [&windows_at_exit](const framework::App& app, RunEvent& event) {
                              if (event.kind() == RunEvent::Kind::exit_requested) event.prevent_exit();
                              if (event.kind() != RunEvent::Kind::exit) return;
                              for (const auto& window : app.windows()) windows_at_exit.push_back(window.label());
                            }));
  ASSERT_TRUE(harness.platform().request_termination());
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_FALSE(outcome->restart);
  EXPECT_TRUE(outcome->fatal_message.empty());
  EXPECT_EQ(windows_at_exit, (Log{"a", "b"}));
  EXPECT_TRUE(harness.platform().windows().empty());
  auto events = harness.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(std::vector<SeenEvent>(events.end() - 2, events.end()),
            (std::vector<SeenEvent>{SeenEvent::exit_requested(), SeenEvent::exit()}));
}

// The handler asks for termination again while exit is being handled; the call succeeds, but
// exit_requested and exit still appear exactly once.
TEST(RunEvents, ASecondTerminationRequestDuringTheExitChangesNothing) {
  HeadlessApp harness;
  std::optional<support::Status> second;
  ASSERT_TRUE(harness.start(framework::Builder(), minimal_context(), [&](const framework::App&, RunEvent& event) {
    if (event.kind() == RunEvent::Kind::exit && !second) second = harness.platform().request_termination();
  }));
  ASSERT_TRUE(harness.platform().request_termination());
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->exit_code, 0);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(*second);
  auto events = harness.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), SeenEvent::exit()), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), SeenEvent::exit_requested()), 1);
}

// A restart request ends the run with restart set and code 0, like a normal exit.
TEST(RunEvents, ARestartRequestEndsTheRunForARestart) {
  HeadlessApp harness;
  ASSERT_TRUE(harness.start(framework::Builder(), minimal_context()));
  harness.app().request_restart();
  auto outcome = harness.wait_for_end();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->restart);
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_TRUE(harness.platform().windows().empty());  // the windows went with the exit
}

}  // namespace
