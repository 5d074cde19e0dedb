// Redirects, proxies, time limits, TLS trust and connection failures.

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "common/http/direct_client.hpp"
#include "common/http/loopback_server.hpp"
#include "common/http/raw_loopback_server.hpp"
#include "common/http/refusing_port.hpp"
#include "common/http/self_signed_certificate.hpp"
#include "common/scoped_environment.hpp"
#include "support/http/client.hpp"

namespace support::http {
namespace {

using test_support::http::LoopbackServer;
using test_support::http::raw_response;
using test_support::http::RawLoopbackServer;
using test_support::http::RawRequest;
using test_support::http::SelfSignedCertificate;
using ::testing::HasSubstr;

// If creation fails, the failure is recorded and nullptr is returned, so the later dereference
// ends the test.
std::shared_ptr<Client> make_client(ClientSettings settings) {
  auto client = Client::create(std::move(settings));
  EXPECT_TRUE(client.has_value()) << client.error();
  return client.value_or(nullptr);
}

using test_support::http::direct_client;

Request get(std::string url) { return test_support::http::plain_request("GET", std::move(url)); }

class ClientRedirects : public ::testing::TestWithParam<int> {};

// The /new handler counts its hits. A count of zero shows the client handed back the redirect
// itself instead of following Location.
TEST_P(ClientRedirects, ComeBackUnchangedAndAreNotFollowed) {
  const int status = GetParam();
  std::atomic<int> target_hits = 0;
  LoopbackServer server([&](httplib::Server& routes) {
    routes.Get("/old", [&](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/new", status);
      res.set_content("moved", "text/plain");
    });
    routes.Get("/new", [&](const httplib::Request&, httplib::Response& res) {
      ++target_hits;
      res.set_content("target", "text/plain");
    });
  });

  const auto response = direct_client()->send(get(server.url("/old")));

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, status);
  EXPECT_EQ(response->first_header("Location"), "/new");
  EXPECT_EQ(response->body, "moved");
  EXPECT_EQ(target_hits.load(), 0);
}

// The test runs once for each of the five redirect statuses.
INSTANTIATE_TEST_SUITE_P(Statuses, ClientRedirects, ::testing::Values(301, 302, 303, 307, 308));

using test_support::ScopedEnvironment;

class ClientProxy : public ::testing::Test {
 protected:
  // Every proxy variable, in both cases, points at proxy_. no_proxy is cleared so that the
  // runner's environment cannot exempt 127.0.0.1.
  ClientProxy() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      environment_.set(name, proxy_.base_url());
    environment_.set("no_proxy", std::nullopt);
    environment_.set("NO_PROXY", std::nullopt);
  }

  // proxy_ answers every request itself and forwards nothing, so the body tells which server was
  // reached.
  RawLoopbackServer origin_{[](const RawRequest&) { return raw_response(200, {}, "from origin"); }};
  RawLoopbackServer proxy_{[](const RawRequest&) { return raw_response(200, {}, "from proxy"); }};
  ScopedEnvironment environment_;
  // Members are built before the constructor body runs, so both clients exist before the variables
  // are set. The system mode must therefore read the environment when it sends.
  std::shared_ptr<Client> editor_ =
      make_client({.proxy = ProxyMode::none, .total_time_limit = {}, .trusted_certificates = {}});
  std::shared_ptr<Client> cloud_ =
      make_client({.proxy = ProxyMode::system, .total_time_limit = {}, .trusted_certificates = {}});
};

TEST_F(ClientProxy, EditorTransportIgnoresTheProxyVariablesAndCloudTransportUsesThem) {
  const auto direct = editor_->send(get(origin_.url("/direct")));
  const auto proxied = cloud_->send(get(origin_.url("/proxied")));

  ASSERT_TRUE(direct.has_value()) << direct.error();
  ASSERT_TRUE(proxied.has_value()) << proxied.error();
  EXPECT_EQ(direct->body, "from origin");
  EXPECT_EQ(proxied->body, "from proxy");
  const auto at_origin = origin_.requests();
  ASSERT_EQ(at_origin.size(), 1U);
  EXPECT_EQ(at_origin[0].request_line, "GET /direct HTTP/1.1");
  const auto at_proxy = proxy_.requests();
  ASSERT_EQ(at_proxy.size(), 1U);
  // A proxy receives the absolute URL; loopback targets are not exempt.
  EXPECT_EQ(at_proxy[0].request_line, "GET " + origin_.url("/proxied") + " HTTP/1.1");
  // The proxied request carries no Proxy-Connection header.
  EXPECT_EQ(at_proxy[0].header("Proxy-Connection"), std::nullopt);
}

TEST_F(ClientProxy, CloudTransportGoesDirectToHostsListedInNoProxy) {
  // The client was created before this line, yet it must still go direct to the listed host.
  environment_.set("no_proxy", "127.0.0.1");

  const auto response = cloud_->send(get(origin_.url("/listed")));

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->body, "from origin");
  EXPECT_TRUE(proxy_.requests().empty());
}

