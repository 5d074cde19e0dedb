#pragma once

// Waiting for a condition that another thread or process brings about. A
// loaded machine is slow, not wrong: the limit is generous, and the wait ends
// as soon as the condition holds.
//
//   ASSERT_TRUE(test_support::eventually([&] { return fs::exists(marker); }));

#include <chrono>
#include <functional>

namespace test_support {

inline constexpr std::chrono::seconds eventually_limit{30};

// Polls `condition` every 10 ms until it holds (true) or `limit` has passed
// (false, after one last look).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = eventually_limit);

}  // namespace test_support
