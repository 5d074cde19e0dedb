/*
 * Gives each test a headless platform and a RecordingEvents, and runs the platform's loop on a
 * thread of its own. start launches run(events) on that thread and blocks until on_ready has
 * fired, so a test touches the platform only once the loop is up. TearDown asks the platform to
 * quit and joins the thread. The helpers build options whose address comes from the label, and
 * create and add_child go through ui so that the platform call runs on the loop thread.
 */
#pragma once

// A headless platform whose loop runs on a thread of the test, with events
// that record what the platform reports.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

#include "platform/headless/headless_platform.hpp"
#include "recording_events.hpp"

namespace headless_test {

class HeadlessPlatformTest : public ::testing::Test {
 protected:
  void TearDown() override { stop(); }

  void start() {
    // The lambda captures this, so events and platform must stay alive while the thread runs; stop
    // joins the thread before the fixture goes away.
    loop_ = std::thread([this] { platform.run(events); });
    events.wait_until_ready();
  }

  void stop() {
    // If start was never called the thread is not joinable and nothing happens; after one join, a
    // second stop also returns here.
    if (!loop_.joinable()) return;
    platform.quit();
    loop_.join();
  }

  // Platform operations run on the loop thread, as the framework calls them.
  template <class F>
  auto ui(F fn) {
    return platform.on_loop(std::move(fn));
  }

  static framework::WindowOptions window_options(framework::Label label, bool focus = true) {
    framework::WindowOptions options;
    options.url = "app://localhost/" + label + ".html";
    options.title = label;
    options.label = std::move(label);
    options.focus = focus;
    return options;
  }

  static framework::ChildWebviewOptions child_options(framework::Label label, framework::PhysicalPosition position = {},
                                                      framework::PhysicalSize size = {}, bool auto_resize = false) {
    framework::ChildWebviewOptions options;
    options.url = "app://localhost/" + label + ".html";
    options.label = std::move(label);
    options.position = position;
    options.size = size;
    options.auto_resize = auto_resize;
    return options;
  }

  framework::Status create(framework::WindowOptions options) {
    // ui hands back the lambda's Status, so the call has finished before create returns and the
    // reference to options is still live.
    return ui([&] { return platform.create_window(options); });
  }
  framework::Status create(framework::Label label, bool focus = true) {
    return create(window_options(std::move(label), focus));
  }

  framework::Status add_child(const framework::Label& window, framework::ChildWebviewOptions options) {
    return ui([&] { return platform.add_child_webview(window, options); });
  }

  RecordingEvents events;
  platform::headless::HeadlessPlatform platform;

 private:
  std::thread loop_;
};

}  // namespace headless_test
