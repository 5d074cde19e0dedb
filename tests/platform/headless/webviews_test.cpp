// Web views of the headless platform: loads, children, scripts, and the
// traffic of their pages.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "common/headless/page_calls.hpp"
#include "platform_fixture.hpp"

namespace headless_test {
namespace {

using framework::InvokeResponder;
using framework::SchemeRequest;
using framework::SchemeResponder;
using framework::SchemeResponse;
using Log = std::vector<std::string>;

bool refuses_blocked(const framework::Label&, const std::string& url) {
  return url.find("blocked") == std::string::npos;
}

TEST_F(HeadlessPlatformTest, TheFirstLoadAsksTheNavigationFilter) {
  events.allow_navigation = refuses_blocked;
  start();
  ASSERT_TRUE(create("main"));
  ASSERT_TRUE(create("blocked"));
  auto blocked_child = child_options("child");
  blocked_child.url = "https://blocked.example/";
  ASSERT_TRUE(add_child("main", blocked_child));
  EXPECT_EQ(platform.webview("main")->url, "app://localhost/main.html");
  EXPECT_EQ(platform.webview("blocked")->url, "about:blank");
  EXPECT_EQ(platform.webview("child")->url, "about:blank");
  // Read on the loop thread, the address agrees with the snapshot from webview.
  EXPECT_EQ(ui([&] { return platform.webview_url("main"); }), "app://localhost/main.html");
}

TEST_F(HeadlessPlatformTest, APageNavigatesOnlyWhereTheFilterAllows) {
  events.allow_navigation = refuses_blocked;
  start();
  ASSERT_TRUE(create("main"));
  // Drops the creation entries, so only the two navigations remain. The refused one is logged too,
  // because on_navigation notes the call before it answers.
  events.clear_log();
  EXPECT_EQ(platform.navigate("main", "https://blocked.example/"), false);
  EXPECT_EQ(platform.webview("main")->url, "app://localhost/main.html");
  EXPECT_EQ(platform.navigate("main", "app://localhost/next.html"), true);
  EXPECT_EQ(platform.webview("main")->url, "app://localhost/next.html");
  EXPECT_EQ(events.log(),
            (Log{"navigation main https://blocked.example/", "navigation main app://localhost/next.html"}));
}

TEST_F(HeadlessPlatformTest, ChildWebviewsBelongToTheirWindow) {
  start();
  ASSERT_TRUE(create("main"));
  ASSERT_TRUE(create("other"));
  auto left = child_options("left");
  left.init_scripts = {"a()", "b()"};
  ASSERT_TRUE(add_child("main", left));
  ASSERT_TRUE(add_child("main", child_options("right")));
  // A label taken by a window counts as taken for a child web view as well.
  EXPECT_EQ(add_child("main", child_options("other")).error(),
            "a window or web view with the label `other` already exists");

  EXPECT_EQ(platform.webview("left")->window, "main");
  EXPECT_EQ(platform.webview("left")->init_scripts, (Log{"a()", "b()"}));
  // The window's own web view, labelled like the window, is not a child.
  EXPECT_FALSE(platform.webview("main")->child);
  auto children = platform.children("main");
  ASSERT_TRUE(children);
  ASSERT_EQ(children->size(), 2u);
  EXPECT_EQ((*children)[0].label, "left");
  EXPECT_EQ((*children)[1].label, "right");
  EXPECT_TRUE(platform.children("other")->empty());

  ASSERT_TRUE(ui([&] { return platform.hide_webview("left"); }));
  EXPECT_FALSE(platform.webview("left")->visible);
  ASSERT_TRUE(ui([&] { return platform.show_webview("left"); }));
  EXPECT_TRUE(platform.webview("left")->visible);
  ASSERT_TRUE(ui([&] { return platform.focus_webview("right"); }));
  EXPECT_EQ(platform.window("main")->focused_webview, "right");

  EXPECT_EQ(ui([&] { return platform.close_webview("main"); }).error(), "the web view `main` closes with its window");
  ASSERT_TRUE(ui([&] { return platform.close_webview("right"); }));
  // Closing the child that had focus leaves the window with no focused web view.
  EXPECT_EQ(platform.window("main")->focused_webview, std::nullopt);
  // The remaining labels come out in label order here, not in order of creation.
  EXPECT_EQ(platform.webviews(), (Log{"left", "main", "other"}));
}

TEST_F(HeadlessPlatformTest, EvaluatedScriptsAreKeptInOrderPerWebview) {
  start();
  ASSERT_TRUE(create("main"));
  ASSERT_TRUE(add_child("main", child_options("side")));
  ASSERT_TRUE(ui([&] { return platform.evaluate_script("main", "first()"); }));
  ASSERT_TRUE(ui([&] { return platform.evaluate_script("side", "elsewhere()"); }));
  ASSERT_TRUE(ui([&] { return platform.evaluate_script("main", "second()"); }));
  // The script sent to "side" in between does not appear in the list for "main".
  EXPECT_EQ(platform.evaluated_scripts("main"), (Log{"first()", "second()"}));
  EXPECT_EQ(platform.evaluated_scripts("side"), Log{"elsewhere()"});
}

TEST_F(HeadlessPlatformTest, AnInvocationCarriesThePageAddressAndGetsItsAnswerLater) {
  std::promise<InvokeResponder> held;
  events.invoke_hook = [&](const framework::Label&, const std::string& page_url, std::string name,
                           InvokeResponder responder) {
    // Only "hold" keeps its responder, handing it out through the promise so that another thread
    // can answer after invoke has returned.
    if (name == "hold") {
      held.set_value(std::move(responder));
    } else {
      responder.resolve(page_url);
    }
  };
  start();
  ASSERT_TRUE(create("main"));

  auto own_page = platform.invoke("main", "echo");
  ASSERT_TRUE(own_page);
  auto answer = own_page->get();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, "app://localhost/main.html");

