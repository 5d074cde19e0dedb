// A launcher page's hostile calls on the GTK platform (huge, deeply nested
// and ill-formed arguments, a keyless frame, window.open, Blob, FormData,
// huge and streamed bodies): each settles to its answer, the program keeps
// answering, and many rounds leave its memory bounded.

#include <gmock/gmock.h>

#include <iostream>

#include "e2e_fixture.hpp"
#include "hostile_page.hpp"
#include "hostile_sequence.hpp"

namespace e2e {
namespace {

using support::Json;

class HostileCallsTest : public RunningAppTest {
 protected:
  // One round's outcomes, in the order of hostile_calls(); null, with the
  // test failed, when the page did not report.
  Json round() {
    auto report = app_->run_in_page("launcher", hostile_round_js(settle_js));
    EXPECT_TRUE(report) << report.error();
    if (!report) return Json();
    EXPECT_FALSE(report->contains("error")) << *report;
    return report->value("value", Json());
  }

  // Whether `outcomes` are the expected ones; each difference fails the test.
  static bool expect_outcomes(const Json& outcomes, const std::string& when) {
    const auto& calls = hostile_calls();
    EXPECT_TRUE(outcomes.is_array() && outcomes.size() == calls.size()) << when << ": " << outcomes;
    if (!outcomes.is_array() || outcomes.size() != calls.size()) return false;
    bool same = true;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(outcomes[i], calls[i].outcome) << when << ": " << calls[i].name;
      same = same && outcomes[i] == calls[i].outcome;
    }
    return same;
  }
};

TEST_F(HostileCallsTest, EachCallSettlesToItsAnswerAndTheProgramGoesOn) {
  expect_outcomes(round(), "the only round");
  auto version = app_->run_in_page("launcher", "return await window.__VANTO__.app.getVersion();");
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ((*version)["value"], Json("0.1.38"));
}

TEST_F(HostileCallsTest, RepeatedRoundsKeepTheProgramsMemoryBounded) {
  constexpr int rounds = 20;
  ASSERT_TRUE(expect_outcomes(round(), "the warm-up round"));
  auto warm = resident_kib(app_->pid());
  ASSERT_TRUE(warm) << warm.error();
  for (int i = 1; i <= rounds; ++i) {
    ASSERT_TRUE(expect_outcomes(round(), "round " + std::to_string(i)));
  }
  auto after = resident_kib(app_->pid());
  ASSERT_TRUE(after) << after.error();
  const long growth = *after - *warm;
  std::cout << "resident after the warm-up round: " << *warm << " KiB; after " << rounds
            << " more rounds: " << *after << " KiB; growth " << growth << " KiB\n";
  // Generous: each round moves a few hundred MiB through the program, so
  // a leak of any one of its big pieces shows far beyond this.
  EXPECT_TRUE(growth < *warm / 2 || growth < 100 * 1024) << growth << " KiB";
}

}  // namespace
}  // namespace e2e
