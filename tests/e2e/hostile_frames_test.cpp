// Hostile pages and frames reaching for the command bridge on the GTK
// platform: iframes of the page's own and of other origins, the page taken
// elsewhere before it invokes, and pages that try to open windows. Each ends
// in the answer the local-page rule and the access check give, and the
// program keeps answering.

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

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
  // launcher-* web views in the launcher window without a navigation
  // filter: the built-in commands are open to them while they show a local
  // page. The engine itself keeps a page from taking its web view to a
  // data: URL, so such a page is the web view's first.
  RawLoopbackServer loopback(loopback_page());
  const std::string label = "launcher-hostile";
  ASSERT_NO_FATAL_FAILURE(add_page_child(*app_, label, 400, 300));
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
      ASSERT_TRUE(app_->command(
          {{"eval", "location.href = " + support::dump_json(test.url) + ";"}, {"webview", test.webview}}));
      // A refused navigation leaves no trace to wait for; a later one must not
      // overtake it.
      if (test.shown != test.url) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    ASSERT_TRUE(wait_for_url(*app_, test.webview, test.shown))
        << app_->command({{"url", test.webview}}).value_or("no address");
    // The address changes before the document does: until the page that
    // runs the script is the one shown, it is run again.
    support::Result<Json> outcome;
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    do {
      outcome = run_in_foreign_page(*app_, test.webview, std::string(settle_js) + R"js(
        return {
          echo: await settle(() => window.__vantoIpc.invoke('e2e_echo', 'x')),
          version: await settle(() => window.__vantoIpc.invoke('plugin:app|version')),
          global: await settle(() => window.__VANTO__.app.getVersion()),
        };
      )js");
      ASSERT_TRUE(outcome) << outcome.error();
      if ((*outcome)["href"] == Json(test.shown)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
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
    await new Promise((resolve) => setTimeout(resolve, 1000));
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
