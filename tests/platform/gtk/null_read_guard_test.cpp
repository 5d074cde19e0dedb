#include "platform/gtk/null_read_guard.hpp"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdint>

namespace platform::gtk {
namespace {

// Plain loads, so that no sanitizer reports them before the fault happens.
__attribute__((no_sanitize("address", "undefined"), noinline)) int load(std::uintptr_t address) {
  return *reinterpret_cast<volatile int*>(address);
}

TEST(NullReadGuardTest, ReturningWorkCompletes) {
  int ran = 0;
  auto work = [&] { ran = 7; };
  EXPECT_TRUE(call_guarding_null_reads(work));
  EXPECT_EQ(ran, 7);
}

TEST(NullReadGuardTest, ReadNearNullIsCaughtAndTheProgramGoesOn) {
  for (std::uintptr_t address : {std::uintptr_t{0}, std::uintptr_t{0x28}, std::uintptr_t{4095}}) {
    auto work = [address] { (void)load(address); };
    EXPECT_FALSE(call_guarding_null_reads(work)) << address;
  }
  // The guard is gone afterwards and may be used again.
  auto work = [] {};
  EXPECT_TRUE(call_guarding_null_reads(work));
}

TEST(NullReadGuardDeathTest, OtherFaultsStillEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto wild = [] { (void)load(0x10000); };
  EXPECT_DEATH(call_guarding_null_reads(wild), "");
}

TEST(NullReadGuardDeathTest, NullReadsOutsideTheGuardStillEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto work = [] {};
  EXPECT_TRUE(call_guarding_null_reads(work));
  EXPECT_DEATH((void)load(0), "");
}

}  // namespace
}  // namespace platform::gtk
