// The exchange through a real cloud transport against servers that answer
// what the stand-in service will not: bytes a header may not hold, a body
// cut short, a kept connection dropped unanswered, and TLS with and without
// a certificate the client trusts.

#include "cloud/cloud_transport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "cloud/bearer_credential.hpp"
#include "cloud_fixture.hpp"
#include "common/headless/page_calls.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "common/http/refusing_port.hpp"
#include "common/http/self_signed_certificate.hpp"

namespace cloud_test {
namespace {

using support::http::Header;
using ::testing::IsEmpty;

// Runs the shell against whichever site each test signs in to; fonts() sends a GET for
// /desktop/client/fonts through send and reads its response.
class CloudTransportTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    start(resources_.path());
  }

  framework::SchemeResponse fonts() {
    auto pending = send(test_support::get_request("vanto-cloud://localhost/desktop/client/fonts"));
    return answer_of(pending);
  }
};

// The only Content-Type the site sends holds the byte 0xE9, so it is treated as missing. The page
// gets content-type application/json in its place, with the body unchanged.
TEST_F(CloudTransportTest, AContentTypeWithANonAsciiByteCountsAsAbsent) {
  test_support::http::RawLoopbackServer site([](const test_support::http::RawRequest&) {
    return test_support::http::raw_response(200, {"Content-Type: text/html\xE9"}, "{}");
  });
  sign_in(first_token, site.base_url());
  const auto answer = fonts();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers.front(), (Header{"content-type", "application/json"}));
  EXPECT_EQ(answer.body, "{}");
}

// The site promises 100 bytes but sends 7 and closes, and a short body becomes a bare 502 with no
// headers.
TEST_F(CloudTransportTest, ABodyCutShortIs502) {
  test_support::http::RawLoopbackServer site([](const test_support::http::RawRequest&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"cut\":");
  });
  sign_in(first_token, site.base_url());
  const auto answer = fonts();
  EXPECT_EQ(answer.status, 502);
  EXPECT_THAT(answer.headers, IsEmpty());
  EXPECT_EQ(answer.body, "");
}

// The service may have acted on a request it read before the connection
// dropped: only a GET goes out again.
TEST_F(CloudTransportTest, ARequestDroppedUnansweredOnAKeptConnectionIs502UnlessItIsAGet) {
  // On a kept connection the site answers only the first request and sends nothing back for any
  // later one. Each case's request comes after fonts() has used the connection, so it is dropped.
  const test_support::http::RawLoopbackServer site(
      [](const test_support::http::RawRequest& request) {
        if (request.on_connection > 1) return std::string();
        return test_support::http::raw_response(200, {"Content-Type: application/json"}, "{}");
      },
      test_support::http::RawLoopbackServer::Connections::kept);
  sign_in(first_token, site.base_url());
  struct Case {
    const char* method;
    const char* body;
    int status;
    std::size_t times_read;
  };
  // POST and PATCH are read once and end in 502. The GET is read twice, with the retry arriving as
  // the first request of a new connection and answered 200.
  for (const Case& c : {Case{"POST", R"({"name":"a"})", 502, 1}, Case{"PATCH", "", 502, 1}, Case{"GET", "", 200, 2}}) {
    SCOPED_TRACE(c.method);
    ASSERT_EQ(fonts().status, 200);
    const std::size_t before = site.requests().size();
    framework::SchemeRequest request{
        .method = c.method, .uri = "vanto-cloud://localhost/glyphs/7", .headers = {}, .body = c.body};
    auto pending = send(std::move(request));
    const auto answer = answer_of(pending);
    EXPECT_EQ(answer.status, c.status);
    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), before + c.times_read);
    EXPECT_EQ(requests[before].request_line, std::string(c.method) + " /glyphs/7 HTTP/1.1");
    // The first attempt must have gone out on the kept connection, as the second request there.
    EXPECT_EQ(requests[before].on_connection, 2u) << "not sent on the kept connection";
    EXPECT_EQ(requests[before].body, c.body);
  }
}

// A refused connection becomes a 502.
TEST_F(CloudTransportTest, NothingListeningIs502) {
  const test_support::http::RefusingPort refusing;
  sign_in(first_token, "http://127.0.0.1:" + std::to_string(refusing.port()));
  EXPECT_EQ(fonts().status, 502);
}

// With the default settings the self-signed certificate fails and nothing reaches the service. A
// client whose settings trust that certificate file then replaces transport_, and the request
// arrives with exactly one authorization value, equal to bearer_credential of the token.
TEST_F(CloudTransportTest, AnUntrustedCertificateIs502AndATrustedOnePasses) {
  const test_support::http::SelfSignedCertificate identity;
  test_support::cloud_service::CloudService tls_service(identity);
  tls_service.accept_token(first_token);
  sign_in(first_token, tls_service.site_url());
  EXPECT_EQ(fonts().status, 502);
  EXPECT_THAT(tls_service.requests(), IsEmpty());

  auto settings = cloud::cloud_transport_settings();
  settings.trusted_certificates = identity.certificate_file();
  auto trusting = support::http::Client::create(settings);
  ASSERT_TRUE(trusting) << trusting.error();
  transport_ = *trusting;
  EXPECT_EQ(fonts().status, 200);
  ASSERT_EQ(tls_service.requests().size(), 1u);
  EXPECT_TRUE(tls_service.requests().front().header_values("authorization") ==
              std::vector<std::string>{cloud::bearer_credential(first_token)})
      << "the credential did not arrive as sent";
}

}  // namespace
}  // namespace cloud_test
