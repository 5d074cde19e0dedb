/*
 * Tests trim_whitespace, which cuts characters with the Unicode White_Space property from both
 * ends of UTF-8 text and keeps inner ones. It also tests is_unicode_whitespace, probed at code
 * points just inside and just outside each whitespace range.
 */
#include "support/text/whitespace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace support::text {
namespace {

using namespace std::string_view_literals;

struct TrimCase {
  std::string_view name;
  std::string_view input;
  std::string_view trimmed;
};

class TrimWhitespaceTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimWhitespaceTest, Trims) { EXPECT_EQ(trim_whitespace(GetParam().input), GetParam().trimmed); }

// Trimmed characters are paired with look-alikes that must stay: zero-width space, byte order
// mark, information separators and NUL are kept. Only whole characters at the ends are cut, never
// a trailing byte of a longer character.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimWhitespaceTest,
    ::testing::Values(TrimCase{"empty", ""sv, ""sv}, TrimCase{"only_white_space", " \t\r\n\v\f"sv, ""sv},
                      TrimCase{"ascii_both_sides", "  a b \n"sv, "a b"sv},
                      TrimCase{"inner_white_space_kept",
                               "a\xE3\x80\x80"
                               "b"sv,
                               "a\xE3\x80\x80"
                               "b"sv},
                      TrimCase{"next_line_and_no_break_space", "\xC2\x85\xC2\xA0x\xC2\xA0\xC2\x85"sv, "x"sv},
                      TrimCase{"ogham_space_mark", "\xE1\x9A\x80x"sv, "x"sv},
                      TrimCase{"en_quad_and_hair_space", "\xE2\x80\x80x\xE2\x80\x8A"sv, "x"sv},
                      TrimCase{"line_and_paragraph_separators", "\xE2\x80\xA8x\xE2\x80\xA9"sv, "x"sv},
                      TrimCase{"narrow_and_math_spaces", "\xE2\x80\xAFx\xE2\x81\x9F"sv, "x"sv},
                      TrimCase{"ideographic_space", "\xE3\x80\x80x\xE3\x80\x80"sv, "x"sv},
                      TrimCase{"zero_width_space_kept", "\xE2\x80\x8Bx\xE2\x80\x8B"sv, "\xE2\x80\x8Bx\xE2\x80\x8B"sv},
                      TrimCase{"byte_order_mark_kept", "\xEF\xBB\xBFx\xEF\xBB\xBF"sv, "\xEF\xBB\xBFx\xEF\xBB\xBF"sv},
                      TrimCase{"information_separators_kept", "\x1Cx\x1F"sv, "\x1Cx\x1F"sv},
                      TrimCase{"nul_kept", "\0x\0"sv, "\0x\0"sv},
                      // A non-space character whose last byte looks like a space byte's
                      // tail must not be cut: U+2060 is E2 81 A0, U+00A0 is C2 A0.
                      TrimCase{"multibyte_neighbours_kept", " \xE2\x81\xA0 "sv, "\xE2\x81\xA0"sv},
                      TrimCase{"four_byte_characters_kept", "\t\xF0\x9F\x98\x80\t"sv, "\xF0\x9F\x98\x80"sv}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// Each false value sits just outside a range edge and each true value just inside one. For
// example, U+0008 and U+000E bracket the true run U+0009 to U+000D, so widening that run by one
// code point fails here.
TEST(UnicodeWhitespace, MatchesTheWhiteSpacePropertyAroundRangeEdges) {
  for (char32_t c :
       {U'\u0008', U'\u000E', U'\u001F', U'\u0021', U'\u0084', U'\u0086', U'\u009F', U'\u00A1', U'\u167F', U'\u1FFF',
        U'\u200B', U'\u2027', U'\u202A', U'\u202E', U'\u2030', U'\u205E', U'\u2060', U'\u2FFF', U'\u3001', U'\uFEFF'}) {
    // The cast makes gtest print the code point as a number.
    EXPECT_FALSE(is_unicode_whitespace(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'\u0009', U'\u000D', U'\u0020', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A', U'\u2028',
                     U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_unicode_whitespace(c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace support::text
