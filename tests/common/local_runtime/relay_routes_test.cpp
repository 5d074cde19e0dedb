// The routes the editor relay's tests and benchmark talk to: what they echo,
// answer, withhold and count.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "common/eventually.hpp"
#include "common/temp_dir.hpp"
#include "program/bytes.hpp"
#include "stand_in_run.hpp"
#include "support/http/async_client.hpp"
#include "support/http/client.hpp"

namespace stand_in_test {
namespace {

using support::http::Client;
using support::http::Header;
using support::http::Request;
using ::testing::Contains;
using ::testing::ElementsAre;

// The header lines other than the two every client adds, in order.
std::vector<std::string> sent_lines(const Json& lines) {
  // Lines are dropped by a case-sensitive prefix match, so a lowercase "host:" line would be kept;
  // the remaining lines keep their order.
  std::vector<std::string> kept;
  for (const std::string& line : lines.get<std::vector<std::string>>())
    if (!line.starts_with("Host:") && !line.starts_with("Content-Length:")) kept.push_back(line);
  return kept;
}

class StandInRelayRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    // project_arguments adds --port 0, so the run picks a free port of its own and announces it in
    // its first line.
    run_.emplace(control_, RunSetting{project_arguments((workspace_.path() / "Book.ufo").string()), {}});
    const std::string line = run_->first_line();
    const auto start = line.find("http://");
    ASSERT_NE(start, std::string::npos) << line;
    port_ = port_of(line.substr(start, line.size() - start - 1)).value_or(0);
    // A failed parse becomes 0 through value_or, and this assertion catches it.
    ASSERT_GT(port_, 0) << line;
  }

  std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }

  // The idle connection pool lets one client reuse a single connection across its sends, which the
  // kept-connection tests depend on. The echo test expects no headers beyond Host, Content-Length
  // and its own.
  static support::http::ClientSettings settings() {
    return {.proxy = support::http::ProxyMode::none,
            .total_time_limit = std::nullopt,
            .trusted_certificates = std::nullopt,
            .max_idle_connections = 16,
            .default_accept = false};
  }

  // Each call makes a new Client, so its requests go on a connection of their own. A failed create
  // records a failure and yields nullptr.
  static std::shared_ptr<Client> client() {
    auto made = Client::create(settings());
    EXPECT_TRUE(made) << made.error();
    return made.value_or(nullptr);
  }

  // The count /connections answers, asked on a connection of its own.
  Json connection_counts() const {
    // The asking connection is itself counted in the numbers /connections reports.
    auto answer = client()->send(Request{.method = "GET", .url = url("/connections"), .headers = {}, .body = {}});
    EXPECT_TRUE(answer) << answer.error();
    return answer ? Json::parse(answer->body) : Json();
  }

  std::vector<Json> requests_for(const std::string& target) const {
    std::vector<Json> found;
    for (const Json& record : control_.records({.event = "request"}))
      if (record["target"] == target) found.push_back(record);
    return found;
  }

  test_support::TempDir workspace_;
  RuntimeControl control_;
  std::optional<StandInRun> run_;
  int port_ = 0;
};

