/*
 * Checks where local_runtime_path finds the runtime. When the environment variable is set, its
 * value comes back byte for byte, even when it is empty, relative or not UTF-8. When it is unset,
 * the path is local-runtime/vanto-local/vanto-local under the application's resource folder. Each
 * case starts a fresh headless application with the variable set for that case's scope.
 */
#include "project_sessions/runtime/local_runtime_path.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"
#include "common/scoped_environment.hpp"

namespace {

TEST(LocalRuntimePath, TheVariableWinsUnchangedEvenEmptyElseTheResourceFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    std::optional<std::string> expected;  // none: the path under the resource folder
  };
  const Case cases[] = {
      {"a path", "/opt/runtime/vanto-local", "/opt/runtime/vanto-local"},
      {"a relative path, not made absolute", "runtime/../vanto-local", "runtime/../vanto-local"},
      {"bytes that are not UTF-8", std::string("/opt/\xff/run"), std::string("/opt/\xff/run")},
      {"empty", "", ""},
      {"unset", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Before the application starts, while this thread is the only one.
    const test_support::ScopedEnvironment variable({{project_sessions::local_runtime_variable, c.variable}});
    test_support::HeadlessApp harness;
    ASSERT_TRUE(harness.start(framework::Builder(), test_support::minimal_context()));
    auto path = project_sessions::local_runtime_path(harness.app());
    ASSERT_TRUE(path) << path.error();
    if (c.expected) {
      // native() compares the exact bytes, so a path that had been normalised, made absolute or
      // re-encoded would fail here.
      EXPECT_EQ(path->native(), *c.expected);
    } else {
      auto resources = harness.app().resource_dir();
      ASSERT_TRUE(resources) << resources.error();
      EXPECT_EQ(*path, *resources / "local-runtime" / "vanto-local" / "vanto-local");
    }
  }
}

}  // namespace
