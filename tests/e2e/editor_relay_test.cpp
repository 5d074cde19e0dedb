// An editor web view's page and requests travel through the `vanto-editor`
// scheme to its project's (stand-in) runtime, on the GTK platform.

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/eventually.hpp"
#include "stand_in_runtime_test.hpp"

namespace e2e {
namespace {

using support::Json;
using ::testing::ElementsAre;

// A project opened from the launcher page with open_project, against the
// stand-in runtime, whose records tell what reached it.
class EditorRelayTest : public StandInRuntimeTest {
 protected:
  // Runs the base fixture's setup first and stops there on a fatal failure in it, so that no
  // project is opened against a fixture that failed to start.
  void SetUp() override {
    StandInRuntimeTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path project = temp_ / "projects" / "Sans.ufo";
    // Created before the call because std::filesystem::canonical throws for a path that does not
    // exist.
    std::filesystem::create_directories(project);
    // Taken before open_project is sent, so that loaded() from from_ finds editor-1's first load
    // report even if it is printed while the call is still being answered.
    from_ = app_->line_count();
    // The path goes into the script as a JSON string, so quotes or backslashes in it stay part of
    // the string.
    auto opened = app_->run_in_page("launcher", "return await window.__vantoIpc.invoke('open_project', { project: " +
                                                    Json(std::filesystem::canonical(project).string()).dump() + " });");
    ASSERT_TRUE(opened) << opened.error();
    // run_in_page gives {"test", "value"} or {"test", "error"}; a call that resolves with nothing
    // reports null, while an error report has no "value" and compares as "failed", failing with
    // the whole report shown.
    ASSERT_EQ(opened->value("value", Json("failed")), Json(nullptr)) << opened->dump();
  }

  // The load report of `url` in editor-1, from `from` on.
  std::optional<Json> loaded(const std::string& url, std::size_t from) {
    return app_->wait_for_loaded("editor-1", from, url);
  }

  // The runtime's record of the request for `target`.
  std::optional<Json> request_for(const std::string& target) {
    // Polls every 50 ms up to answer_limit, because the runtime's records can lag the page's
    // answer; each round reads all of Sans.ufo's request records and returns the first whose
    // target, path with query (e.g. "/echo/save?layer=2"), matches exactly.
    const auto deadline = std::chrono::steady_clock::now() + answer_limit;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const Json& record : control_.records({.event = "request", .key = "Sans.ufo"}))
        if (record["target"] == target) return record;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // Header lines as the runtime received them, without the two HTTP needs.
  static std::vector<std::string> passed_lines(const Json& lines) {
    std::vector<std::string> kept;
    // The match is by case-sensitive prefix, so "Host:" and "Content-Length:" are dropped while
    // every other line keeps its order.
    for (const std::string& line : lines.get<std::vector<std::string>>())
      if (!line.starts_with("Host:") && !line.starts_with("Content-Length:")) kept.push_back(line);
    return kept;
  }

  // The runtime's count of its connections still open, asked by the page.
  int open_runtime_connections() {
    // The relative URL resolves against the editor page's address, so the count request itself
    // goes through the relay to the runtime.
    const Json counts = in_page("editor-1", "return (await fetch('/connections')).json();");
    // A non-object answer, or an object without "open", gives -1, which callers treat as having no
    // count.
    return counts.is_object() ? counts.value("open", -1) : -1;
  }

  // Counts by "path", which holds no query, so "/never" counts every "/never?n=<i>" fetch;
  // request_for matches the full target instead.
  std::size_t requests_recorded_for(const std::string& path) {
    std::size_t count = 0;
    for (const Json& record : control_.records({.event = "request", .key = "Sans.ufo"}))
      count += record["path"] == path ? 1 : 0;
    return count;
  }