TEST_F(StandInRelayRoutes, EchoAndRecordGiveTheRequestAsSentWhateverItsMethod) {
  std::string body;
  // 300 bytes: the values 0 through 255 and then 0 through 43, so the body holds every byte value,
  // NUL and non-ASCII included.
  for (int i = 0; i < 300; ++i) body.push_back(static_cast<char>(i % 256));
  // A standard method and a non-standard one, so the echo is shown not to depend on the method.
  for (const std::string method : {"POST", "PROPFIND"}) {
    SCOPED_TRACE(method);
    // The path holds an encoded space, which is expected back decoded. The query, with its
    // apostrophe and %41, is expected back raw. The repeated X-Later and the lowercase accept
    // check that order and spelling survive.
    auto answer = client()->send(Request{.method = method,
                                         .url = url("/echo/a%20b?q=it's&x=%41"),
                                         .headers = {{"X-Later", "1"}, {"accept", "text/a"}, {"X-Later", "2"}},
                                         .body = body});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 200);
    const Json echo = Json::parse(answer->body);
    EXPECT_EQ(echo["method"], method);
    EXPECT_EQ(echo["path"], "/echo/a b");
    EXPECT_EQ(echo["query"], "q=it's&x=%41");
    // Besides the two lines every client adds, only the three headers sent may appear, in the
    // order and spelling sent.
    EXPECT_THAT(sent_lines(echo["header_lines"]), ElementsAre("X-Later: 1", "accept: text/a", "X-Later: 2"));
    // This header must match the 300 body bytes.
    EXPECT_THAT(echo["header_lines"].get<std::vector<std::string>>(), Contains("Content-Length: 300"));
    EXPECT_EQ(echo["body_hex"], stand_in::to_hex(body));

    // The newest request record is this one, because the route records a request before answering
    // it.
    auto record = control_.records({.event = "request"}).back();
    EXPECT_EQ(record["method"], method);
    EXPECT_EQ(record["header_lines"], echo["header_lines"]);
    EXPECT_EQ(record["body_hex"], echo["body_hex"]);
  }
}

