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
    loop_ = std::thread([this] { platform.run(events); });
    events.wait_until_ready();
  }

  void stop() {
    if (!loop_.joinable()) return;
    platform.quit();
    loop_.join();
  }

  // Platform operations run on the loop thread, as the framework calls them.
  template <class F>
  auto ui(F fn) {
    return platform.on_loop(std::move(fn));
  }

  static framework::WindowSpec window_spec(framework::Label label, bool focus = true) {
    framework::WindowSpec spec;
    spec.url = "app://localhost/" + label + ".html";
    spec.title = label;
    spec.label = std::move(label);
    spec.focus = focus;
    return spec;
  }

  static framework::ChildWebviewSpec child_spec(framework::Label label, framework::PhysicalPosition position = {},
                                               framework::PhysicalSize size = {}, bool auto_resize = false) {
    framework::ChildWebviewSpec spec;
    spec.url = "app://localhost/" + label + ".html";
    spec.label = std::move(label);
    spec.position = position;
    spec.size = size;
    spec.auto_resize = auto_resize;
    return spec;
  }

  framework::Status create(framework::WindowSpec spec) {
    return ui([&] { return platform.create_window(spec); });
  }
  framework::Status create(framework::Label label, bool focus = true) { return create(window_spec(std::move(label), focus)); }

  framework::Status add_child(const framework::Label& window, framework::ChildWebviewSpec spec) {
    return ui([&] { return platform.add_child_webview(window, spec); });
  }

  RecordingEvents events;
  platform::headless::HeadlessPlatform platform;

 private:
  std::thread loop_;
};

}  // namespace headless_test