  // Output line index from before the project was opened, shared by the tests as the start for the
  // editor's first load report.
  std::size_t from_ = 0;
};

TEST_F(EditorRelayTest, TheEditorPageComesFromItsRuntimeAndAFetchRoundTrips) {
  auto page = loaded("vanto-editor://localhost", from_);
  ASSERT_TRUE(page) << "the editor page did not load";
  // The title shows the page's content came from the runtime and not from elsewhere.
  EXPECT_EQ((*page)["report"]["title"], "Stand-in runtime");
  auto page_request = request_for("/");
  ASSERT_TRUE(page_request);
  EXPECT_EQ((*page_request)["method"], "GET");

  // Five headers are sent and four are expected at the runtime; x-other is expected to stay
  // behind, and the check mark in the body shows non-ASCII text survives the trip both ways.
  auto fetched = app_->run_in_page("editor-1", R"js(
    const answer = await fetch('/echo/save?layer=2', {
      method: 'POST',
      headers: { 'x-vanto-request-id': 'r-7', 'content-type': 'text/plain', 'accept': 'application/json',
                 'if-match': '"e1"', 'x-other': 'stays behind' },
      body: 'glyph data \u2713',
    });
    return { status: answer.status, type: answer.headers.get('content-type'), echo: await answer.json() };
  )js");
  ASSERT_TRUE(fetched) << fetched.error();
  const Json& value = (*fetched)["value"];
  ASSERT_TRUE(value.is_object()) << fetched->dump();
  EXPECT_EQ(value["status"], 200);
  EXPECT_EQ(value["type"], "application/json");
  EXPECT_EQ(value["echo"]["method"], "POST");
  EXPECT_EQ(value["echo"]["path"], "/echo/save");
  // The echo reports the query apart from the path, so both halves of the target are checked.
  EXPECT_EQ(value["echo"]["query"], "layer=2");
  EXPECT_EQ(value["echo"]["body"], "glyph data \u2713");

  auto logged = request_for("/echo/save?layer=2");
  ASSERT_TRUE(logged);
  // ElementsAre checks order too: the expected lines are lowercase and sorted, with the two lines
  // passed_lines removes left out.
  EXPECT_THAT(passed_lines((*logged)["header_lines"]),
              ElementsAre("accept: application/json", "content-type: text/plain", "if-match: \"e1\"",
                          "x-vanto-request-id: r-7"));
}

// A fetch the page aborts ends its relay: its connection to the runtime
// closes, and the runtime no longer holds the request (and its body) for
// nobody until it gives up.
TEST_F(EditorRelayTest, FetchesThePageAbortsCloseTheirConnectionsToTheRuntime) {
  ASSERT_TRUE(loaded("vanto-editor://localhost", from_));
  // Half of the 50 fetches (the odd ones) are POSTs with a 65536-byte body, so aborted uploads are
  // covered as well as GETs.
  constexpr int aborted = 50;
  const int before = open_runtime_connections();
  // A positive count is required, so -1 (no count) stops the test here rather than making the
  // later comparisons meaningless.
  ASSERT_GT(before, 0);
  // The count is prefixed as a JavaScript constant so the page and the assertions use the same
  // number.
  const Json fired = in_page("editor-1", "const count = " + std::to_string(aborted) + ";" + R"js(
    window.controllers = [];
    for (let i = 0; i < count; i++) {
      const controller = new AbortController();
      window.controllers.push(controller);
      const post = i % 2 === 1;
      fetch('/never?n=' + i, { signal: controller.signal, method: post ? 'POST' : 'GET',
                               body: post ? 'x'.repeat(65536) : undefined }).catch(() => {});
    }
    return window.controllers.length;
  )js");
  ASSERT_EQ(fired, aborted);
  // Every fetch must reach the runtime before any is aborted; otherwise an abort could cancel a
  // fetch whose connection never opened, and the close would prove nothing.
  ASSERT_TRUE(test_support::eventually([&] { return requests_recorded_for("/never") == aborted; }, answer_limit))
      << requests_recorded_for("/never") << " of the fetches reached the runtime";
  // At least one more open connection per fetch is expected while the fetches are pending.
  EXPECT_GE(open_runtime_connections(), before + aborted);

  ASSERT_EQ(in_page("editor-1", "window.controllers.forEach((c) => c.abort()); return true;"), Json(true));
  // Keeps the last non-negative count for the failure message, since a failed count gives -1.
  int open = -1;  // the latest count the runtime gave
  EXPECT_TRUE(test_support::eventually(
      [&] {
        const int counted = open_runtime_connections();
        if (counted >= 0) open = counted;
        // Passes once the count is back at or below the count before; a -1 answer never passes.
        return counted >= 0 && counted <= before;
      },
      answer_limit))
      << open << " connections still open at the runtime, " << before << " before the fetches";
  // Still exactly 50: aborting caused no further request for /never to reach the runtime.
  EXPECT_EQ(requests_recorded_for("/never"), static_cast<std::size_t>(aborted));
}

TEST_F(EditorRelayTest, APageWithoutACharsetOfItsOwnIsReadInTheCharsetItsAnswerNames) {
  ASSERT_TRUE(loaded("vanto-editor://localhost", from_));
  // "Café" in UTF-8, and no <meta charset>: only the content type names it.
  const std::string url =
      "vanto-editor://localhost/answer?h=Content-Type:text/html%3B%20charset%3Dutf-8"
      "&body=%3Ctitle%3ECaf%C3%A9%3C/title%3E%3Cp%20id%3Dword%3ECaf%C3%A9%3C/p%3E";
  const std::size_t from = app_->line_count();
  // A plain eval, because the page that runs it is replaced by the navigation and could not send a
  // report of its own.
  auto sent = app_->command({{"eval", "location.href = " + Json(url).dump() + ";"}, {"webview", "editor-1"}});
  ASSERT_TRUE(sent) << sent.error();
  auto page = loaded(url, from);
  ASSERT_TRUE(page) << "the page did not load";
  EXPECT_EQ((*page)["report"]["title"], "Caf\u00e9");
  const Json read = in_page("editor-1",
                            "return { charset: document.characterSet, "
                            "word: document.getElementById('word').textContent };");
  // The document's charset comes from the answer's Content-Type alone, since the body names none.
  EXPECT_EQ(read["charset"], "UTF-8");
  EXPECT_EQ(read["word"], "Caf\u00e9");
}

TEST_F(EditorRelayTest, AnAnswerHeaderHoldingALoneCarriageReturnNeverReachesTheEngine) {
  ASSERT_TRUE(loaded("vanto-editor://localhost", from_));
  // A carriage return (%0D) sits in Content-Type for typeCut, in ETag for etagCut, and only in
  // X-Note for leftBehind.
  const Json answers = in_page("editor-1", R"js(
    const read = async (query) => {
      const answer = await fetch('/answer?' + query);
      return { status: answer.status, type: answer.headers.get('content-type'), body: await answer.text() };
    };
    return {
      typeCut: await read('h=Content-Type:text/plain%0D%3B%20charset%3Dutf-8&body=page'),
      etagCut: await read('h=Content-Type:text/plain&h=ETag:%22a%0Db%22&body=page'),
      leftBehind: await read('h=Content-Type:text/plain%3B%20charset%3Dutf-8&h=X-Note:a%0Db&body=page'),
    };
  )js");
  for (const char* cut : {"typeCut", "etagCut"}) {
    SCOPED_TRACE(cut);
    // For those two the whole answer is refused: 502, no content type and an empty body.
    EXPECT_EQ(answers[cut]["status"], 502) << answers.dump();
    EXPECT_EQ(answers[cut]["type"], nullptr);
    EXPECT_EQ(answers[cut]["body"], "");
  }
  // A carriage return in X-Note alone does not fail the answer; its status, type and body arrive
  // as sent.
  EXPECT_EQ(answers["leftBehind"]["status"], 200) << answers.dump();
  EXPECT_EQ(answers["leftBehind"]["type"], "text/plain; charset=utf-8");
  EXPECT_EQ(answers["leftBehind"]["body"], "page");
  const std::string errors = app_->error_output();
  // Neither a libsoup header-function message nor a GLib CRITICAL may show up in standard error,
  // so the bad value was not handed on to the library.
  EXPECT_EQ(errors.find("soup_message_headers"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
}

TEST_F(EditorRelayTest, ANavigationToTheLoopbackFormOfTheSchemeDoesNothing) {
  ASSERT_TRUE(loaded("vanto-editor://localhost", from_));
  const std::size_t from = app_->line_count();
  // The second navigation runs only if the page is still there after the first.
  auto sent = app_->command({{"eval",
                              "location.href = 'http://vanto-editor.localhost/';"
                              "setTimeout(() => { location.href = 'vanto-editor://localhost/echo?after'; }, 500);"},
                             {"webview", "editor-1"}});
  ASSERT_TRUE(sent) << sent.error();
  // Reaching this load shows the page stayed in place after the first navigation long enough for
  // the timer to fire.
  ASSERT_TRUE(loaded("vanto-editor://localhost/echo?after", from));
  // Reads every output line, not only those after `from`, so any report at all of the loopback
  // address fails.
  for (const Json& line : app_->json_lines()) {
    EXPECT_FALSE(line.contains("report") &&
                 line["report"].value("url", "").starts_with("http://vanto-editor.localhost"))
        << line.dump();
  }
}

}  // namespace
}  // namespace e2e
