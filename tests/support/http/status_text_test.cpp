/*
 * Tests three formatters. status_with_reason writes the code with its phrase, or with "<unknown
 * status code>". status_error_text gives a client-error text for 400 to 499, a server-error text
 * for 500 to 599 and nullopt otherwise. sending_failure_text puts fixed words and the url in front
 * of the cause.
 */
#include "support/http/status_text.hpp"

#include <gtest/gtest.h>

namespace {

using support::http::sending_failure_text;
using support::http::status_error_text;
using support::http::status_with_reason;

TEST(StatusText, CodesReadWithTheirStandardPhraseOrTheUnknownMark) {
  // Each code paired with the exact text expected for it.
  const struct {
    int status;
    const char* shown;
  } cases[] = {
      {100, "100 Continue"},
      {200, "200 OK"},
      {203, "203 Non Authoritative Information"},
      {302, "302 Found"},
      {401, "401 Unauthorized"},
      {404, "404 Not Found"},
      {418, "418 I'm a teapot"},
      {502, "502 Bad Gateway"},
      {511, "511 Network Authentication Required"},
      {306, "306 <unknown status code>"},
      {420, "420 <unknown status code>"},
      {599, "599 <unknown status code>"},
      {999, "999 <unknown status code>"},
  };
  // 306 and 420 sit inside known ranges yet still get the unknown mark.
  for (const auto& c : cases) EXPECT_EQ(status_with_reason(c.status), c.shown);
}

TEST(StatusText, OnlyClientAndServerErrorsHaveAnErrorText) {
  const std::string url = "http://127.0.0.1:4711/api/download/x";
  EXPECT_EQ(status_error_text(404, url), "HTTP status client error (404 Not Found) for url (" + url + ")");
  EXPECT_EQ(status_error_text(400, url), "HTTP status client error (400 Bad Request) for url (" + url + ")");
  // 499 still counts as a client error, although its phrase is unknown.
  EXPECT_EQ(status_error_text(499, url), "HTTP status client error (499 <unknown status code>) for url (" + url + ")");
  EXPECT_EQ(status_error_text(500, url), "HTTP status server error (500 Internal Server Error) for url (" + url + ")");
  EXPECT_EQ(status_error_text(599, url), "HTTP status server error (599 <unknown status code>) for url (" + url + ")");
  // 399 and 600 are the nearest codes outside the two error ranges.
  for (int other : {100, 200, 204, 302, 399, 600}) EXPECT_EQ(status_error_text(other, url), std::nullopt) << other;
}

TEST(StatusText, ASendingFailureBeginsWithTheFixedWords) {
  // The cause follows the url after a colon and a space, exactly as given.
  EXPECT_EQ(sending_failure_text("http://127.0.0.1:1/api/duplicate", "Couldn't connect to server"),
            "error sending request for url (http://127.0.0.1:1/api/duplicate): Couldn't connect to server");
}

}  // namespace
