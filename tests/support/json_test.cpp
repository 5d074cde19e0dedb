#include "support/json.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Json, ParseErrorsNameLineAndColumnWithoutLibraryIds) {
  struct Case {
    const char* text;
    const char* expected_fragment;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n  oops}", "line 2, column 3"},
      {"{\"a\": \"b\"} trailing", "expected end of input"},
      {"", "line 1, column 1"},
  };
  for (const auto& c : cases) {
    auto parsed = support::parse_json(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_NE(parsed.error().find(c.expected_fragment), std::string::npos) << parsed.error();
    EXPECT_NE(parsed.error().rfind("parse error", 0), std::string::npos) << parsed.error();
  }
}

TEST(Json, KeepsMemberOrderAndSurroundingWhiteSpaceIsFine) {
  auto parsed = support::parse_json("  {\"z\": 1, \"a\": [true, null]}\n");
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  EXPECT_EQ(support::dump_json(*parsed), R"({"z":1,"a":[true,null]})");
}

TEST(Json, DumpReplacesInvalidUtf8InsteadOfFailing) {
  support::Json value = std::string("a\xff" "b");
  EXPECT_EQ(support::dump_json(value), "\"a\xEF\xBF\xBD" "b\"");
}

}  // namespace
