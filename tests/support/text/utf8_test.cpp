/*
 * Tests three UTF-8 routines against byte tables. is_valid_utf8 answers whether the bytes are well
 * formed. require_utf8 returns valid input unchanged or a fixed error text. decode_lossy replaces
 * each ill-formed part with the replacement character. The name field becomes the gtest case name,
 * so a failure names the boundary that broke.
 */
#include "support/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace support::text {
namespace {

using namespace std::string_view_literals;

// The names mark the edges tested: smallest and largest encodings, both sides of the surrogate
// gap, overlong forms, stray and truncated bytes.
struct ValidityCase {
  std::string_view name;
  std::string_view bytes;
  bool valid;
};

class Utf8ValidityTest : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(Utf8ValidityTest, IsValidUtf8) { EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid); }

// Valid rows lie just inside a boundary and invalid rows just outside it, so an off-by-one in a
// range check fails a row. The sv literals keep embedded NUL bytes, which count as valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ValidityTest,
    ::testing::Values(
        ValidityCase{"empty", ""sv, true}, ValidityCase{"ascii_with_nul", "a\0b"sv, true},
        ValidityCase{"two_byte_smallest", "\xC2\x80"sv, true},
        ValidityCase{"three_byte_smallest", "\xE0\xA0\x80"sv, true},
        ValidityCase{"last_before_surrogates", "\xED\x9F\xBF"sv, true},
        ValidityCase{"first_after_surrogates", "\xEE\x80\x80"sv, true},
        ValidityCase{"four_byte_smallest", "\xF0\x90\x80\x80"sv, true},
        ValidityCase{"largest_code_point", "\xF4\x8F\xBF\xBF"sv, true},
        ValidityCase{"mixed_text", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"sv, true},
        ValidityCase{"overlong_nul", "\xC0\x80"sv, false}, ValidityCase{"overlong_two_byte", "\xC1\xBF"sv, false},
        ValidityCase{"overlong_three_byte", "\xE0\x9F\xBF"sv, false},
        ValidityCase{"overlong_four_byte", "\xF0\x8F\xBF\xBF"sv, false},
        ValidityCase{"high_surrogate", "\xED\xA0\x80"sv, false}, ValidityCase{"low_surrogate", "\xED\xBF\xBF"sv, false},
        ValidityCase{"past_largest_code_point", "\xF4\x90\x80\x80"sv, false},
        ValidityCase{"lead_f5", "\xF5\x80\x80\x80"sv, false}, ValidityCase{"byte_ff", "\xFF"sv, false},
        ValidityCase{"lone_continuation", "a\x80"sv, false}, ValidityCase{"truncated_at_end", "ab\xE2\x82"sv, false},
        ValidityCase{"truncated_before_ascii", "\xE2\x82z"sv, false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(RequireUtf8, ReturnsValidBytesUnchanged) {
  // The explicit length of 8 keeps the embedded NUL and the byte after it in the input, and the
  // result must keep them too.
  const std::string text("Gr\xC3\xBC\xC3\x9F\0e", 8);
  const auto result = require_utf8(text);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, text);
}

TEST(RequireUtf8, RejectsInvalidBytesWithFixedText) {
  // The error text is fixed and does not say where the bad bytes were.
  const auto result = require_utf8("ok\xC0\xAF");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "stream did not contain valid UTF-8");
}

struct LossyCase {
  std::string_view name;
  std::string_view bytes;
  std::string_view decoded;
};

class DecodeLossyTest : public ::testing::TestWithParam<LossyCase> {};

// One replacement per maximal subpart: the longest run that could still begin a valid character
// becomes one replacement, and a byte that can begin nothing becomes its own.
TEST_P(DecodeLossyTest, ReplacesEachMaximalSubpart) { EXPECT_EQ(decode_lossy(GetParam().bytes), GetParam().decoded); }

// Adjacent literals paste this into the expected strings.
#define FFFD "\xEF\xBF\xBD"

// "\xF0\x9F\x98" "A" is split in two because a hex escape would swallow the following A as another
// hex digit. Rows ending in FFFD add "" so the sv suffix has a literal to attach to.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeLossyTest,
    ::testing::Values(LossyCase{"valid_kept", "a\xC3\xA9\xF0\x9F\x98\x80"sv, "a\xC3\xA9\xF0\x9F\x98\x80"sv},
                      LossyCase{"nul_kept", "a\0b"sv, "a\0b"sv},
                      LossyCase{"truncated_four_byte_then_ascii",
                                "\xF0\x9F\x98"
                                "A"sv,
                                FFFD "A"sv},
                      LossyCase{"truncated_at_end", "x\xE2\x82"sv, "x" FFFD ""sv},
                      LossyCase{"overlong_is_two_subparts", "\xC0\xAF"sv, FFFD FFFD ""sv},
                      LossyCase{"surrogate_is_three_subparts", "\xED\xA0\x80"sv, FFFD FFFD FFFD ""sv},
                      LossyCase{"past_largest_code_point", "\xF4\x90\x80\x80"sv, FFFD FFFD FFFD FFFD ""sv},
                      // The examples Unicode gives for the recommended practice.
                      LossyCase{"non_shortest_forms", "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41"sv,
                                FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD "A"sv},
                      LossyCase{"ill_formed_sequences_for_surrogates", "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41"sv,
                                FFFD FFFD FFFD FFFD FFFD FFFD FFFD FFFD "A"sv},
                      LossyCase{"other_ill_formed_sequences", "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42"sv,
                                FFFD FFFD FFFD FFFD FFFD "A" FFFD FFFD "B"sv},
                      LossyCase{"truncated_sequences", "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41"sv,
                                FFFD FFFD FFFD FFFD "A"sv}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

#undef FFFD

}  // namespace
}  // namespace support::text
