// Shared state: one value per type.

#include <gtest/gtest.h>

#include "common/headless/headless_app.hpp"
#include "common/headless/minimal_context.hpp"

namespace shared_state_test {

struct Counter {
  int value = 0;
};
struct Settings {
  std::string theme;
};

namespace {

TEST(SharedState, OneValuePerTypeFoundByItsType) {
  framework::Builder builder;
  auto counter = std::make_shared<Counter>(Counter{7});
  // Only one value is kept per type. A second Counter is refused with an error naming the type, on
  // the builder here and on the running app below.
  ASSERT_TRUE(builder.manage(counter));
  EXPECT_EQ(builder.manage(std::make_shared<Counter>()).error(),
            "state for type `shared_state_test::Counter` is already managed");

  test_support::HeadlessApp harness;
  ASSERT_TRUE(harness.start(std::move(builder), test_support::minimal_context()));
  const auto& app = harness.app();
  // state<T>() gives back the same shared pointer that was managed, and nullptr for a type that
  // was never managed.
  EXPECT_EQ(app.state<Counter>(), counter);
  EXPECT_EQ(app.state<Settings>(), nullptr);

  EXPECT_EQ(app.manage(std::make_shared<Counter>(Counter{1})).error(),
            "state for type `shared_state_test::Counter` is already managed");
  // The refused manage leaves the first Counter in place, still holding 7.
  EXPECT_EQ(app.state<Counter>()->value, 7);

  ASSERT_TRUE(app.manage(std::make_shared<Settings>(Settings{"dark"})));
  EXPECT_EQ(app.state<Settings>()->theme, "dark");
  EXPECT_EQ(app.manage(std::make_shared<Settings>()).error(),
            "state for type `shared_state_test::Settings` is already managed");
}

}  // namespace
}  // namespace shared_state_test
