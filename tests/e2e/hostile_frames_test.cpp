// Hostile pages and frames reaching for the command bridge on the GTK
// platform: iframes of the page's own and of other origins, the page taken
// elsewhere before it invokes, and pages that try to open windows. Each ends
// in the answer the local-page rule and the access check give, and the
// program keeps answering.

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "common/http/raw_loopback_server.hpp"
#include "e2e_fixture.hpp"
#include "hostile_page.hpp"

namespace e2e {
namespace {

using support::Json;
using test_support::http::RawLoopbackServer;

constexpr const char* refused_frame_text = "invoke refused: the message did not come from the main frame";

// The loopback page every test here can reach: a plain page at 127.0.0.1.
RawLoopbackServer::Responder loopback_page() {
  return [](const test_support::http::RawRequest&) {
    return test_support::http::raw_response(200, {"Content-Type: text/html; charset=utf-8"},
                                            "<!doctype html><title>loopback page</title><p>loopback</p>");
  };
}

class HostileFramesTest : public RunningAppTest {
 protected:
  // The value the launcher page's async body returned; the test fails on a
  // thrown error.
  Json in_launcher(const std::string& body) {
    auto report = app_->run_in_page("launcher", body);
    EXPECT_TRUE(report) << report.error();
    if (!report) return Json();
    EXPECT_FALSE(report->contains("error")) << *report;
    return report->value("value", Json());
  }

  void expect_still_answering() {
    EXPECT_EQ(in_launcher("return await window.__vantoIpc.invoke('e2e_echo', 'still here');"), Json("still here"));
  }

  // Takes the page in `webview` to `url` as its own script would. The page
  // notes when the engine takes the navigation up: it asks the page whether
  // it may leave (beforeunload), for a navigation it goes on to refuse too.
  void navigate(const std::string& webview, const std::string& url) {
    ASSERT_TRUE(
        app_->command({{"eval",
                        "window.__leaving = false;\n"
                        "addEventListener('beforeunload', () => { window.__leaving = true; }, { once: true });\n"
                        "location.href = " +
                            support::dump_json(url) + ";"},
                       {"webview", webview}}));
  }