TEST(ClientTimeLimit, CoversTheWholeBodyDownload) {
  using namespace std::chrono_literals;
  constexpr std::size_t chunk_size = 1000;
  // The body takes about 8 seconds to send, far past the 1.5-second limit.
  constexpr int chunk_count = 80;  // one every 100 ms: eight seconds in all
  LoopbackServer server([](httplib::Server& routes) {
    routes.Get("/fast",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("quick", "text/plain"); });
    routes.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(chunk_size * chunk_count, "application/octet-stream",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 // Each chunk waits 100 ms, which spreads the download over the
                                 // whole time.
                                 std::this_thread::sleep_for(100ms);
                                 const std::string chunk(chunk_size, 'd');
                                 return sink.write(chunk.data(), chunk.size());  // false once the client left
                               });
    });
  });
  const auto client = make_client({.proxy = ProxyMode::none, .total_time_limit = 1500ms, .trusted_certificates = {}});

  // The quick exchange shows that the limit leaves short exchanges alone.
  const auto fast = client->send(get(server.url("/fast")));
  const auto started = std::chrono::steady_clock::now();
  const auto slow = client->send(get(server.url("/slow")));
  const auto took = std::chrono::steady_clock::now() - started;

  ASSERT_TRUE(fast.has_value()) << fast.error();
  EXPECT_EQ(fast->body, "quick");
  ASSERT_FALSE(slow.has_value());
  EXPECT_THAT(slow.error(), HasSubstr("Timeout was reached"));
  // Six seconds leaves slack above the 1.5-second limit but stays below the 8 seconds a full
  // download would take.
  EXPECT_LT(took, 6s);
}

TEST(ClientTimeLimit, MustBePositive) {
  // A zero time limit makes create fail.
  EXPECT_FALSE(
      Client::create(
          {.proxy = ProxyMode::none, .total_time_limit = std::chrono::milliseconds(0), .trusted_certificates = {}})
          .has_value());
}

class ClientTls : public ::testing::Test {
 protected:
  SelfSignedCertificate identity_;
  // server_ is declared after identity_, so the certificate exists before the server that presents
  // it.
  LoopbackServer server_{identity_, [](httplib::Server& routes) {
                           routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
                             res.set_content("secure", "text/plain");
                           });
                         }};
};

TEST_F(ClientTls, RefusesAnUnknownCertificateWithTheSystemStore) {
  // direct_client names no trusted file, so the system store is used, and it does not know this
  // self-signed certificate.
  const auto response = direct_client()->send(get(server_.url("/")));

  ASSERT_FALSE(response.has_value());
  EXPECT_THAT(response.error(), HasSubstr("certificate"));
}

TEST_F(ClientTls, AcceptsTheCertificateWhenTrusted) {
  const auto client = make_client(
      {.proxy = ProxyMode::none, .total_time_limit = {}, .trusted_certificates = identity_.certificate_file()});

  const auto response = client->send(get(server_.url("/")));

  ASSERT_TRUE(response.has_value()) << response.error();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "secure");
}

TEST_F(ClientTls, RefusesTheServerWhenADifferentCertificateIsTrusted) {
  const SelfSignedCertificate other;
  // A trusted file holding another certificate does not cover this server's certificate.
  const auto client =
      make_client({.proxy = ProxyMode::none, .total_time_limit = {}, .trusted_certificates = other.certificate_file()});

  const auto response = client->send(get(server_.url("/")));

  ASSERT_FALSE(response.has_value());
  EXPECT_THAT(response.error(), HasSubstr("certificate"));
}

// GnuTLS is in the program whichever libcurl it has (every Debian libcurl
// loads it through librtmp, and the web engine's networking uses it): a
// libcurl on another TLS library loads a second one beside it.
TEST(ClientTlsLibrary, IsTheGnuTlsTheProgramLoadsAnyway) {
  // curl_version_info describes the libcurl loaded at run time. Its ssl_version is null without
  // TLS, so that is checked first.
  const curl_version_info_data* const version = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(version->ssl_version, nullptr);

  EXPECT_THAT(version->ssl_version, ::testing::StartsWith("GnuTLS/"));
}

TEST(ClientConnection, ARefusedConnectionIsAnErrorText) {
  const test_support::http::RefusingPort refusing;

  const auto response = direct_client()->send(get("http://127.0.0.1:" + std::to_string(refusing.port()) + "/"));

  ASSERT_FALSE(response.has_value());
  // The error text is libcurl's own message for a refused connection, including the port.
  EXPECT_THAT(response.error(), HasSubstr("Failed to connect to 127.0.0.1 port " + std::to_string(refusing.port())));
}

}  // namespace
}  // namespace support::http
