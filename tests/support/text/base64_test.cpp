#include "support/text/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using support::text::decode_base64;
using support::text::encode_base64;

TEST(Base64, RoundTripsEveryPaddingLength) {
  const std::string bytes("\0\xff\x10 binary\n", 11);
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string part = bytes.substr(0, length);
    const std::string text = encode_base64(part);
    EXPECT_EQ(text.size() % 4, 0u) << length;
    EXPECT_EQ(decode_base64(text), part) << text;
  }
  EXPECT_EQ(encode_base64("vanto"), "dmFudG8=");
}

TEST(Base64, RefusesAnythingButTheWholeStandardForm) {
  const std::vector<std::string> refused = {
      "dmFudG8",    // padding missing
      "dmFudG8=x",  // text after the end
      " dmFudG8=",  // blanks are not skipped
      "dmFu dG8=",
      "dmFudG8-",   // the URL-safe alphabet
      "dmFudG8==",  // one pad too many
      "AA\xA9/",    // bytes past ASCII, which libsodium 1.0.18 reads as digits
      "dmFudG\x80=", "\xFF\xFF\xFF\xFF",
  };
  for (const std::string& text : refused) {
    auto decoded = decode_base64(text);
    ASSERT_FALSE(decoded.has_value()) << text;
    EXPECT_EQ(decoded.error(), "it is not valid base64") << text;
  }
}

}  // namespace
