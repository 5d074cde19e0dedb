// A page giving a scheme request up: the handler's stop runs once when the
// request is still unanswered, whichever of the stop and the abandonment
// comes first, and never once the answer has gone; the platform's handle
// keeps no responder alive.

#include "framework/request_abandonment.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/scheme.hpp"

namespace {

using framework::SchemeResponder;
using framework::SchemeResponse;

// One action on a responder: register the stop, give the request up, or send the answer.
enum class Step { set_stop, abandon, answer };

// Builds the trace text for a case, for example {set_stop, abandon} gives "stop set, abandoned, ".
std::string name_of(const std::vector<Step>& steps) {
  std::string name;
  for (const Step step : steps)
    name += step == Step::set_stop ? "stop set, " : step == Step::abandon ? "abandoned, " : "answered, ";
  return name;
}

TEST(RequestAbandonment, TheStopRunsOnceForARequestGivenUpBeforeItsAnswer) {
  struct Case {
    std::vector<Step> steps;
    int stops;
  };
  // Each case pairs a step order with the expected number of stop calls. Abandoning twice still
  // stops once, an answer after the abandonment does not undo the stop, an abandonment after the
  // answer never stops, and a stop with no abandonment stays at zero.
  const std::vector<Case> cases = {
      {{Step::set_stop, Step::abandon}, 1},
      {{Step::abandon, Step::set_stop}, 1},
      {{Step::set_stop, Step::abandon, Step::abandon}, 1},
      {{Step::set_stop, Step::abandon, Step::answer}, 1},
      {{Step::set_stop, Step::answer, Step::abandon}, 0},
      {{Step::answer, Step::set_stop, Step::abandon}, 0},
      {{Step::answer, Step::abandon, Step::set_stop}, 0},
      {{Step::set_stop}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name_of(c.steps));
    std::vector<SchemeResponse> answers;
    SchemeResponder responder([&answers](SchemeResponse answer) { answers.push_back(std::move(answer)); });
    int stops = 0;
    for (const Step step : c.steps) {
      if (step == Step::set_stop) responder.when_abandoned([&stops] { ++stops; });
      if (step == Step::abandon) {
        // abandonment() hands out a weak handle, as the platform would hold; it locks only while
        // the responder lives.
        if (const auto abandonment = responder.abandonment().lock()) abandonment->abandon();
      }
      if (step == Step::answer) responder.respond(framework::status_only(204));
    }
    EXPECT_EQ(stops, c.stops);
  }
}

// The responder is dropped without an answer. The handle must expire with it, the answer callback
// must get a 500, and the stop must not run because nobody abandoned the request.
TEST(RequestAbandonment, ThePlatformsHandleKeepsNoResponderAlive) {
  std::optional<SchemeResponse> answer;
  std::weak_ptr<framework::RequestAbandonment> handle;
  {
    SchemeResponder responder([&answer](SchemeResponse given) { answer = std::move(given); });
    handle = responder.abandonment();
    responder.when_abandoned([] { FAIL() << "stopped, though nobody abandoned the request"; });
  }
  EXPECT_TRUE(handle.expired());
  ASSERT_TRUE(answer) << "a request dropped unanswered got no answer";
  EXPECT_EQ(answer->status, 500);
}

}  // namespace
