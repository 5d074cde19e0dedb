/*
 * Runs Client's blocking exchanges. create checks the settings, makes sure libcurl is initialized,
 * and builds one shared cache plus a pool of easy handles that are tied to it. Each send takes a
 * handle from that pool and runs the whole exchange on the calling thread through run_exchange.
 */
#include "support/http/client.hpp"

#include <utility>

#include "support/http/curl_easy_pool.hpp"
#include "support/http/curl_exchange.hpp"
#include "support/http/curl_library.hpp"
#include "support/http/curl_shared_caches.hpp"

namespace support::http {

Status install_default_tls_provider() { return ensure_curl_initialized(); }

struct Client::State {
  // The pool is built from caches->handle(), which is valid only because caches is declared, and
  // so initialized, before transfers.
  State(ClientSettings client_settings, std::unique_ptr<CurlSharedCaches> shared_caches)
      : settings(std::move(client_settings)),
        caches(std::move(shared_caches)),
        transfers(caches->handle(), settings.max_idle_connections) {}

  const ClientSettings settings;
  // Declared before the pool: the pool's handles must go before the share.
  const std::unique_ptr<CurlSharedCaches> caches;
  mutable CurlEasyPool transfers;
};

Result<std::shared_ptr<Client>> Client::create(ClientSettings settings) {
  // A limit of zero or below is refused, while an absent limit passes.
  if (settings.total_time_limit && settings.total_time_limit->count() <= 0)
    return fail("The HTTP time limit must be longer than zero.");
  TRY(ensure_curl_initialized());
  TRY_ASSIGN(auto caches, CurlSharedCaches::create());
  auto state = std::make_unique<State>(std::move(settings), std::move(caches));
  return std::shared_ptr<Client>(new Client(std::move(state)));
}

Client::Client(std::unique_ptr<State> state) : state_(std::move(state)) {}

Client::~Client() = default;

Result<Response> Client::send(const Request& request, const Progress& progress) const {
  // A default-constructed BodyReceiver is passed here.
  return send(request, BodyReceiver{}, progress);
}

Result<Response> Client::send(const Request& request, const BodyReceiver& receiver, const Progress& progress) const {
  // If acquiring a handle fails, that error is returned and no request goes out.
  TRY_ASSIGN(auto transfer, state_->transfers.acquire());
  return run_exchange(transfer.get(), state_->settings, request, receiver, progress);
}

void Client::close_idle_connections() const { state_->transfers.drop_idle(); }

}  // namespace support::http
