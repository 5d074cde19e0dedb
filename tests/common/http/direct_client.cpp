/*
 * Builds HTTP client settings and requests for tests that talk to loopback servers, with the proxy
 * turned off.
 */
#include "common/http/direct_client.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace test_support::http {

support::http::ClientSettings direct_settings() {
  support::http::ClientSettings settings;
  settings.proxy = support::http::ProxyMode::none;
  return settings;
}

std::shared_ptr<support::http::Client> direct_client() {
  auto client = support::http::Client::create(direct_settings());
  // Non-fatal: the test continues, and the caller gets nullptr, which it must check before
  // sending.
  EXPECT_TRUE(client.has_value()) << client.error();
  return client.value_or(nullptr);
}

support::http::Request plain_request(std::string method, std::string url) {
  return {.method = std::move(method), .url = std::move(url), .headers = {}, .body = {}};
}

}  // namespace test_support::http
