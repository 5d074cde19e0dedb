#pragma once

// A blocking HTTP/HTTPS client. One Client is shared by many threads; it
// keeps its idle connections between requests so that a caller talking to
// the same host again does not pay for a new connection (or TLS handshake).
//
// It moves exchanges verbatim: redirects come back to the caller, bodies are
// never decoded, and no header is added beyond what HTTP needs (Host,
// Content-Length, and Accept: */* when the caller gave no Accept, unless the
// settings say otherwise).
//
// A request whose method is not GET or HEAD goes out at most once. libcurl
// would send it again on a fresh connection when the kept connection it
// went out on closes before any byte of the answer; the server may have
// acted on it all the same, so the exchange fails instead, with
// connection_dropped_text. GET and HEAD are sent again then: they change
// nothing. So that a server closing a kept connection for idleness (after
// 5 s is common, 2 s not rare) does not meet such a request on its way, it
// goes out on a kept connection only while that has been idle for less than
// sent_once_reuse_limit, and on a fresh one otherwise.
//
// A response body is kept in memory whole unless the caller says otherwise
// (BodyReceiver): a caller that talks to a server it does not trust caps the
// body, and one that expects a large body has it handed over piece by piece.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/http/message.hpp"
#include "support/result.hpp"

namespace support::http {

enum class ProxyMode {
  none,    // always connect directly; proxy environment variables are ignored
  system,  // honour the system proxy (on Linux: http_proxy, https_proxy,
           // all_proxy and no_proxy, as libcurl reads them)
};

struct ClientSettings {
  ProxyMode proxy = ProxyMode::system;
  // One limit for the whole exchange, from connecting to the last body byte.
  // Without it an exchange may take as long as the server takes.
  std::optional<std::chrono::milliseconds> total_time_limit;
  // Certificates (PEM) trusted in place of the system store.
  std::optional<std::filesystem::path> trusted_certificates;
  // Finished transfers kept for reuse, each with its open connection. A
  // burst of more concurrent exchanges than this still works, but the
  // connections past it are closed afterwards and the next burst opens them
  // again.
  std::size_t max_idle_connections = 16;
  // Whether a request without an Accept header goes out with "Accept: */*".
  // A client that relays a page's requests turns it off, so that the server
  // sees only what the page sent.
  bool default_accept = true;
  // Hosts always reached directly, even where the system proxy would take
  // them, beside those no_proxy names (libcurl's forms: "localhost",
  // "127.0.0.0/8", "::1"). A no_proxy of "*" keeps every host direct anyway.
  std::vector<std::string> direct_hosts = {};
  // The most exchanges under way at once to one host (a name and port),
  // each holding a connection: exchanges past it wait, holding no socket,
  // until one of those ends. None: no limit. Only AsyncClient's exchanges
  // count it (async_client.hpp, with the connections kept idle); a Client's
  // are as many as the threads that call it.
  std::optional<std::size_t> max_connections_per_host = {};
  // The most exchanges under way at once to all hosts together, each
  // holding a connection: an exchange past it waits, holding no socket,
  // until one ends. None: no limit. Only AsyncClient's exchanges count it,
  // as above.
  std::optional<std::size_t> max_total_connections = {};
};

struct Progress {
  // Called on the sending thread for each body chunk received, with the
  // Content-Length when the server sent one. It must not throw.
  std::function<void(std::size_t chunk_bytes, std::optional<std::uint64_t> content_length)> on_chunk;
};

// How much of a response body is taken, and where it goes.
struct BodyReceiver {
  // The most body bytes taken. An answer whose Content-Length says more is
  // refused before any of its body is read, and a body that grows past it is
  // cut off there, closing the connection; either way the exchange fails
  // with `too_large_text`.
  std::optional<std::uint64_t> max_bytes;
  // When empty: "The response body is larger than <max_bytes> bytes."
  std::string too_large_text;
  // When set, each piece of the body goes here as it arrives, in order, and
  // Response::body stays empty. An error ends the transfer and is the
  // exchange's error, unchanged. Called on the sending thread.
  std::function<Status(std::string_view piece)> sink;
};

// "The connection dropped before the server answered; a POST request is
// never sent twice."
std::string connection_dropped_text(std::string_view method);

// A request other than GET or HEAD reuses a kept connection only while it
// has been idle for less than this; well under the idle time servers keep a
// connection for, so that none closes it while the request is on its way.
inline constexpr std::chrono::seconds sent_once_reuse_limit{1};

// Readies the process-wide TLS and HTTP library state (GnuTLS through
// libcurl) before any client exists. Calling it again, or after a client was
// built, keeps what is already in place.
Status install_default_tls_provider();

class Client {
 public:
  static Result<std::shared_ptr<Client>> create(ClientSettings settings);

  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // BLOCKING: returns when the whole response has arrived, or with the
  // transfer's error text. Any status, 3xx included, is a response.
  // Safe to call from many threads at once.
  Result<Response> send(const Request& request, const Progress& progress = {}) const;

  // BLOCKING. The same, with the body taken as `receiver` says. Progress is
  // reported for the pieces taken.
  Result<Response> send(const Request& request, const BodyReceiver& receiver, const Progress& progress = {}) const;

  // Closes the connections kept idle for reuse. A server that has ended
  // leaves its kept connections half closed until the client next uses the
  // transfer that holds them; a caller that knows a server is gone calls
  // this so that nothing of it stays open. Exchanges in progress keep their
  // connections. Any thread.
  void close_idle_connections() const;

 private:
  struct State;
  explicit Client(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace support::http
