// Project web views in a launcher window on the GTK platform, put there by
// attach_project_webview from a task, as the project commands do; and the
// refusal of every navigation to the http loopback form of a scheme the
// program serves.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "e2e_fixture.hpp"

namespace e2e {
namespace {

using support::Json;
using Choices = std::vector<std::string>;

constexpr const char* page = "e2e-scheme://localhost/page.html";

// Listens on loopback port 80, IPv4 and IPv6, where WebKitGTK sends
// http://<scheme>.localhost. It never answers: a connection that got through
// waits in the queue, to be counted.
class LoopbackPort80 {
 public:
  LoopbackPort80() {
    listen_on(AF_INET);
    listen_on(AF_INET6);
  }
  ~LoopbackPort80() {
    for (int fd : sockets_) ::close(fd);
  }
  LoopbackPort80(const LoopbackPort80&) = delete;
  LoopbackPort80& operator=(const LoopbackPort80&) = delete;

  bool listening() const { return !sockets_.empty(); }

  int connections() {
    int count = 0;
    for (int fd : sockets_) {
      for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0; ++count) ::close(client);
    }
    return count;
  }

 private:
  void listen_on(int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound = -1;
    if (family == AF_INET) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(80);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
      ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = htons(80);
      address.sin6_addr = in6addr_loopback;
      bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || ::listen(fd, 64) != 0) {
      ::close(fd);
      return;
    }
    sockets_.push_back(fd);
  }

  std::vector<int> sockets_;
};

class ProjectWebviewTest : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    // Not a first start: the window opens unmaximized, so it can be resized.
    ASSERT_NO_FATAL_FAILURE(seed_empty_window_state());
    app_ = start_app();
    ASSERT_TRUE(app_);
    window_ = wait_for_window("^vanto\\.app$");
    ASSERT_FALSE(window_.empty());
    ASSERT_TRUE(x().run_tool("xdotool", {"windowactivate", "--sync", window_}));
    // The window manager activates the window before GTK hears of it.
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    while (app_->command({{"is_focused", "launcher"}}) != Json(true)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the launcher window never became focused";
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // Waits for the page of `webview` at `url` to report that it has loaded.
  bool loaded(const std::string& webview, const std::string& url, std::size_t from) {
    return app_->wait_for_loaded(webview, from, url).has_value();
  }

  Json in_page(const std::string& webview, const std::string& body) {
    auto outcome = app_->run_in_page(webview, body);
    EXPECT_TRUE(outcome) << outcome.error();
    if (!outcome) return Json();
    EXPECT_FALSE(outcome->contains("error")) << *outcome;
    return outcome->value("value", Json());
  }

  // The choices of the window's menu that reached `webview` once `label` has come.
  Choices choices_after(const std::string& webview, const std::string& label) {
    (void)app_->wait_for_json([&](const Json& line) {
      return line.value("webview", "") == webview && line.contains("report") &&
             line["report"].value("menu", "") == label;
    });
    Choices seen;
    for (const Json& line : app_->json_lines()) {
      if (line.value("webview", "") == webview && line.contains("report") && line["report"].contains("menu")) {
        seen.push_back(line["report"]["menu"].get<std::string>());
      }
    }
    return seen;
  }

  AppProcess* app_ = nullptr;
  std::string window_;
};

