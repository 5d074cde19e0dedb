#include "framework/ui_executor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// UI-thread code that waits for the UI thread's own queue (lock_serving_ui)
// drains from inside a job; what it may be waiting for can have been queued
// right behind that job.
TEST(UiExecutor, ADrainFromInsideAJobRunsTheJobsQueuedBehindIt) {
  framework::UiExecutor executor([] {});
  executor.bind_to_current_thread();
  std::vector<std::string> ran;
  executor.post([&] {
    ran.push_back("waiting job begins");
    executor.drain();
    ran.push_back("waiting job ends");
  });
  executor.post([&] { ran.push_back("the job it waits for"); });
  executor.post([&] { ran.push_back("a later job"); });

  executor.drain();
  EXPECT_THAT(ran,
              testing::ElementsAre("waiting job begins", "the job it waits for", "a later job", "waiting job ends"));
  executor.drain();
  EXPECT_EQ(ran.size(), 4u);
}

TEST(UiExecutor, ADrainRunsWhatWasQueuedWhenItBeganAndLeavesWhatThoseJobsQueue) {
  framework::UiExecutor executor([] {});
  executor.bind_to_current_thread();
  int runs = 0;
  executor.post([&] {
    ++runs;
    executor.post([&] { ++runs; });
  });
  executor.drain();
  EXPECT_EQ(runs, 1);
  executor.drain();
  EXPECT_EQ(runs, 2);
}

}  // namespace
