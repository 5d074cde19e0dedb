// The stand-in cloud service as tests use it: a test that never sends it a
// request still ends, however soon its service goes away.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "common/cloud_service/cloud_service.hpp"

namespace cloud_test {
namespace {

TEST(CloudServiceStandIn, AServiceDestroyedAsSoonAsItIsMadeEnds) {
  // The window in which a stop could be missed is the start of the server's
  // thread, so it is crossed many times; a missed stop leaves the loop
  // waiting for ever.
  std::promise<void> all_ended;
  auto ended = all_ended.get_future();
  std::thread cycles([&all_ended] {
    for (int cycle = 0; cycle < 300; ++cycle) test_support::cloud_service::CloudService service;
    all_ended.set_value();
  });
  if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    cycles.detach();  // still waiting in a server's accept(): nothing can end it
    FAIL() << "a service's end waited for a server that was never stopped";
  }
  cycles.join();
}

}  // namespace
}  // namespace cloud_test
