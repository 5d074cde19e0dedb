// The cloud transport under the proxy variables, in a program of its own:
// the variables are the process's, read by every exchange.
//
// A site on loopback is always reached directly, so that its credential,
// sent in clear over plain http, never reaches a proxy; any other site goes
// through the proxy, an https one in a tunnel the proxy cannot read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cloud_fixture.hpp"
#include "common/headless/page_calls.hpp"
#include "common/http/raw_loopback_server.hpp"

namespace cloud_test {
namespace {

using ::testing::IsEmpty;

class CloudProxyTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      shell_.environment().set(name, proxy_.base_url());
    shell_.environment().set("no_proxy", std::nullopt);
    shell_.environment().set("NO_PROXY", std::nullopt);
    start(resources_.path());
  }

  framework::SchemeResponse fonts() {
    auto pending = send(test_support::get_request("vanto-cloud://localhost/desktop/client/fonts"));
    return answer_of(pending);
  }

  // Records what it is asked and refuses it.
  test_support::http::RawLoopbackServer proxy_{
      [](const test_support::http::RawRequest&) { return test_support::http::raw_response(403, {}, ""); }};
};

TEST_F(CloudProxyTest, ALoopbackSiteIsReachedDirectly) {
  for (const std::string& site : {service_.site_url(), "http://localhost:" + std::to_string(service_.port())}) {
    sign_in(first_token, site);
    EXPECT_EQ(fonts().status, 200) << site;
  }
  EXPECT_EQ(service_.requests().size(), 2u);
  EXPECT_THAT(proxy_.requests(), IsEmpty());
}

TEST_F(CloudProxyTest, AnHttpsSiteGoesThroughTheProxyInATunnelWithoutTheCredential) {
  sign_in(first_token, "https://cloud.example/base");
  EXPECT_EQ(fonts().status, 502);
  const auto seen = proxy_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front().request_line, "CONNECT cloud.example:443 HTTP/1.1");
  EXPECT_FALSE(seen.front().header("authorization"));
  for (const std::string& line : seen.front().header_lines)
    EXPECT_EQ(line.find(first_token), std::string::npos) << "a line to the proxy holds the credential";
}

}  // namespace
}  // namespace cloud_test