  // Until the document that answers in `webview` is at `url`, and the web
  // view's address says so too. A page sent elsewhere by navigate() answers
  // once the engine has taken the navigation up and, its loads being
  // refused meanwhile, once the navigation is over: a page that answers then
  // is where the navigation left it. A page that goes takes the question
  // with it, so the question is asked again after a while; the answer of any
  // of them counts.
  bool shows(const std::string& webview, const std::string& url) {
    constexpr auto ask_again_after = std::chrono::seconds(2);
    const std::size_t from = app_->line_count();
    std::vector<std::string> asked;
    const auto answered_here = [&](const Json& line) {
      if (!line.contains("report")) return false;
      const std::string test = line["report"].value("test", "");
      return std::find(asked.begin(), asked.end(), test) != asked.end() && line["report"]["value"] == Json(url);
    };
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    for (;;) {
      const std::size_t before = app_->line_count();
      auto test = start_in_foreign_page(*app_, webview, R"js(
        if (window.__leaving === false) {
          await new Promise((resolve) => addEventListener('beforeunload', resolve, { once: true }));
        }
        return location.href;
      )js");
      EXPECT_TRUE(test) << test.error();
      if (!test) return false;
      asked.push_back(*test);
      const bool answered = app_->wait_for_json(
                                    [&](const Json& line) {
                                      return answered_here(line) ||
                                             (line.contains("report") && line["report"].value("test", "") == *test);
                                    },
                                    ask_again_after, before)
                                .has_value();
      const auto lines = app_->json_lines();
      const bool here = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), answered_here);
      if (here && app_->command({{"url", webview}}) == Json(url)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      // The page answered with another address: it has not moved yet. A short
      // pause between questions, so that they do not flood it meanwhile.
      if (answered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // The program's decision on `webview`'s navigation to `url`, printed by
  // the web view's filter from line `from` on.
  std::optional<Json> decision(const std::string& webview, const std::string& url, std::size_t from) {
    return app_->wait_for_json(
        [&](const Json& line) {
          return line.contains("navigation") && line["navigation"].value("webview", "") == webview &&
                 line["navigation"].value("url", "") == url;
        },
        answer_limit, from);
  }

  // True when some page reported the test `marker`: a call that should have
  // been refused ran after all.
  bool reported(const std::string& marker) const {
    for (const Json& line : app_->json_lines()) {
      if (line.contains("report") && line["report"].value("test", "") == marker) return true;
    }
    return false;
  }
};

// What a frame can do with the bridge, posted to its parent: its own view of
// the transport and the global object, a call through the parent's
// transport, and messages straight to the handler without the key and with
// a guessed one (each an e2e_report, so a call that gets through shows).
constexpr const char* frame_probe = R"js(
(async () => {
  const settle = async (call) => {
    try {
      return { value: await call() };
    } catch (error) {
      return { error: error instanceof Error ? error.message : error };
    }
  };
  const post = (message) => window.webkit.messageHandlers.vanto.postMessage(message);
  const outcome = {
    own: typeof window.__vantoIpc + ' ' + typeof window.__VANTO__,
    parent: await settle(() => parent.__vantoIpc.invoke('e2e_echo', 'via the parent')),
    parentGlobal: await settle(() => parent.__VANTO__.app.getVersion()),
    noKey: await settle(() => post({ name: 'e2e_report', args: JSON.stringify({ test: 'frame-no-key' }) })),
    guessedKey: await settle(() => post({ key: '0'.repeat(32), name: 'e2e_report',
                                          args: JSON.stringify({ test: 'frame-guessed-key' }) })),
  };
  parent.postMessage(outcome, '*');
})();
)js";

TEST_F(HostileFramesTest, FramesReachTheBridgeOnlyThroughTheirOwnOriginsParent) {
  // The frame is made by `setup` (with the probe's source in `probe`); its
  // outcome arrives by postMessage.
  struct Case {
    const char* frame;
    const char* setup_js;
    bool same_origin;
  };
  const Case cases[] = {
      {"srcdoc", "frame.srcdoc = '<script>' + probe + '</' + 'script>';", true},
      {"about:blank, written by the parent",
       "frame.src = 'about:blank'; frame.onload = () => { frame.onload = null; "
       "const script = frame.contentDocument.createElement('script'); script.textContent = probe; "
       "frame.contentDocument.body.appendChild(script); };",
       true},
      {"sandboxed srcdoc", "frame.sandbox = 'allow-scripts'; frame.srcdoc = '<script>' + probe + '</' + 'script>';",
       false},
      {"data: URL", "frame.src = 'data:text/html,' + encodeURIComponent('<script>' + probe + '</' + 'script>');",
       false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.frame);
    const Json outcome = in_launcher(std::string("const probe = ") + support::dump_json(frame_probe) + R"js(;
      const frame = document.createElement('iframe');
      const outcome = new Promise((resolve) => {
        const listen = (event) => {
          if (event.source !== frame.contentWindow) return;
          window.removeEventListener('message', listen);
          resolve(event.data);
        };
        window.addEventListener('message', listen);
      });
      )js" + test.setup_js + R"js(
      document.body.appendChild(frame);
      const value = await outcome;
      frame.remove();
      return value;
    )js");
    // The transport and the global object live in the main frame only.
    EXPECT_EQ(outcome["own"], Json("undefined undefined"));
    // A frame of the page's own origin is the page's own: through its parent
    // it calls as the page. Any other origin cannot touch the parent.
    if (test.same_origin) {
      EXPECT_EQ(outcome["parent"], (Json{{"value", "via the parent"}}));
      EXPECT_EQ(outcome["parentGlobal"], (Json{{"value", "0.1.38"}}));
    } else {
      EXPECT_TRUE(outcome["parent"].contains("error")) << outcome;
      EXPECT_TRUE(outcome["parentGlobal"].contains("error")) << outcome;
    }
    EXPECT_EQ(outcome["noKey"], (Json{{"error", refused_frame_text}}));
    EXPECT_EQ(outcome["guessedKey"], (Json{{"error", refused_frame_text}}));
  }
  EXPECT_FALSE(reported("frame-no-key"));
  EXPECT_FALSE(reported("frame-guessed-key"));
  expect_still_answering();
}

TEST_F(HostileFramesTest, APageTakenElsewhereIsRefusedEveryCommand) {
  // launcher-* web views in the launcher window: the built-in commands are
  // open to them while they show a local page. The one the page takes
  // elsewhere has a navigation filter that lets every address through and
  // prints each decision. The engine itself keeps a page from taking its web
  // view to a data: URL, so such a page is the web view's first.
  RawLoopbackServer loopback(loopback_page());
  const std::string label = "launcher-hostile";
  const std::size_t added_from = app_->line_count();
  ASSERT_TRUE(app_->command({{"add_child",
                              {{"window", "launcher"},
                               {"label", label},
                               {"url", "e2e-scheme://localhost/page.html"},
                               {"report_navigations", true},
                               {"width", 400},
                               {"height", 300}}}}));
  ASSERT_TRUE(app_->wait_for_loaded(label, added_from));
  const std::string data_page = "data:text/html,<title>elsewhere</title>";
  ASSERT_TRUE(app_->command({{"add_child",
                              {{"window", "launcher"},
                               {"label", "launcher-data"},
                               {"url", data_page},
                               {"x", 400},
                               {"width", 400},
                               {"height", 300}}}}));
  const Json refused{{"echo", {{"error", "Command e2e_echo not allowed by ACL"}}},
                     {"version", {{"error", "Command plugin:app|version not allowed by ACL"}}}};
  const Json allowed{{"echo", {{"value", "x"}}}, {"version", {{"value", "0.1.38"}}}};
  struct Case {
    std::string webview;
    std::string url;  // where the page takes itself; "" to stay
    std::string shown;
    Json outcome;
  };
  const Case cases[] = {
      {"launcher-data", "", data_page, refused},
      // The editor scheme refuses a view that is not an editor's with a bare
      // 403, which the engine does not show: the page stays.
      {label, "vanto-editor://localhost/", "e2e-scheme://localhost/page.html", allowed},
      {label, "app://localhost/index.html", "app://localhost/index.html", allowed},
      {label, loopback.url("/page"), loopback.url("/page"), refused},
      {label, data_page, loopback.url("/page"), refused},  // refused by the engine: the page stays
      {label, "about:blank", "about:blank", refused},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.webview + " at " + test.url);
    if (!test.url.empty()) {
      const std::size_t from = app_->line_count();
      ASSERT_NO_FATAL_FAILURE(navigate(test.webview, test.url));
      // A refused navigation leaves no page to wait for: the program's
      // answer (it is asked about every address but about:blank), then the
      // page's own, in shows(), once the engine is done with it.
      if (test.url != "about:blank") {
        ASSERT_TRUE(decision(test.webview, test.url, from));
      }
    }
    ASSERT_TRUE(shows(test.webview, test.shown)) << app_->command({{"url", test.webview}}).value_or("no address");
    const auto outcome = run_in_foreign_page(*app_, test.webview, std::string(settle_js) + R"js(
      return {
        echo: await settle(() => window.__vantoIpc.invoke('e2e_echo', 'x')),
        version: await settle(() => window.__vantoIpc.invoke('plugin:app|version')),
        global: await settle(() => window.__VANTO__.app.getVersion()),
      };
    )js");
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ((*outcome)["href"], Json(test.shown));
    const Json& value = (*outcome)["value"];
    EXPECT_EQ(value["echo"], test.outcome["echo"]);
    EXPECT_EQ(value["version"], test.outcome["version"]);
    EXPECT_EQ(value["global"], test.outcome["version"]);
  }
  expect_still_answering();
}

TEST_F(HostileFramesTest, WindowOpenOpensNothingAnywhere) {
  RawLoopbackServer loopback(loopback_page());
  const auto windows_before = windows_named(".");
  const Json targets =
      Json::array({"app://localhost/index.html?popup", "vanto-editor://localhost/?popup",
                   "vanto-cloud://localhost/?popup", "e2e-scheme://localhost/page.html?popup", loopback.url("/popup"),
                   "http://app.localhost/?popup", "data:text/html,popup", "about:blank", ""});
  const Json opened = in_launcher("const targets = " + targets.dump() + R"js(;
    const popups = [];
    for (const target of targets) {
      popups.push(window.open(target, '_blank'));
      popups.push(window.open(target, 'named-target', 'noopener'));
      const link = document.createElement('a');
      link.href = target || 'about:blank';
      link.target = '_blank';
      document.body.appendChild(link);
      link.click();
      link.remove();
    }
    // The page's messages reach the program in the order sent, and its
    // answers come back in order: once this echo is back, the program has
    // been asked about every window above and has answered.
    await window.__vantoIpc.invoke('e2e_echo', 'after the windows');
    return popups.map((popup) => popup === null);
  )js");
  EXPECT_EQ(opened, Json(std::vector<bool>(targets.size() * 2, true)));
  EXPECT_TRUE(loopback.requests().empty());
  for (const Json& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("scheme") && line["scheme"].value("uri", "").find("popup") != std::string::npos) << line;
  }
  EXPECT_EQ(windows_named("."), windows_before);
  expect_still_answering();
}

}  // namespace
}  // namespace e2e
