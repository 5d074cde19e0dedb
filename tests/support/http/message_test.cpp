/*
 * Tests Response::first_header and same_header_name. Names match only when they have the same
 * length and differ at most in the case of ASCII letters; first_header returns the first match in
 * list order, or nullopt when there is none.
 */
#include "support/http/message.hpp"

#include <gtest/gtest.h>

namespace support::http {
namespace {

TEST(ResponseFirstHeader, MatchesNamesIgnoringAsciiCaseAndReturnsTheFirstOfRepeats) {
  const Response response{
      .status = 200,
      .headers = {{"Set-Cookie", "a=1"}, {"content-TYPE", "text/plain"}, {"set-cookie", "b=2"}, {"X-Empty", ""}},
      .body = {}};
  EXPECT_EQ(response.first_header("set-cookie"), "a=1");
  EXPECT_EQ(response.first_header("Content-Type"), "text/plain");
  // An empty value is still a match: it comes back as "", which is not the same as nullopt.
  EXPECT_EQ(response.first_header("X-EMPTY"), "");
  EXPECT_EQ(response.first_header("Content-Length"), std::nullopt);
  // A prefix is not a match.
  EXPECT_EQ(response.first_header("Content"), std::nullopt);
  EXPECT_EQ(response.first_header("Set-Cookie2"), std::nullopt);
}

TEST(SameHeaderName, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(same_header_name("ETag", "etag"));
  EXPECT_FALSE(same_header_name("X-A", "X_A"));
  // Bytes outside ASCII are compared exactly as they are, so these two-byte letters differ.
  EXPECT_FALSE(same_header_name("x\xC3\xA9", "X\xC3\x89"));  // é and É are not ASCII
  EXPECT_FALSE(same_header_name("Accept", "Accept "));
}

}  // namespace
}  // namespace support::http
