/*
 * Checks form_urlencoded, which joins name=value pairs with & and encodes each side. A space
 * becomes +, letters, digits and *-._ pass through, and every other byte, ~ and multibyte UTF-8
 * included, becomes % plus two uppercase hex digits.
 */
#include "support/url/form_urlencoded.hpp"

#include <gtest/gtest.h>

namespace support::url {
namespace {

struct FormCase {
  std::string text;
  std::string encoded;
};

class FormEncodingOfText : public testing::TestWithParam<FormCase> {};

// The same encoding applies to names and values.
TEST_P(FormEncodingOfText, EncodesNameAndValue) {
  const FormCase& form = GetParam();
  // Each text is tried as a name and as a value, with a fixed one-letter other side.
  EXPECT_EQ(form_urlencoded({{form.text, "v"}}), form.encoded + "=v");
  EXPECT_EQ(form_urlencoded({{"n", form.text}}), "n=" + form.encoded);
}

INSTANTIATE_TEST_SUITE_P(Characters, FormEncodingOfText,
                         testing::Values(FormCase{"a b", "a+b"}, FormCase{"AZaz09*-._", "AZaz09*-._"},
                                         FormCase{"~", "%7E"}, FormCase{"%", "%25"}, FormCase{"/", "%2F"},
                                         FormCase{"\xC3\xA9", "%C3%A9"}, FormCase{"&", "%26"}, FormCase{"=", "%3D"},
                                         FormCase{"+", "%2B"}, FormCase{"!'()", "%21%27%28%29"},
                                         FormCase{std::string("\0\n", 2), "%00%0A"}, FormCase{"", ""}));

TEST(FormUrlencoded, JoinsPairsWithAmpersands) {
  // The empty pair still gives & and =, so empty names and values are not dropped.
  EXPECT_EQ(form_urlencoded({{"q", "font editor"}, {"page", "2"}, {"", ""}}), "q=font+editor&page=2&=");
}

TEST(FormUrlencoded, NoPairsGiveEmptyText) { EXPECT_EQ(form_urlencoded({}), ""); }

}  // namespace
}  // namespace support::url
