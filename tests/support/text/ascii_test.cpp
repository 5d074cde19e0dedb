/*
 * Checks the ASCII-only case helpers, with bytes outside A to Z and a to z expected back
 * unchanged. equals_ignoring_ascii_case is run over a table in both argument orders, and
 * to_ascii_lower is tried on strings and on single chars.
 */
#include "support/text/ascii.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace support::text {
namespace {

struct CaseFoldCase {
  std::string_view a;
  std::string_view b;
  bool equal;
};

class EqualsIgnoringAsciiCaseTest : public ::testing::TestWithParam<CaseFoldCase> {};

TEST_P(EqualsIgnoringAsciiCaseTest, ComparesBothWays) {
  // Both orders are checked because the comparison must be symmetric; for example "ufo" against
  // "ufo2" must fail either way round.
  EXPECT_EQ(equals_ignoring_ascii_case(GetParam().a, GetParam().b), GetParam().equal);
  EXPECT_EQ(equals_ignoring_ascii_case(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqualsIgnoringAsciiCaseTest,
                         ::testing::Values(CaseFoldCase{"", "", true}, CaseFoldCase{"Book.UFO", "book.ufo", true},
                                           CaseFoldCase{"AZaz", "azAZ", true}, CaseFoldCase{"ufo", "ufo2", false},
                                           CaseFoldCase{"ufo", "", false},
                                           // Bytes one bit apart from letters are not letters.
                                           CaseFoldCase{"@", "`", false}, CaseFoldCase{"[", "{", false},
                                           CaseFoldCase{"^", "~", false},
                                           // Non-ASCII letters must match byte for byte.
                                           CaseFoldCase{"\xC3\x89", "\xC3\xA9", false},
                                           CaseFoldCase{"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", true}));

TEST(ToAsciiLower, LowersAsciiLettersOnly) {
  EXPECT_EQ(to_ascii_lower("AbZ@[`{09 \xC3\x89"), "abz@[`{09 \xC3\x89");
  EXPECT_EQ(to_ascii_lower('Q'), 'q');
  // A byte above 0x7F, held in a char that may be signed, is returned as is and not folded.
  EXPECT_EQ(to_ascii_lower('\xC9'), '\xC9');
}

}  // namespace
}  // namespace support::text
