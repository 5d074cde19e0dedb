#include "platform/gtk/file_filters.hpp"

#include <gmock/gmock.h>

namespace platform::gtk {
namespace {

TEST(FileFiltersTest, ExtensionsMatchWithoutRegardToCase) {
  EXPECT_EQ(extension_pattern("ufo"), "*.[uU][fF][oO]");
  EXPECT_EQ(extension_pattern("TTF"), "*.[tT][tT][fF]");
  EXPECT_EQ(extension_pattern("woff2"), "*.[wW][oO][fF][fF]2");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
}

TEST(FileFiltersTest, StarOrNothingMatchesEveryFile) {
  EXPECT_EQ(extension_pattern("*"), "*");
  EXPECT_EQ(extension_pattern(""), "*");
}

}  // namespace
}  // namespace platform::gtk
