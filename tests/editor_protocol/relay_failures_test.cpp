// The relay's own answers: 503 when there is no live session, 502 when the
// exchange with the runtime fails or its answer cannot reach the page as
// HTTP; each a bare status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/editor_sessions/stand_in_session.hpp"
#include "common/http/refusing_port.hpp"
#include "relay_fixture.hpp"

namespace editor_protocol_test {
namespace {

void expect_bare(const framework::SchemeResponse& answer, int status) {
  EXPECT_EQ(answer.status, status);
  EXPECT_THAT(answer.headers, ::testing::IsEmpty());
  EXPECT_EQ(answer.body, "");
}

TEST_F(RelayTest, WithoutASessionForTheRequesterTheAnswerIs503) {
  add_session("launcher", "Sans", "editor-1");
  // editor-2 has no session; editor-1's session is kept under another label
  // than its own, which does not matter: the sessions are walked.
  auto pending = get("editor-2", "vanto-editor://localhost/");
  expect_bare(answer_of(pending), 503);
  EXPECT_THAT(recorded("Sans"), ::testing::IsEmpty());
}

TEST_F(RelayTest, AfterTheRuntimeExitedEveryRequestIs503AndTheSessionStays) {
  add_session("launcher", "Sans", "editor-1");
  auto first = get("editor-1", "vanto-editor://localhost/");
  EXPECT_EQ(answer_of(first).status, 200);
  {
    auto map = sessions().lock();
    ASSERT_TRUE(map);
    auto& runtime = (*map)->at("launcher").child;
    ASSERT_TRUE(runtime.kill());
    ASSERT_EQ(runtime.wait(), 128 + 9);
  }

  for (int i = 0; i < 3; ++i) {
    auto pending = get("editor-1", "vanto-editor://localhost/?after=" + std::to_string(i));
    expect_bare(answer_of(pending), 503);
  }
  auto map = sessions().lock();
  ASSERT_TRUE(map);
  EXPECT_TRUE((*map)->contains("launcher")) << "only the project commands remove sessions";
  EXPECT_EQ(recorded("Sans").size(), 1u);
}

TEST_F(RelayTest, APoisonedSessionMapIs503) {
  try {
    auto map = sessions().lock();
    throw std::runtime_error("a command failed while it held the map");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(sessions().is_poisoned());
  auto pending = get("editor-1", "vanto-editor://localhost/");
  expect_bare(answer_of(pending), 503);
}

TEST_F(RelayTest, ARefusedConnectionIs502) {
  const test_support::http::RefusingPort refusing;
  auto session = stand_in_session(control_, projects_.path() / "Sans.ufo", "editor-1");
  session.address = *support::url::Url::parse("http://127.0.0.1:" + std::to_string(refusing.port()) + "/");
  {
    auto map = sessions().lock();
    ASSERT_TRUE(map);
    (*map)->emplace("launcher", std::move(session));
  }
  auto pending = get("editor-1", "vanto-editor://localhost/");
  expect_bare(answer_of(pending), 502);
}

// The runtime may have acted on a request it read before it dropped the
// connection: only a GET goes out again, on a fresh connection.
TEST_F(RelayTest, ARequestDroppedUnansweredOnAKeptConnectionIs502UnlessItIsAGet) {
  add_session("launcher", "Sans", "editor-1");
  struct Case {
    const char* method;
    const char* body;
    int status;
    std::size_t times_received;
  };
  const Case cases[] = {
      {"POST", "glyph data", 502, 1}, {"POST", "", 502, 1}, {"PUT", "{}", 502, 1},
      {"DELETE", "", 502, 1},         {"GET", "", 200, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " \"" + c.body + "\"");
    // The page's earlier request leaves the connection kept for this one.
    auto earlier = get("editor-1", "vanto-editor://localhost/small");
    ASSERT_EQ(answer_of(earlier).status, 200);
    const std::size_t before = recorded("Sans").size();

    auto pending = request("editor-1", {.method = c.method,
                                        .uri = "vanto-editor://localhost/drop-when-reused",
                                        .headers = {{"content-type", "text/plain"}},
                                        .body = c.body});
    const auto answer = answer_of(pending);

    if (c.status == 502) expect_bare(answer, 502);
    EXPECT_EQ(answer.status, c.status);
    const auto records = recorded("Sans");
    ASSERT_EQ(records.size(), before + c.times_received);
    EXPECT_EQ(records[before]["method"], c.method);
    EXPECT_EQ(records[before]["place_on_connection"], 2) << "not sent on the kept connection";
    EXPECT_EQ(records[before]["body"], c.body);
  }
}

TEST_F(RelayTest, ABodyCutShortIs502WithoutTheHeadersThatCameBeforeIt) {
  add_session("launcher", "Sans", "editor-1");
  auto pending = get("editor-1", "vanto-editor://localhost/cut");
  expect_bare(answer_of(pending), 502);
  EXPECT_EQ(recorded("Sans").size(), 1u);
}

TEST_F(RelayTest, AnAnswerWhosePassedHeaderHoldsALoneCarriageReturnIs502) {
  add_session("launcher", "Sans", "editor-1");
  struct Case {
    const char* name;
    const char* query;  // what the runtime is told to answer
  };
  const Case cases[] = {
      {"inside the content type", "h=Content-Type:text/html%0D%3B%20charset%3Dutf-8&body=page"},
      {"inside an etag beside a sound content type", "h=Content-Type:text/plain&h=ETag:%22a%0Db%22&body=page"},
      {"at the end of a value", "h=Cache-Control:no-store%0D&body=page"},
  };
  std::size_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pending = get("editor-1", std::string("vanto-editor://localhost/answer?") + c.query);
    expect_bare(answer_of(pending), 502);
    EXPECT_EQ(recorded("Sans").size(), ++count) << "the runtime answered";
  }

  // A header the relay leaves behind may hold anything.
  auto pending = get("editor-1", "vanto-editor://localhost/answer?h=Content-Type:text/plain&h=X-Note:a%0Db&body=page");
  const auto answer = answer_of(pending);
  EXPECT_EQ(answer.status, 200);
  EXPECT_THAT(answer.headers, ::testing::ElementsAre(support::http::Header{"content-type", "text/plain"}));
  EXPECT_EQ(answer.body, "page");
}

}  // namespace
}  // namespace editor_protocol_test
