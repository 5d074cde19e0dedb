// The origin gate every custom scheme puts its requests through, for a
// scheme that is neither of the shell's: the rule follows the name given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/scheme_request_gate.hpp"

namespace {

using framework::passes_scheme_origin_gate;
using support::http::Header;

TEST(SchemeOriginGate, PassesTheSchemesOwnOriginInEitherFormAndOnlyTheFirstOriginHeaderCounts) {
  struct Case {
    const char* what;
    const char* uri;
    std::vector<Header> headers;
    bool passes;
  };
  // "first origin good" and "first origin bad" hold the same two headers in opposite order, so
  // only the order decides which one counts.
  const std::vector<Case> cases = {
      {"own address, no origin", "e2e-scheme://localhost/a", {}, true},
      {"loopback form address", "http://e2e-scheme.localhost/a", {}, true},
      {"own origin", "e2e-scheme://localhost/a", {{"Origin", "e2e-scheme://localhost"}}, true},
      {"loopback form origin", "e2e-scheme://localhost/a", {{"origin", "http://e2e-scheme.localhost"}}, true},
      {"another scheme's address", "vanto-editor://localhost/a", {}, false},
      {"another scheme's origin", "e2e-scheme://localhost/a", {{"Origin", "vanto-editor://localhost"}}, false},
      {"origin with a slash", "e2e-scheme://localhost/a", {{"Origin", "e2e-scheme://localhost/"}}, false},
      {"origin with a blank", "e2e-scheme://localhost/a", {{"Origin", "e2e-scheme://localhost "}}, false},
      {"origin in other case", "e2e-scheme://localhost/a", {{"Origin", "E2E-scheme://localhost"}}, false},
      {"first origin good",
       "e2e-scheme://localhost/a",
       {{"Origin", "e2e-scheme://localhost"}, {"ORIGIN", "null"}},
       true},
      {"first origin bad",
       "e2e-scheme://localhost/a",
       {{"ORIGIN", "null"}, {"Origin", "e2e-scheme://localhost"}},
       false},
      {"address with a port", "http://e2e-scheme.localhost:8080/a", {}, false},
      {"no address", "not a url", {}, false},
  };
  for (const Case& c : cases) {
    // Only the uri and headers vary between cases; method is fixed to GET and body is empty.
    const framework::SchemeRequest request{.method = "GET", .uri = c.uri, .headers = c.headers, .body = {}};
    // The scheme name passed here is what the gate compares the address and origin against.
    EXPECT_EQ(passes_scheme_origin_gate(request, "e2e-scheme"), c.passes) << c.what;
  }
}

}  // namespace