  // The fourth argument sets the page address the invocation reports, in place of the web view's
  // own.
  auto remote = platform.invoke("main", "echo", support::Json::object(), "https://example.com/");
  EXPECT_EQ(remote->get().value, "https://example.com/");

  auto later = platform.invoke("main", "hold");
  ASSERT_TRUE(later);
  // The rejection comes from a thread other than the loop, after the future was already handed
  // back.
  std::thread worker([responder = held.get_future().get()] { responder.reject("too late"); });
  worker.join();
  answer = later->get();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "too late");
}

TEST_F(HeadlessPlatformTest, ASchemeRequestReachesTheEventsAndIsAnsweredOnce) {
  std::promise<SchemeResponder> held;
  events.scheme_hook = [&](const framework::Label&, SchemeRequest request, SchemeResponder responder) {
    // Returning without keeping the responder leaves the request unanswered, which later shows up
    // as status 500.
    if (request.uri.ends_with("/drop")) return;  // the last copy goes unanswered
    held.set_value(std::move(responder));
  };
  start();
  ASSERT_TRUE(create("main"));

  auto pending = platform.request("main", "vanto", test_support::get_request("vanto://localhost/file"));
  ASSERT_TRUE(pending);
  auto responder = held.get_future().get();
  std::thread worker([&] {
    responder.respond({.status = 201, .headers = {{"X-Test", "1"}}, .body = "made"});
    // The second answer has no effect; the pending response keeps the first, 201.
    responder.respond({.status = 418, .headers = {}, .body = {}});
  });
  worker.join();
  SchemeResponse response = pending->get();
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.body, "made");

  auto dropped = platform.request("main", "vanto", test_support::get_request("vanto://localhost/drop"));
  // The dropped request ends with status 500, and it still reached the events, as the last log
  // entry shows.
  EXPECT_EQ(dropped->get().status, 500);
  EXPECT_EQ(events.log().back(), "scheme vanto main vanto://localhost/drop");
}

}  // namespace
}  // namespace headless_test
