/*
 * Checks that TRY_ASSIGN and TRY pass on the first failing Result's error text unchanged, and let
 * success values through.
 */
#include "support/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using support::Result;

Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return support::fail(std::string("not a digit: ") + c);
  return c - '0';
}

Result<int> sum_of_two(const std::string& text) {
  // For "x4" the first digit fails, so the second one is never parsed.
  TRY_ASSIGN(int first, parse_digit(text.at(0)));
  TRY_ASSIGN(int second, parse_digit(text.at(1)));
  return first + second;
}

support::Status check_digit(char c) {
  TRY(parse_digit(c));
  return support::ok();
}

TEST(Result, TryPassesTheFirstErrorUpUnchanged) {
  EXPECT_EQ(sum_of_two("34"), 7);
  EXPECT_EQ(sum_of_two("x4").error(), "not a digit: x");
  EXPECT_EQ(sum_of_two("3y").error(), "not a digit: y");
  EXPECT_TRUE(check_digit('5').has_value());
  EXPECT_EQ(check_digit('z').error(), "not a digit: z");
}

}  // namespace
