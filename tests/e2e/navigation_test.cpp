// Navigation filters and new windows on the GTK platform.

#include <gmock/gmock.h>

#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;

constexpr const char* page = "e2e-scheme://localhost/page.html";

class NavigationTest : public RunningAppTest {
 protected:
  // A child web view whose filter refuses addresses containing "forbidden"
  // and prints each decision.
  void add_filtered_child(const std::string& label, const std::string& url) {
    auto added = app_->command({{"add_child",
                                 {{"window", "launcher"},
                                  {"label", label},
                                  {"url", url},
                                  {"refuse", "forbidden"},
                                  {"report_navigations", true},
                                  {"width", 500},
                                  {"height", 400}}}});
    ASSERT_TRUE(added) << added.error();
  }

  std::optional<Json> loaded(const std::string& webview, const std::string& url, std::size_t from = 0) {
    return app_->wait_for_loaded(webview, from, url);
  }

  bool requested(const std::string& fragment) const {
    for (const Json& line : app_->json_lines()) {
      if (line.contains("scheme") && line["scheme"].value("uri", "").find(fragment) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(NavigationTest, RefusedNavigationLeavesThePageWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(add_filtered_child("filtered", page));
  ASSERT_TRUE(loaded("filtered", page));
  const std::size_t from = app_->line_count();
  auto sent = app_->command(
      {{"eval", "location.href = 'e2e-scheme://localhost/page.html?forbidden';"}, {"webview", "filtered"}});
  ASSERT_TRUE(sent) << sent.error();
  auto refused = app_->wait_for_json(
      [](const Json& line) {
        return line.contains("navigation") && line["navigation"].value("url", "").ends_with("?forbidden");
      },
      answer_limit, from);
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["navigation"]["allowed"], Json(false));
  // Only once the program has answered does the page go on: a refused
  // navigation that the engine went ahead with would already have asked for
  // its page. The allowed navigation that follows loads; the refused one
  // never did.
  sent =
      app_->command({{"eval", "location.href = 'e2e-scheme://localhost/page.html?allowed';"}, {"webview", "filtered"}});
  ASSERT_TRUE(sent) << sent.error();
  ASSERT_TRUE(loaded("filtered", std::string(page) + "?allowed", from));
  EXPECT_FALSE(requested("forbidden"));
  for (const Json& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("report") && line["report"].value("url", "").find("forbidden") != std::string::npos);
  }
}

TEST_F(NavigationTest, FirstLoadIsPutToTheFilterToo) {
  ASSERT_NO_FATAL_FAILURE(add_filtered_child("refused-first", std::string(page) + "?forbidden"));
  ASSERT_NO_FATAL_FAILURE(add_filtered_child("allowed-first", std::string(page) + "?fine"));
  ASSERT_TRUE(loaded("allowed-first", std::string(page) + "?fine"));
  EXPECT_FALSE(requested("forbidden"));
  // WebKit shows the address asked for until the refusal has gone through;
  // after that the view must not claim it.
  const auto deadline = std::chrono::steady_clock::now() + answer_limit;
  support::Result<Json> url;
  do {
    url = app_->command({{"url", "refused-first"}});
    ASSERT_TRUE(url) << url.error();
    if (url->get<std::string>().find("forbidden") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(url->get<std::string>().find("forbidden"), std::string::npos) << *url;
  EXPECT_FALSE(requested("forbidden"));
}

TEST_F(NavigationTest, PagesCannotOpenWindows) {
  auto opened = app_->run_in_page("launcher", R"js(
    const popup = window.open('e2e-scheme://localhost/page.html?popup', '_blank');
    // The page's messages reach the program in the order sent, and its
    // answers come back in order: once this echo is back, the program has
    // been asked about the window and has answered.
    await window.__vantoIpc.invoke('e2e_echo', 'after the window');
    return popup === null;
  )js");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)["value"], Json(true));
  EXPECT_FALSE(requested("popup"));
  EXPECT_TRUE(windows_named("^e2e page$").empty());
}

}  // namespace
}  // namespace e2e
