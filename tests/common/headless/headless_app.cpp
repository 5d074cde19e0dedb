/*
 * Runs an application's event loop on a thread of its own while the test thread waits on state
 * they share under mutex_. start_with hands the unstarted platform to the build callback, keeps
 * the built App and starts the UI thread. That thread's handler records each event before passing
 * it on, and when run returns the thread stores the outcome and sets ended_. The one condition
 * variable changed_ wakes every waiter: start_with waits for ready_ or ended_, wait_for_events for
 * a predicate over events_, and wait_for_end for ended_.
 */
#include "common/headless/headless_app.hpp"

#include <utility>

namespace test_support {

// The platform is held both as owner until the start and as a raw pointer, so platform() still
// works after ownership moves to the application.
HeadlessApp::HeadlessApp()
    : unstarted_platform_(std::make_unique<platform::headless::HeadlessPlatform>()),
      platform_(unstarted_platform_.get()) {}

HeadlessApp::~HeadlessApp() {
  // With no thread (never started, or a failed build) app_ may be empty, and join, which
  // dereferences app_, must not run.
  if (!ui_thread_.joinable()) return;
  if (!ended()) app_->exit(0);
  join();
}

framework::Status HeadlessApp::start(framework::Builder builder, framework::Context context,
                                     framework::RunEventHandler handler) {
  return start_with(
      [&](std::unique_ptr<platform::headless::HeadlessPlatform> platform) {
        return builder.build(std::move(context), std::move(platform));
      },
      std::move(handler));
}

framework::Status HeadlessApp::start_with(const BuildApp& build, framework::RunEventHandler handler) {
  // unstarted_platform_ is moved out below, so a second call finds it null; it also stays null
  // after a failed build, so a retry fails here too.
  if (!unstarted_platform_) return support::fail("the harness has started already");
  auto built = build(std::move(unstarted_platform_));
  if (!built) {
    // The platform went into build, which returned no application to own it, so the raw pointer is
    // dropped.
    platform_ = nullptr;
    return support::fail(built.error());
  }
  framework::App app = *built;
  app_.emplace(app);
  // record runs before the test's handler, so events() already holds an event while the handler is
  // looking at it.
  ui_thread_ = std::thread([this, app, handler = std::move(handler)] {
    framework::RunOutcome outcome =
        framework::run(app, [this, &handler](const framework::App& running, framework::RunEvent& event) {
          record(event);
          if (handler) handler(running, event);
        });
    // The outcome and ended_ are set under one lock, so wait_for_end never sees ended_ without the
    // outcome.
    std::lock_guard lock(mutex_);
    outcome_ = std::move(outcome);
    ended_ = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  // The status is ok in both cases, so a setup that failed shows in the run's outcome, not here.
  changed_.wait(lock, [this] { return ready_ || ended_; });
  return support::ok();
}

void HeadlessApp::record(const framework::RunEvent& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(SeenEvent::of(event));
  if (event.kind() == framework::RunEvent::Kind::ready) ready_ = true;
  changed_.notify_all();
}

std::vector<SeenEvent> HeadlessApp::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

bool HeadlessApp::wait_for_events(const std::function<bool(const std::vector<SeenEvent>&)>& done,
                                  std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // done is evaluated with mutex_ held, on every notification from record; it must not call
  // events() or ended(), which would lock the same non-recursive mutex again.
  return changed_.wait_for(lock, timeout, [&] { return done(events_); });
}

bool HeadlessApp::ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

framework::Result<framework::RunOutcome> HeadlessApp::finish(std::chrono::milliseconds timeout) {
  if (!app_) return support::fail("the harness has not started");
  if (!ended()) app_->exit(0);
  return wait_for_end(timeout);
}

framework::Result<framework::RunOutcome> HeadlessApp::wait_for_end(std::chrono::milliseconds timeout) {
  if (!app_) return support::fail("the harness has not started");
  {
    std::unique_lock lock(mutex_);
    // On timeout the thread is left running and joinable; the destructor later asks it to exit and
    // joins it.
    if (!changed_.wait_for(lock, timeout, [this] { return ended_; })) {
      return support::fail("the run did not end in time");
    }
  }
  // Joined only after ended_ was seen, so this does not block for long.
  join();
  std::lock_guard lock(mutex_);
  return outcome_;
}

// Also stops the runtime's pools, so that no task still holding the
// application is left to release it last on a worker: the application's
// runtime would then be destroyed on one of its own threads.
void HeadlessApp::join() {
  if (ui_thread_.joinable()) ui_thread_.join();
  // app_ holds a value here: the only callers get this far after a start that built the
  // application.
  app_->runtime().blocking().shut_down();
  app_->runtime().workers().shut_down();
}

}  // namespace test_support
