#pragma once

// A blocking HTTP/HTTPS client. One Client is shared by many threads; it
// keeps its idle connections between requests so that a caller talking to
// the same host again does not pay for a new connection (or TLS handshake).
//
// It moves exchanges verbatim: redirects come back to the caller, bodies are
// never decoded, and no header is added beyond what HTTP needs (Host,
// Content-Length, and Accept: */* when the caller gave no Accept).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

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
};

struct Progress {
  // Called on the sending thread for each body chunk received, with the
  // Content-Length when the server sent one. It must not throw.
  std::function<void(std::size_t chunk_bytes, std::optional<std::uint64_t> content_length)> on_chunk;
};

// Readies the process-wide TLS and HTTP library state (OpenSSL through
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

 private:
  struct State;
  explicit Client(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace support::http
