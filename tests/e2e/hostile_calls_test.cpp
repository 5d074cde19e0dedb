// A launcher page's hostile calls on the GTK platform (huge, deeply nested
// and ill-formed arguments, a keyless frame, window.open, Blob, FormData,
// huge and streamed bodies): each settles to its answer, the program keeps
// answering, and many rounds leave its memory bounded.

#include <gmock/gmock.h>

#include <chrono>
#include <iostream>

#include "e2e_fixture.hpp"
#include "hostile_page.hpp"
#include "hostile_sequence.hpp"

namespace e2e {
namespace {

using support::Json;

class HostileCallsTest : public RunningAppTest {
 protected:
  // One round's outcomes, in the order of hostile_calls(), each call run on
  // its own; a call the page did not report settles to {"unreported": why}.
  Json round(long huge, long many) {
    const std::string sizes =
        "const huge = " + std::to_string(huge) + ";\nconst many = " + std::to_string(many) + ";\n";
    Json outcomes = Json::array();
    for (const auto& call : hostile_calls()) {
      auto report = app_->run_in_page(
          "launcher", std::string(settle_js) + sizes + "return await settle(async () => {" + call.body_js + "});");
      outcomes.push_back(report ? report->value("value", Json()) : Json{{"unreported", report.error()}});
    }
    return outcomes;
  }

  // The outcomes of the calls that reach the program, all made by one script.
  Json quick_round(long huge, long many) {
    std::string script = std::string(settle_js) + "const huge = " + std::to_string(huge) +
                         ";\nconst many = " + std::to_string(many) + ";\nconst outcomes = [];\n";
    for (const auto& call : hostile_calls()) {
      if (call.reaches_the_program)
        script += "outcomes.push(await settle(async () => {" + std::string(call.body_js) + "}));\n";
    }
    auto report = app_->run_in_page("launcher", script + "return outcomes;");
    return report ? report->value("value", Json()) : Json{{"unreported", report.error()}};
  }

  static std::vector<HostileCall> reaching_the_program() {
    std::vector<HostileCall> calls;
    for (const auto& call : hostile_calls())
      if (call.reaches_the_program) calls.push_back(call);
    return calls;
  }

  // Whether `outcomes` are those of `calls`; each difference fails the test.
  static bool expect_outcomes(const Json& outcomes, const std::string& when,
                              const std::vector<HostileCall>& calls = hostile_calls()) {
    EXPECT_TRUE(outcomes.is_array() && outcomes.size() == calls.size()) << when << ": " << outcomes;
    if (!outcomes.is_array() || outcomes.size() != calls.size()) return false;
    bool same = true;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(unordered(outcomes[i]), unordered(calls[i].outcome)) << when << ": " << calls[i].name;
      same = same && unordered(outcomes[i]) == unordered(calls[i].outcome);
    }
    return same;
  }
};

TEST_F(HostileCallsTest, EachCallSettlesToItsAnswerAndTheProgramGoesOn) {
  // Far beyond any message the pages send, yet a round stays well within
  // the test's time on a loaded machine.
  expect_outcomes(round(8 << 20, 100000), "the only round");
  auto version = app_->run_in_page("launcher", "return await window.__VANTO__.app.getVersion();");
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ((*version)["value"], Json("0.1.38"));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitized = true;
#else
constexpr bool address_sanitized = false;
#endif
#else
constexpr bool address_sanitized = false;
#endif

TEST_F(HostileCallsTest, RepeatedRoundsKeepTheProgramsMemoryBounded) {
  // Smaller pieces, many rounds: a leak of any piece of a round adds up to
  // more than the margin below.
  constexpr int rounds = 25;
  constexpr long huge = 1 << 20;
  constexpr long many = 10000;
  const auto calls = reaching_the_program();
  ASSERT_TRUE(expect_outcomes(quick_round(huge, many), "the warm-up round", calls));
  auto warm = resident_kib(app_->pid());
  ASSERT_TRUE(warm) << warm.error();
  for (int i = 1; i <= rounds; ++i) {
    ASSERT_TRUE(expect_outcomes(quick_round(huge, many), "round " + std::to_string(i), calls));
  }
  auto after = resident_kib(app_->pid());
  ASSERT_TRUE(after) << after.error();
  const long growth = *after - *warm;
  std::cout << "resident after the warm-up round: " << *warm << " KiB; after " << rounds << " more rounds: " << *after
            << " KiB; growth " << growth << " KiB\n";
  // Without a leak the program grows by some 7 to 11 MiB here (what the
  // allocators and the engine keep for later); keeping every message of a
  // round adds some 4 MiB a round, 100 MiB in all. AddressSanitizer holds
  // freed memory back (up to 256 MiB) before it reuses it, so its builds
  // get room for that.
  EXPECT_LT(growth, (address_sanitized ? 300 : 40) * 1024) << growth << " KiB";
}

}  // namespace
}  // namespace e2e
