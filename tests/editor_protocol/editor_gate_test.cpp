// The gate of the editor scheme: which web view asks, for which address,
// from which origin. Refusals are answered before the gate returns, and
// nothing of a refused request reaches the runtime.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "relay_fixture.hpp"
#include "support/url/url.hpp"

namespace editor_protocol_test {
namespace {

struct GateCase {
  const char* requester;
  const char* uri;
  std::vector<support::http::Header> headers;
  bool passes;
};

std::vector<GateCase> gate_cases() {
  return {
      // Labels: a prefix test, with case; "editor-" alone passes.
      {"editor-3", "vanto-editor://localhost/", {}, true},
      {"editor-", "vanto-editor://localhost/", {}, true},
      {"launcher", "vanto-editor://localhost/", {}, false},
      {"cloud-x", "vanto-editor://localhost/", {}, false},
      {"Editor-1", "vanto-editor://localhost/", {}, false},
      // Addresses: the editor origin's own, in either form.
      {"editor-3", "vanto-editor://localhost/app.js", {}, true},
      {"editor-3", "http://vanto-editor.localhost/", {}, true},
      {"editor-3", "http://vanto-editor.localhost:80/", {}, true},
      {"editor-3", "HTTP://VANTO-EDITOR.LOCALHOST/", {}, true},
      {"editor-3", "http://vanto-editor.localhost:8080/", {}, false},
      {"editor-3", "vanto-editor://user@localhost/", {}, false},
      {"editor-3", "vanto-editor://:secret@localhost/", {}, false},
      {"editor-3", "vanto-editor://LOCALHOST/", {}, false},
      {"editor-3", "not a url", {}, false},
      // Origins: absent, or exactly one of the two; only the first counts.
      {"editor-3", "vanto-editor://localhost/app.js", {{"Origin", "vanto-editor://localhost"}}, true},
      {"editor-3", "vanto-editor://localhost/app.js", {{"origin", "http://vanto-editor.localhost"}}, true},
      {"editor-3", "vanto-editor://localhost/app.js", {{"Origin", "vanto-editor://localhost/"}}, false},
      {"editor-3", "vanto-editor://localhost/app.js", {{"Origin", "null"}}, false},
      {"editor-3", "vanto-editor://localhost/app.js", {{"Origin", "http://vanto-editor.localhost:80"}}, false},
      {"editor-3", "vanto-editor://localhost/app.js", {{"Origin", "Vanto-Editor://localhost"}}, false},
      {"editor-3", "vanto-editor://localhost/app.js", {{"Origin", "vanto-editor://localhost "}}, false},
      {"editor-3",
       "vanto-editor://localhost/app.js",
       {{"Origin", "vanto-editor://localhost"}, {"ORIGIN", "null"}},
       true},
      {"editor-3",
       "vanto-editor://localhost/app.js",
       {{"X-Other", "1"}, {"ORIGIN", "null"}, {"Origin", "vanto-editor://localhost"}},
       false},
  };
}

// A query that tells the cases apart in the runtime's records; the gate
// does not look at queries.
std::string tagged(const std::string& uri, std::size_t index) { return uri + "?gate=" + std::to_string(index); }

TEST_F(RelayTest, TheGateLetsThroughOnlyEditorWebViewsAskingForTheEditorOriginFromIt) {
  add_session("launcher", "Gate", "editor-3");
  add_session("launcher-1", "Bare", "editor-");
  const auto cases = gate_cases();

  std::set<std::string> passed_targets;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GateCase& c = cases[i];
    SCOPED_TRACE(std::string(c.requester) + " " + c.uri + (c.headers.empty() ? "" : " " + c.headers[0].value));
    auto pending = request(c.requester, {.method = "GET", .uri = tagged(c.uri, i), .headers = c.headers, .body = {}});
    if (!c.passes) {
      ASSERT_TRUE(pending.valid());
      ASSERT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::ready)
          << "a refusal must be answered before the gate returns";
      const auto answer = pending.get();
      EXPECT_EQ(answer.status, 403);
      EXPECT_THAT(answer.headers, ::testing::IsEmpty());
      EXPECT_EQ(answer.body, "");
      continue;
    }
    const auto answer = answer_of(pending);
    EXPECT_THAT(answer.status, ::testing::AnyOf(200, 404)) << "the runtime's answer: its home page, or no route";
    const auto url = support::url::Url::parse(tagged(c.uri, i));
    ASSERT_TRUE(url);
    passed_targets.insert(std::string(url->path()) + "?" + std::string(*url->query()));
  }

  std::set<std::string> reached;
  for (const std::string name : {"Gate", "Bare"})
    for (const Json& record : recorded(name)) reached.insert(record["target"].get<std::string>());
  EXPECT_EQ(reached, passed_targets) << "exactly the requests that passed reached a runtime";
}

}  // namespace
}  // namespace editor_protocol_test