// The query sets the status, any number of h=Name:Value headers and the body. Set-Cookie:a%3Db
// must come back as the value a=b.
TEST_F(StandInRelayRoutes, AnswersAsTheQueryTells) {
  auto answer = client()->send(
      Request{.method = "GET",
              .url = url("/answer?status=302&h=Location:/x&h=Set-Cookie:a%3Db&h=ETag:one&h=ETag:two&body=moved"),
              .headers = {},
              .body = {}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 302);
  EXPECT_EQ(answer->first_header("Location"), "/x");
  EXPECT_EQ(answer->first_header("Set-Cookie"), "a=b");
  std::vector<std::string> etags;
  // Header names are compared without regard to case. Both ETag values must stay separate and in
  // order, not merged into one.
  for (const Header& header : answer->headers)
    if (support::http::same_header_name(header.name, "etag")) etags.push_back(header.value);
  EXPECT_THAT(etags, ElementsAre("one", "two"));
  EXPECT_EQ(answer->body, "moved");
}

// One client makes four requests: GET and POST to /small (256 bytes) and to /big (1024 × 1024 =
// 1048576 bytes).
TEST_F(StandInRelayRoutes, SmallAndBigBodiesTravelOnOneKeptConnectionWhichItCounts) {
  const auto shared = client();
  for (const auto& [target, size] : {std::pair{"/small", 256u}, std::pair{"/big", 1024u * 1024u}}) {
    for (const std::string method : {"GET", "POST"}) {
      auto answer = shared->send(Request{.method = method, .url = url(target), .headers = {}, .body = "up"});
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(answer->body.size(), size) << method << " " << target;
    }
  }
  // The fifth request goes on the same client, so accepted must still be 1: all five shared one
  // connection.
  auto counted = shared->send(Request{.method = "GET", .url = url("/connections"), .headers = {}, .body = {}});
  ASSERT_TRUE(counted) << counted.error();
  EXPECT_EQ(Json::parse(counted->body)["accepted"], 1);

  // A new client opens a second connection, and the count, kept over the whole run, rises to 2.
  auto from_another = client()->send(Request{.method = "GET", .url = url("/connections"), .headers = {}, .body = {}});
  ASSERT_TRUE(from_another) << from_another.error();
  EXPECT_EQ(Json::parse(from_another->body)["accepted"], 2);
}

TEST_F(StandInRelayRoutes, ABodyCutShortFailsTheExchange) {
  auto answer = client()->send(Request{.method = "GET", .url = url("/cut"), .headers = {}, .body = {}});
  // This message is built only when the assertion fails, that is, when answer holds a response.
  ASSERT_FALSE(answer) << "status " << answer->status << " with " << answer->body.size() << " bytes";
}

TEST_F(StandInRelayRoutes, NeverAnswersUntilTheRunEnds) {
  const auto shared = client();
  // The send runs on another thread because it blocks for as long as /never holds the request.
  auto waiting = std::async(std::launch::async, [&] {
    return shared->send(Request{.method = "POST", .url = url("/never"), .headers = {}, .body = "?"});
  });
  // No request came before this one, so the first request record shows that /never has received it
  // and is now holding it.
  ASSERT_TRUE(control_.wait_for({.event = "request"}));
  // Another request goes there and back meanwhile; the first is still open.
  auto other = client()->send(Request{.method = "GET", .url = url("/small"), .headers = {}, .body = {}});
  ASSERT_TRUE(other) << other.error();
  // A zero wait reports whether the send has returned yet, without blocking.
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered; it should not";
  // Closing the run's input ends the run, and this test expects it to end with status 0.
  run_->close_input();
  EXPECT_EQ(run_->exit_status(), 0);
  // get() waits for the thread, and the held send must have failed rather than received an answer.
  EXPECT_FALSE(waiting.get()) << "an answer after the run ended";
}

TEST_F(StandInRelayRoutes, NeverClosesItsConnectionOnceTheClientHasClosedIt) {
  // An AsyncClient lets the held request be cancelled by its tag, "never".
  auto made = support::http::AsyncClient::create(settings());
  ASSERT_TRUE(made) << made.error();
  const auto waiting_client = *made;
  std::promise<support::Result<support::http::Response>> outcome;
  ASSERT_TRUE(waiting_client->send(Request{.method = "POST", .url = url("/never"), .headers = {}, .body = "?"}, "never",
                                   [&outcome](auto answer) { outcome.set_value(std::move(answer)); }));
  ASSERT_TRUE(control_.wait_for({.event = "request"}));
  // Two connections are open: the one /never holds and the one connection_counts opens for itself.
  EXPECT_EQ(connection_counts()["open"], 2);

  // Cancelling gives up the client's side of the connection, and the callback must then receive an
  // error.
  waiting_client->cancel("never");
  EXPECT_FALSE(outcome.get_future().get());
  EXPECT_TRUE(test_support::eventually([&] { return connection_counts()["open"] == 1; }))
      << "the connection /never held stayed open: " << connection_counts().dump();
}

TEST_F(StandInRelayRoutes, DropWhenReusedAnswersAFreshConnectionAndDropsAKeptOneUnanswered) {
  const auto shared = client();
  // As the first request on a new connection, this one is answered.
  auto fresh = shared->send(Request{.method = "GET", .url = url("/drop-when-reused"), .headers = {}, .body = {}});
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_EQ(fresh->status, 200);
  EXPECT_EQ(fresh->body, "fresh");

  // The client sends no POST twice, so the record holds the one that was dropped.
  auto dropped = shared->send(Request{.method = "POST", .url = url("/drop-when-reused"), .headers = {}, .body = "b"});
  // The route drops the reused connection without answering, so the send must fail.
  ASSERT_FALSE(dropped) << "answered " << dropped->status;

  const auto records = requests_for("/drop-when-reused");
  // There must be exactly two records: the answered GET and the dropped POST.
  ASSERT_EQ(records.size(), 2U);
  // place_on_connection counts the requests on a connection from 1, and the same client_port shows
  // that both came on one connection.
  EXPECT_EQ(records[0]["place_on_connection"], 1);
  EXPECT_EQ(records[1]["method"], "POST");
  EXPECT_EQ(records[1]["place_on_connection"], 2);
  EXPECT_EQ(records[1]["body"], "b");
  EXPECT_EQ(records[1]["client_port"], records[0]["client_port"]);
}

}  // namespace
}  // namespace stand_in_test
