// Custom schemes and the asset scheme, answered through the framework.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/headless/page_calls.hpp"
#include "memory_assets.hpp"

namespace {

using framework::App;
using framework::SchemeRequest;
using framework::SchemeResponder;
using framework::SchemeResponse;
using support::http::Header;
using test_support::HeadlessApp;
using test_support::minimal_context;
using test_support::request_and_wait;

// Answers by the path of the address: at once, later from the blocking
// pool, never, or by throwing.
void answer_by_path(const App& app, const framework::Label& webview, SchemeRequest request, SchemeResponder responder) {
  // The body echoes the method, the address and the label of the asking web view, so the test can
  // check all three arrive.
  if (request.uri.ends_with("/now")) {
    responder.respond({.status = 200,
                       .headers = {{"Content-Type", "text/plain"}},
                       .body = request.method + " " + request.uri + " from " + webview});
  } else if (request.uri.ends_with("/later")) {
    (void)app.runtime().spawn_blocking(
        [responder] { responder.respond({.status = 202, .headers = {}, .body = "answered later"}); });
  } else if (request.uri.ends_with("/throw")) {
    // A throwing handler leaves the request unanswered; the test expects that to come back as a
    // 500 with an empty body.
    throw std::runtime_error("handler broke");
  }
  // Anything else: the responder is dropped unanswered.
}

class SchemeTest : public ::testing::Test {
 protected:
  // Registers "vanto" beside the built-in "app" scheme; the context defaults to minimal_context,
  // which the asset tests replace.
  void start(framework::Context context = minimal_context()) {
    framework::Builder builder;
    builder.register_scheme("vanto", answer_by_path);
    ASSERT_TRUE(harness.start(std::move(builder), std::move(context)));
  }

  // Sends the request from the web view "main" and waits for its answer.
  framework::Result<SchemeResponse> get(const std::string& scheme, const std::string& uri) {
    return request_and_wait(harness.platform(), "main", scheme, uri);
  }

  HeadlessApp harness;
};

// The platform lists the built-in "app" scheme and "vanto". A dropped responder and a throwing
// handler both come back as 500 with an empty body, and a scheme nobody registered gets 404.
TEST_F(SchemeTest, ARegisteredHandlerAnswersNowLaterOrByDefault) {
  start();
  EXPECT_EQ(harness.platform().registered_schemes(), (std::vector<std::string>{"app", "vanto"}));

  auto now = get("vanto", "vanto://localhost/now");
  ASSERT_TRUE(now);
  EXPECT_EQ(now->status, 200);
  EXPECT_EQ(now->headers, (std::vector<Header>{{"Content-Type", "text/plain"}}));
  EXPECT_EQ(now->body, "GET vanto://localhost/now from main");

  auto later = get("vanto", "vanto://localhost/later");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->status, 202);
  EXPECT_EQ(later->body, "answered later");

  for (const char* unanswered : {"vanto://localhost/dropped", "vanto://localhost/throw"}) {
    SCOPED_TRACE(unanswered);
    auto response = get("vanto", unanswered);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 500);
    EXPECT_TRUE(response->body.empty());
  }

  auto unknown = get("elsewhere", "elsewhere://localhost/now");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

// A header whose name is empty or holds a blank, a colon or a CR, or whose value holds a CR, LF or
// NUL, turns the whole answer into a bare 502 with no headers and no body. A tab, bytes past ASCII
// or an empty value pass through unchanged, after Cache-Control.
TEST(SchemeAnswers, AnAnswerWithAHeaderHttpCannotCarryBecomesABare502) {
  struct Case {
    const char* name;
    Header header;
    bool carriable;
  };
  const std::vector<Case> cases = {
      {"a content type with its charset", {"Content-Type", "text/html; charset=utf-8"}, true},
      {"a tab and bytes past ASCII in a value", {"X-Note", "caf\xc3\xa9\tcr\xc3\xa8me"}, true},
      {"an empty value", {"X-Empty", ""}, true},
      {"a lone CR in a value", {"Content-Type", "text/html\r; charset=utf-8"}, false},
      {"a CR at the end of a value", {"ETag", "\"a\"\r"}, false},
      {"a LF in a value", {"X-Note", "a\nSet-Cookie: b=c"}, false},
      {"a NUL in a value", {"X-Note", std::string("a\0b", 3)}, false},
      {"an empty name", {"", "a"}, false},
      {"a blank in a name", {"X Note", "a"}, false},
      {"a colon in a name", {"X-Note:", "a"}, false},
      {"a CR in a name", {"X-Note\r", "a"}, false},
  };
  // One handler serves every case; the loop swaps the header it sends through this shared pointer.
  auto answer = std::make_shared<Header>();
  framework::Builder builder;
  builder.register_scheme(
      "vanto", [answer](const App&, const framework::Label&, SchemeRequest, SchemeResponder responder) {
        responder.respond({.status = 201, .headers = {{"Cache-Control", "no-store"}, *answer}, .body = "body"});
      });
  HeadlessApp harness;
  ASSERT_TRUE(harness.start(std::move(builder), minimal_context()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *answer = c.header;
    auto response = request_and_wait(harness.platform(), "main", "vanto", "vanto://localhost/");
    ASSERT_TRUE(response) << response.error();
    if (c.carriable) {
      EXPECT_EQ(response->status, 201);
      EXPECT_EQ(response->headers, (std::vector<Header>{{"Cache-Control", "no-store"}, c.header}));
      EXPECT_EQ(response->body, "body");
    } else {
      EXPECT_EQ(response->status, 502);
      EXPECT_TRUE(response->headers.empty());
      EXPECT_TRUE(response->body.empty());
    }
  }
}

// An address with no matching file gets /index.html, "/help" gets /help/index.html, and the
// content type follows the extension of the file served.
TEST_F(SchemeTest, TheAssetSchemeServesThePageFiles) {
  auto context = minimal_context();
  context.assets = std::make_shared<framework_test::MemoryAssets>(std::map<std::string, std::string>{
      {"/index.html", "<main page>"},
      {"/app.js", "run()"},
      {"/help/index.html", "<help>"},
  });
  start(std::move(context));

  struct Case {
    std::string uri;
    std::string body;
    std::string content_type;
  };
  const std::vector<Case> cases{
      {"app://localhost/", "<main page>", "text/html"},
      {"app://localhost/nothing/here", "<main page>", "text/html"},
      {"app://localhost/app.js", "run()", "text/javascript"},
      {"app://localhost/help", "<help>", "text/html"},
  };
  for (const auto& [uri, body, content_type] : cases) {
    SCOPED_TRACE(uri);
    auto response = get("app", uri);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, body);
    EXPECT_EQ(response->headers, (std::vector<Header>{{"Content-Type", content_type}}));
  }
}

// With no page files supplied in the context, even the root address gets 404.
TEST_F(SchemeTest, WithoutPageFilesTheAssetSchemeAnswersNotFound) {
  start();
  auto response = get("app", "app://localhost/");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
}

}  // namespace
