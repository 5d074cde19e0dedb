#pragma once

// Runs an application on the headless platform for a test. The run has a
// thread of its own, which is its UI thread; the test thread drives it
// through the App handle and the platform's control surface, and reads the
// run events the application's handler saw, in order.
//
//   HeadlessApp harness;
//   harness.platform().script_message_dialog("Yes");   // before the start, if needed
//   ASSERT_TRUE(harness.start(std::move(builder), minimal_context()));
//   ... harness.app() ... harness.platform() ...
//   auto outcome = harness.finish();

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "common/headless/seen_event.hpp"
#include "framework/builder.hpp"
#include "platform/headless/headless_platform.hpp"

namespace test_support {

class HeadlessApp {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds default_timeout{30};

  // With a fresh platform, which a test may prepare before start().
  HeadlessApp();
  // Exits a run still going and waits for its thread.
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  // Builds the application on the platform and starts its run; returns once
  // the Ready event has reached the handler, or the run ended without one
  // (a failed setup). `handler` sees every event after it is recorded.
  framework::Status start(framework::Builder builder, framework::Context context,
                          framework::RunEventHandler handler = {});

  // The same for an application that `build` makes on the harness's platform
  // (for code that assembles its own application, such as the shell's start-up).
  using BuildApp =
      std::function<framework::Result<framework::App>(std::unique_ptr<platform::headless::HeadlessPlatform>)>;
  framework::Status start_with(const BuildApp& build, framework::RunEventHandler handler = {});

  // Valid after a successful start().
  const framework::App& app() const { return *app_; }
  platform::headless::HeadlessPlatform& platform() const { return *platform_; }

  std::vector<SeenEvent> events() const;
  // Blocks until `done` holds for the events seen so far; false when the
  // timeout passed first.
  bool wait_for_events(const std::function<bool(const std::vector<SeenEvent>&)>& done,
                       std::chrono::milliseconds timeout = default_timeout);

  bool ended() const;
  // Asks the application to exit with code 0, unless its run has ended
  // already, and returns how the run ended.
  framework::Result<framework::RunOutcome> finish(std::chrono::milliseconds timeout = default_timeout);
  // Waits for the run to end by itself.
  framework::Result<framework::RunOutcome> wait_for_end(std::chrono::milliseconds timeout = default_timeout);

 private:
  void record(const framework::RunEvent& event);
  void join();

  std::unique_ptr<platform::headless::HeadlessPlatform> unstarted_platform_;
  platform::headless::HeadlessPlatform* platform_ = nullptr;  // owned by the application once started
  std::optional<framework::App> app_;
  std::thread ui_thread_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SeenEvent> events_;
  bool ready_ = false;
  bool ended_ = false;
  framework::RunOutcome outcome_;
};

}  // namespace test_support
