/*
 * Tests ResponseHeadReader, which takes a response's head one raw line at a time through add_line,
 * line endings included. take_headers then returns the fields of the final head only. The tests
 * cover value trimming, dropping interim heads, ignoring trailers after the final blank line,
 * joining folded lines and skipping lines that are not fields.
 */
#include "support/http/response_head_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace support::http {
namespace {

// Feeds the lines in order to a fresh reader and returns what take_headers gives afterwards.
std::vector<Header> read_lines(const std::vector<std::string>& lines) {
  ResponseHeadReader reader;
  for (const std::string& line : lines) reader.add_line(line);
  return reader.take_headers();
}

TEST(ResponseHeadReader, KeepsFieldsInOrderWithNamesAsReceivedAndValuesTrimmed) {
  // Values lose surrounding spaces and tabs, and "X-Colon: a:b" splits only at its first colon.
  EXPECT_THAT(read_lines({"HTTP/1.1 200 OK\r\n", "set-cookie: a=1\r\n", "X-Tab:\tv \t\r\n", "Set-Cookie:b=2\r\n",
                          "X-Empty:\r\n", "X-Colon: a:b\r\n", "\r\n"}),
              ::testing::ElementsAre(Header{"set-cookie", "a=1"}, Header{"X-Tab", "v"}, Header{"Set-Cookie", "b=2"},
                                     Header{"X-Empty", ""}, Header{"X-Colon", "a:b"}));
}

TEST(ResponseHeadReader, KeepsOnlyTheFinalHeadAfterInterimResponses) {
  // The "HTTP/2 201" line also starts a new head, so only location survives.
  EXPECT_THAT(read_lines({"HTTP/1.1 100 Continue\r\n", "X-Interim: 1\r\n", "\r\n", "HTTP/1.1 103 Early Hints\r\n",
                          "Link: </style.css>\r\n", "\r\n", "HTTP/2 201\r\n", "location: /new\r\n", "\r\n"}),
              ::testing::ElementsAre(Header{"location", "/new"}));
}

TEST(ResponseHeadReader, IgnoresTrailersAfterTheFinalHead) {
  EXPECT_THAT(
      read_lines({"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "\r\n", "X-Checksum: abc\r\n", "\r\n"}),
      ::testing::ElementsAre(Header{"Transfer-Encoding", "chunked"}));
}

TEST(ResponseHeadReader, JoinsFoldedContinuationLinesToThePreviousValue) {
  // Each continuation is trimmed and joined with one space: "first", "second" and "third" become
  // "first second third".
  EXPECT_THAT(read_lines({"HTTP/1.1 200 OK\r\n", "X-Long: first\r\n", "   second \r\n", "\tthird\r\n", "X-Next: n\r\n",
                          "\r\n"}),
              ::testing::ElementsAre(Header{"X-Long", "first second third"}, Header{"X-Next", "n"}));
}

TEST(ResponseHeadReader, SkipsLinesThatAreNotFields) {
  // A line without a colon and one with an empty name are dropped. "X-Ok: 1" is still read
  // although it ends in a bare LF.
  EXPECT_THAT(read_lines({"HTTP/1.1 200 OK\r\n", "no colon here\r\n", ": no name\r\n", "X-Ok: 1\n", "\r\n"}),
              ::testing::ElementsAre(Header{"X-Ok", "1"}));
}

}  // namespace
}  // namespace support::http
