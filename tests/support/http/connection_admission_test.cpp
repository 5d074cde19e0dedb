// Which exchanges may hold a connection: up to the caps at once, a host's
// exchanges in the order they came, and at the total the first to come
// among the hosts below their cap, past those of a host at its own cap. A
// waiting exchange given up leaves the queue; one admitted meanwhile keeps
// its place until it leaves.

#include "support/http/connection_admission.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace support::http {
namespace {

// An admission and the exchanges that entered it, numbered in order on
// thread 0; the waiting ones' tickets kept for withdraw.
class Queue {
 public:
  Queue(std::optional<std::size_t> per_host, std::optional<std::size_t> total) : admission_(per_host, total) {}

  // True when admitted at once.
  bool enter(const std::string& host) {
    ConnectionAdmission::Ticket given;
    const auto id = admission_.enter(host, [&](ConnectionAdmission::Ticket ticket) -> Result<ExchangeId> {
      given = ticket;
      return ExchangeId{.thread = 0, .order = ++sent_};
    });
    tickets_.push_back(given);
    return id && given.admitted;
  }

  // The order of the exchange admitted in the place freed, 0 for none.
  std::uint64_t leave(const std::string& host) {
    const auto next = admission_.leave(host);
    return next ? next->order : 0;
  }

  bool withdraw(const std::string& host, std::uint64_t order) {
    return admission_.withdraw(host, tickets_.at(order - 1).number);
  }

  ConnectionAdmission& admission() { return admission_; }

 private:
  ConnectionAdmission admission_;
  std::uint64_t sent_ = 0;
  std::vector<ConnectionAdmission::Ticket> tickets_;
};

TEST(ConnectionAdmission, AHostsExchangesPastItsCapWaitAndGoInTheOrderTheyCame) {
  Queue queue(2, std::nullopt);
  EXPECT_TRUE(queue.enter("a:80"));   // 1
  EXPECT_TRUE(queue.enter("a:80"));   // 2
  EXPECT_FALSE(queue.enter("a:80"));  // 3
  EXPECT_FALSE(queue.enter("a:80"));  // 4
  EXPECT_TRUE(queue.enter("b:80")) << "another host waited for the first's cap";
  EXPECT_FALSE(queue.enter("a:80"));  // 6
  EXPECT_EQ(queue.leave("a:80"), 3U);
  EXPECT_EQ(queue.leave("a:80"), 4U);
  EXPECT_EQ(queue.leave("b:80"), 0U) << "a place to one host went to another";
  EXPECT_EQ(queue.leave("a:80"), 6U);
  EXPECT_EQ(queue.leave("a:80"), 0U);
}

TEST(ConnectionAdmission, AtTheTotalTheFirstToComeAmongHostsBelowTheirCapGoesFirst) {
  Queue queue(2, 3);
  EXPECT_TRUE(queue.enter("a:80"));   // 1
  EXPECT_TRUE(queue.enter("a:80"));   // 2
  EXPECT_TRUE(queue.enter("b:80"));   // 3: the total is taken
  EXPECT_FALSE(queue.enter("a:80"));  // 4: a at its cap
  EXPECT_FALSE(queue.enter("c:80"));  // 5
  EXPECT_FALSE(queue.enter("b:80"));  // 6
  EXPECT_FALSE(queue.enter("c:80"));  // 7
  // b's place: a is still at its cap, so c's exchange, which came first of
  // those that wait for the total only, takes it.
  EXPECT_EQ(queue.leave("b:80"), 5U);
  // a's place: a's own waiting exchange came before b's and c's.
  EXPECT_EQ(queue.leave("a:80"), 4U);
  EXPECT_EQ(queue.leave("c:80"), 6U);
  EXPECT_EQ(queue.leave("a:80"), 7U);
  // Below the total with nothing waiting, a new exchange goes at once.
  EXPECT_EQ(queue.leave("a:80"), 0U);
  EXPECT_TRUE(queue.enter("d:80"));
}

TEST(ConnectionAdmission, AWaitingExchangeGivenUpLeavesTheQueueAndOneAdmittedKeepsItsPlace) {
  Queue queue(1, 2);
  EXPECT_TRUE(queue.enter("a:80"));   // 1
  EXPECT_FALSE(queue.enter("a:80"));  // 2
  EXPECT_FALSE(queue.enter("a:80"));  // 3
  EXPECT_TRUE(queue.enter("b:80"));   // 4: the total is taken
  EXPECT_FALSE(queue.enter("c:80"));  // 5
  EXPECT_TRUE(queue.withdraw("a:80", 2)) << "the first waiting exchange stayed";
  EXPECT_TRUE(queue.withdraw("c:80", 5));
  EXPECT_FALSE(queue.withdraw("c:80", 5)) << "withdrawn twice";
  EXPECT_EQ(queue.leave("a:80"), 3U) << "the withdrawn exchanges kept their turn";
  // Admitted already: it holds its place, given back by its own leave.
  EXPECT_FALSE(queue.withdraw("a:80", 3));
  EXPECT_FALSE(queue.enter("c:80"));  // 6
  EXPECT_EQ(queue.leave("a:80"), 6U);
  EXPECT_EQ(queue.leave("b:80"), 0U);
}

TEST(ConnectionAdmission, WithoutCapsEveryExchangeGoesAtOnce) {
  Queue queue(std::nullopt, std::nullopt);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(queue.enter("a:80"));
}

TEST(ConnectionAdmission, AnExchangeItsThreadRefusedNeitherWaitsNorHoldsAPlace) {
  ConnectionAdmission admission(1, std::nullopt);
  for (int refused = 0; refused < 2; ++refused) {
    const auto id = admission.enter(
        "a:80", [](ConnectionAdmission::Ticket) -> Result<ExchangeId> { return fail(std::string("shut down")); });
    EXPECT_FALSE(id);
  }
  bool admitted = false;
  ASSERT_TRUE(admission.enter("a:80", [&](ConnectionAdmission::Ticket ticket) -> Result<ExchangeId> {
    admitted = ticket.admitted;
    return ExchangeId{.thread = 0, .order = 1};
  }));
  EXPECT_TRUE(admitted) << "a refused exchange held the host's place";
}

}  // namespace
}  // namespace support::http
