/*
 * Tests for the JSON support code. Each case feeds text to support::parse_json or
 * support::parse_json_located and checks either the error text or the compact text that
 * support::dump_json writes back. The error tests check two forms: plain errors start with "parse
 * error" and carry "line L, column C", while located errors end with " at line L column C".
 * support::max_json_depth bounds nesting, and the test builds text one level under, at and past
 * it.
 */
#include "support/json.hpp"

#include <gtest/gtest.h>

namespace {

// Opening brackets, then as many closing ones, so the nesting equals depth: depth 3 gives
// "[[[]]]".
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Json, ParseErrorsNameLineAndColumnWithoutLibraryIds) {
  struct Case {
    const char* text;
    const char* expected_fragment;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n  oops}", "line 2, column 3"},
      {"{\"a\": \"b\"} trailing", "expected end of input"},
      {"", "line 1, column 1"},
      // The library itself gives this one without its place.
      {"[1,\n  1e400]", "line 2, column 7: number overflow parsing '1e400'"},
      {"-1e999", "line 1, column 6: number overflow parsing '-1e999'"},
      // The library would put the line feed in column 0 of the next line.
      {"[\"a\nb\"]", "line 1, column 4: syntax error while parsing value - invalid string: control character"},
  };
  for (const auto& c : cases) {
    auto parsed = support::parse_json(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_NE(parsed.error().find(c.expected_fragment), std::string::npos) << parsed.error();
    // rfind with a start position of 0 can match only at index 0, so this checks that the error
    // starts with "parse error".
    EXPECT_NE(parsed.error().rfind("parse error", 0), std::string::npos) << parsed.error();
  }
}

TEST(Json, ANulByteIsRefusedWhereverItStands) {
  // The library would stop reading at the NUL and accept the document before it.
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL in the std::string's length. A plain literal would end at
  // the NUL.
  for (const std::string& text : {"{\"a\":1}\0garbage"s, "[\"a\0b\"]"s, "\0"s}) {
    auto parsed = support::parse_json(text);
    // gtest builds the failure message only when the assertion fails, and then parsed holds a
    // value, so *parsed is valid there.
    ASSERT_FALSE(parsed.has_value()) << support::dump_json(*parsed);
    EXPECT_NE(parsed.error().find("a NUL byte is not allowed in JSON text"), std::string::npos) << parsed.error();
  }
}

// Unlike the fragment checks above, the whole error text is compared, with the position as its
// final part.
TEST(Json, LocatedErrorsPutThePositionLast) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n  oops}",
       "syntax error while parsing object key - invalid literal; last read: '1,<U+000A>  o'; expected string literal "
       "at line 2 column 3"},
      {"[1] x",
       "syntax error while parsing value - invalid literal; last read: '1] x'; expected end of input "
       "at line 1 column 5"},
      {"[[[",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal "
       "at line 1 column 4"},
  };
  for (const auto& c : cases) {
    auto parsed = support::parse_json_located(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.expected);
  }
  // The expected text names 512 levels, so the 513th '[' at column 513 is the first bracket too
  // deep.
  auto deep = support::parse_json_located(nested_arrays(support::max_json_depth + 1));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error(), "nested deeper than 512 levels at line 1 column 513");
  EXPECT_EQ(support::located_json_error("invalid type: integer `1`, expected a string", 3, 9),
            "invalid type: integer `1`, expected a string at line 3 column 9");
}

TEST(Json, KeepsMemberOrderAndSurroundingWhiteSpaceIsFine) {
  auto parsed = support::parse_json("  {\"z\": 1, \"a\": [true, null]}\n");
  ASSERT_TRUE(parsed.has_value()) << parsed.error();
  // The compact output keeps "z" before "a", which shows members are not sorted.
  EXPECT_EQ(support::dump_json(*parsed), R"({"z":1,"a":[true,null]})");
}

TEST(Json, DumpReplacesInvalidUtf8InsteadOfFailing) {
  // The literal is split because "\xffb" would be read as the single hex escape \xffb.
  support::Json value = std::string(
      "a\xff"
      "b");
  // The lone 0xff byte comes out as EF BF BD, the UTF-8 bytes of U+FFFD.
  EXPECT_EQ(support::dump_json(value),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

TEST(Json, NestingIsLimitedBeforeAnythingIsBuilt) {
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const std::size_t limit = support::max_json_depth;
  const Case cases[] = {
      {"arrays at the limit", nested_arrays(limit), true},
      {"arrays one past the limit", nested_arrays(limit + 1), false},
      {"objects one past the limit",
       [&] {
         std::string text;
         // Runs limit + 1 times, giving limit + 1 open objects, which limit + 1 braces close.
         for (std::size_t i = 0; i <= limit; ++i) text += "{\"a\":";
         return text + "1" + std::string(limit + 1, '}');
       }(),
       false},
      // Enough to overflow the stack when built: refused, not a crash.
      {"a hostile message", nested_arrays(200000), false},
      {"brackets inside strings do not count", "[\"" + std::string(2000, '[') + "\\\"[[\"]", true},
      {"an escaped backslash ends before the quote", "[\"\\\\\", " + nested_arrays(limit - 1) + "]", true},
  };
  for (const auto& c : cases) {
    auto parsed = support::parse_json(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses) << c.name << ": " << (parsed ? "" : parsed.error());
    // The message is checked only for cases meant to be refused that were refused.
    if (!c.parses && !parsed) {
      EXPECT_NE(parsed.error().find("nested deeper than 512 levels"), std::string::npos) << parsed.error();
    }
  }
}

}  // namespace