TEST_F(ProjectWebviewTest, AProjectCoversTheWindowBelowTheEditorBarAndDrivesIt) {
  const Json area = page_size(*app_, "launcher");
  ASSERT_EQ(area[0], Json(1100));
  const int bar_height = 760 - area[1].get<int>();
  ASSERT_GT(bar_height, 10) << "no menu bar above the launcher page";

  const std::size_t from = app_->line_count();
  auto attached = app_->command({{"attach_project", {{"caller", "launcher"}, {"label", "editor-1"}, {"url", page}}}});
  ASSERT_TRUE(attached) << attached.error();
  ASSERT_TRUE(loaded("editor-1", page, from));

  EXPECT_EQ(page_size(*app_, "editor-1"), area);
  EXPECT_EQ(in_page("launcher", "return document.visibilityState;"), Json("hidden"));
  EXPECT_EQ(in_page("editor-1", "return document.visibilityState;"), Json("visible"));
  EXPECT_TRUE(page_gets_focus(*app_, "editor-1"));
  EXPECT_EQ(in_page("launcher", "return document.hasFocus();"), Json(false));

  // The window shows the editor bar, whose choices go to the project: Undo
  // is on the editor bar only.
  in_page("editor-1", R"js(
    window.addEventListener('desktop-menu',
                            (event) => window.__vantoIpc.invoke('e2e_report', { menu: event.detail }));
    return await window.__vantoIpc.invoke('update_menu', { enabled: ['Undo'], checked: [] });
  )js");
  ASSERT_TRUE(x().run_tool("xdotool", {"key", "--clearmodifiers", "ctrl+z"}));
  EXPECT_THAT(choices_after("editor-1", "Undo"), ::testing::ElementsAre("Undo"));

  // It keeps covering the window through a resize.
  ASSERT_TRUE(x().run_tool("xdotool", {"windowsize", "--sync", window_, "900", "600"}));
  ASSERT_TRUE(wait_for_inner_size(*app_, "launcher", 900, 600));
  EXPECT_TRUE(wait_for_page_size(*app_, "editor-1", Json::array({900, 600 - bar_height})))
      << page_size(*app_, "editor-1");
  EXPECT_TRUE(wait_for_painted_window(window_, 16));
  // For a person to look at: the editor bar above the test page, no launcher page.
  screenshot("project-webview-resized");
}

TEST_F(ProjectWebviewTest, TheHttpFormOfASchemeIsNeverLoaded) {
  LoopbackPort80 port80;
  if (!port80.listening()) std::cerr << "cannot listen on loopback port 80 here: connections to it are not counted\n";

  // The project web view has no filter of its own: only the platform keeps
  // these addresses from loading.
  const std::size_t from = app_->line_count();
  auto attached = app_->command({{"attach_project", {{"caller", "launcher"}, {"label", "editor-1"}, {"url", page}}}});
  ASSERT_TRUE(attached) << attached.error();
  ASSERT_TRUE(loaded("editor-1", page, from));

  // The platform refuses these before the program is asked, so nothing of
  // the program's says it has. But the engine asks about a navigation the
  // page has begun before it runs the page's next timer, and the platform's
  // answer comes before the answer to a call the page makes after that.
  // While a navigation of its own is under way the page's loads are refused:
  // one that goes through after that says none is.
  const std::string asked_and_answered =
      "await new Promise((resolve) => setTimeout(resolve, 0));"
      "await window.__vantoIpc.invoke('e2e_echo', 'after the navigation');"
      "await fetch('/status/200');";
  for (const std::string target : {"http://vanto-editor.localhost/", "http://vanto-editor.localhost/app.js?x=1",
                                   "http://e2e-scheme.localhost/page.html", "http://app.localhost/index.html"}) {
    SCOPED_TRACE(target);
    // A navigation that went ahead would take the page, and this script, away.
    ASSERT_EQ(in_page("editor-1", "location.href = " + support::dump_json(target) + ";" + asked_and_answered +
                                      "return location.href;"),
              Json(page));
    EXPECT_EQ(app_->command({{"url", "editor-1"}}).value_or(Json()), Json(page));
    EXPECT_EQ(in_page("editor-1",
                      "const frame = document.createElement('iframe');"
                      "frame.src = " +
                          support::dump_json(target) +
                          ";"
                          "document.body.appendChild(frame);" +
                          asked_and_answered +
                          "try { return frame.contentWindow.location.href; }"
                          "catch (error) { return 'another origin'; }"),
              Json("about:blank"));
  }
  if (port80.listening()) {
    EXPECT_EQ(port80.connections(), 0);
  }
}

}  // namespace
}  // namespace e2e
