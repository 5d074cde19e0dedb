#pragma once

// Clients that reach the loopback servers straight, whatever proxy the
// machine names: no proxy, no overall time limit, the system's trust store,
// and otherwise the defaults of ClientSettings. A test changes what it needs
// on the settings.
//
//   auto client = test_support::http::direct_client();
//   auto answer = client->send(test_support::http::plain_request("GET", server.url("/hello")));

#include <memory>
#include <string>

#include "support/http/client.hpp"

namespace test_support::http {

support::http::ClientSettings direct_settings();

// A blocking client with direct_settings(); fails the test (and gives null)
// when it cannot be made.
std::shared_ptr<support::http::Client> direct_client();

// A request without headers and without a body.
support::http::Request plain_request(std::string method, std::string url);

}  // namespace test_support::http
