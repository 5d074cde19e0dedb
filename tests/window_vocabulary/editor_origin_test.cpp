#include "window_vocabulary/editor_origin.hpp"

#include <gtest/gtest.h>

#include "window_vocabulary/editor_origin_cases.hpp"

namespace {

TEST(EditorOrigin, OnlyTheEditorSchemesOwnAddressesWithoutPortOrUserQualify) {
  for (const auto& c : editor_origin_test::origin_cases()) {
    auto url = support::url::Url::parse(c.url);
    ASSERT_TRUE(url) << c.url << ": " << url.error();
    EXPECT_EQ(window_vocabulary::is_editor_origin_url(*url), c.editor_origin) << c.url << " parsed as " << url->href();
  }
}

}  // namespace
