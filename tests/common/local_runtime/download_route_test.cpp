// GET /api/download/<token>: each token answers as its run's behaviour says,
// any other token 404.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/temp_dir.hpp"
#include "stand_in_run.hpp"
#include "support/http/client.hpp"

namespace stand_in_test {
namespace {

using support::http::Client;
using support::http::Request;

// One run's behaviour maps three tokens to answers: hex body bytes with a header, a redirect
// status with a text body, and an empty answer that falls to the defaults of 200 with no body. Any
// other token gets 404 with a JSON error.
TEST(StandInDownloadRoute, AnswersEachTokenAsToldAndOthers404) {
  test_support::TempDir workspace;
  RuntimeControl control;
  control.behave("Book.ufo",
                 {{"download",
                   {{"abc", {{"status", 200}, {"body_hex", "00ff0a"}, {"headers", {{"Content-Type", "font/otf"}}}}},
                    {"moved", {{"status", 302}, {"body", "the redirect's own body"}}},
                    {"empty", Json::object()}}}});
  StandInRun run(control, RunSetting{project_arguments((workspace.path() / "Book.ufo").string()), {}});
  const std::string line = run.first_line();
  const auto start = line.find("http://");
  ASSERT_NE(start, std::string::npos) << line;
  const int port = port_of(line.substr(start, line.size() - start - 1)).value_or(0);
  ASSERT_GT(port, 0) << line;

  auto client = Client::create({.proxy = support::http::ProxyMode::none,
                                .total_time_limit = std::nullopt,
                                .trusted_certificates = std::nullopt,
                                .max_idle_connections = 1,
                                .default_accept = false});
  ASSERT_TRUE(client) << client.error();
  auto get = [&](const std::string& token) {
    return (*client)->send(Request{.method = "GET",
                                   .url = "http://127.0.0.1:" + std::to_string(port) + "/api/download/" + token,
                                   .headers = {},
                                   .body = {}});
  };
  struct Case {
    std::string token;
    int status;
    std::string body;
    std::optional<std::string> content_type;
  };
  // "00ff0a" decodes to three bytes including a NUL, so the expected body is built with an
  // explicit length.
  const Case cases[] = {
      {"abc", 200, std::string("\x00\xff\n", 3), "font/otf"},
      {"moved", 302, "the redirect's own body", std::nullopt},
      {"empty", 200, "", std::nullopt},
      {"unknown", 404, R"({"error":"no such export"})", "application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    auto answer = get(c.token);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->body, c.body);
    if (c.content_type) {
      EXPECT_EQ(answer->first_header("Content-Type"), *c.content_type);
    }
  }
  // Every request, the 404 included, leaves one request record.
  EXPECT_EQ(control.records({.event = "request"}).size(), std::size(cases));
}

// Giving body and body_hex together is refused for the token, so the run announces nothing and
// only a bad_control record says why.
TEST(StandInDownloadRoute, RefusesADownloadBehaviourItCannotFollow) {
  test_support::TempDir workspace;
  RuntimeControl control;
  control.behave("Book.ufo", {{"download", {{"abc", {{"status", 200}, {"body", "x"}, {"body_hex", "00"}}}}}});
  StandInRun run(control, RunSetting{project_arguments((workspace.path() / "Book.ufo").string()), {}});
  EXPECT_EQ(run.first_line(), "");
  auto refused = control.wait_for({.event = "bad_control"});
  ASSERT_TRUE(refused);
  EXPECT_NE((*refused)["reason"].get<std::string>().find("give body or body_hex, not both"), std::string::npos);
}

}  // namespace
}  // namespace stand_in_test
