#pragma once

// Runs a check in a child process that first confines itself (private_mounts:
// a read-only folder, a user namespace where root is no longer root), so the
// test process itself stays as it was. The child is forked from the test
// process, which must have no other threads at that moment.
//
//   auto run = test_support::run_confined(test_support::give_up_privileges_over_files, [&] {
//     ...
//     return support::ok();  // or support::fail("what was wrong")
//   });
//   if (run.refused) GTEST_SKIP() << run.text;
//   EXPECT_TRUE(run.passed) << run.text;

#include <functional>
#include <string>

#include "support/result.hpp"

namespace test_support {

struct ConfinedRun {
  bool refused = false;  // `confine` failed: the kernel would not confine the child
  bool passed = false;   // `check` succeeded
  std::string text;      // why it was refused, or what the check found wrong
};

ConfinedRun run_confined(const std::function<support::Status()>& confine,
                         const std::function<support::Status()>& check);

}  // namespace test_support
