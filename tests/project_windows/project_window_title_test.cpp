#include "project_windows/project_window_title.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "common/headless/minimal_context.hpp"
#include "framework/builder.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

// The title reads only the configuration: an application that is built but
// never run is enough.
framework::App app_named(std::optional<std::string> product_name) {
  framework::Context context = test_support::minimal_context({"launcher"});
  context.config.product_name = std::move(product_name);
  framework::Builder builder;
  auto app = builder.build(std::move(context), std::make_unique<platform::headless::HeadlessPlatform>());
  EXPECT_TRUE(app) << app.error();
  return *app;
}

TEST(ProjectWindowTitle, TheLastNamedComponentThenAnEmDashAndTheProductName) {
  const framework::App app = app_named("vanto.app");
  struct Case {
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"/home/u/Fonts/Sans.ufo", "Sans.ufo \u2014 vanto.app"},
      {"/x/Family/Family.designspace", "Family.designspace \u2014 vanto.app"},
      {"Sans.ufo", "Sans.ufo \u2014 vanto.app"},
      {"/home/u/Font \u00e9.ufo", "Font \u00e9.ufo \u2014 vanto.app"},
      {"/home/u/.hidden", ".hidden \u2014 vanto.app"},
      {"/home/u/a..b", "a..b \u2014 vanto.app"},
      // Trailing separators and "." are not names.
      {"/home/u/Fonts/Sans.ufo/", "Sans.ufo \u2014 vanto.app"},
      {"/home/u/Fonts/Sans.ufo//", "Sans.ufo \u2014 vanto.app"},
      {"/home/u/Fonts/Sans.ufo/.", "Sans.ufo \u2014 vanto.app"},
      {"/home//u//Sans.ufo", "Sans.ufo \u2014 vanto.app"},
      // No name at all: the title begins with the space.
      {"/", " \u2014 vanto.app"},
      {"//", " \u2014 vanto.app"},
      {"", " \u2014 vanto.app"},
      {".", " \u2014 vanto.app"},
      {"/home/u/..", " \u2014 vanto.app"},
      {"/home/u/../", " \u2014 vanto.app"},
      {"..", " \u2014 vanto.app"},
      // Bytes that are not UTF-8 are shown as U+FFFD.
      {"/home/u/Sans\xff.ufo", "Sans\xef\xbf\xbd.ufo \u2014 vanto.app"},
      {"/home/\xff/Sans.ufo", "Sans.ufo \u2014 vanto.app"},
      // A backslash is part of a Linux file name: this is one relative name.
      {"C:\\Fonts\\Sans.ufo", "C:\\Fonts\\Sans.ufo \u2014 vanto.app"},
      {"/home/u/D:\\Family\\Family.designspace", "D:\\Family\\Family.designspace \u2014 vanto.app"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(project_windows::project_window_title(app, c.path), c.title) << c.path;
  }
}

TEST(ProjectWindowTitle, TheProductNameIsTheConfiguredOneElseVantoApp) {
  struct Case {
    std::optional<std::string> configured;
    const char* title;
  };
  const Case cases[] = {
      {std::nullopt, "Sans.ufo \u2014 vanto.app"},
      {"vanto", "Sans.ufo \u2014 vanto"},
      {"Other Product", "Sans.ufo \u2014 Other Product"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(project_windows::project_window_title(app_named(c.configured), "/f/Sans.ufo"), c.title)
        << c.configured.value_or("(none)");
  }
}

}  // namespace
