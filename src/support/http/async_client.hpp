#pragma once

// An HTTP client whose exchanges hold no thread while they wait. One I/O
// thread of its own drives every exchange through libcurl's multi
// interface: a caller hands a request over and returns at once, and hears
// the outcome through a completion that the I/O thread calls. A server that
// never answers costs its exchanges a socket and some memory each, and holds
// up nothing else.
//
// Requests go out exactly as Client sends them (client.hpp: the same
// settings and options, redirects returned, bodies verbatim, no header added
// beyond what HTTP needs), with one difference: the response body is always
// taken whole, into one allocation of its announced length.
//
// Each exchange belongs to a group, a name the caller chooses (the editor
// relay names the editor web view whose page asked). cancel(group) ends the
// group's exchanges at once, whether or not their server would ever answer.
//
// Idle connections are kept for reuse in one cache of at most
// `max_idle_connections`; close_idle_connections empties it.
//
//   auto client = AsyncClient::create(settings);
//   (*client)->send(std::move(request), "editor-1", [responder](Result<Response> answer) { ... });
//   (*client)->cancel("editor-1");   // the project closed: its page gets nothing more

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/http/client.hpp"
#include "support/http/message.hpp"
#include "support/result.hpp"

namespace support::http {

inline constexpr std::string_view cancelled_exchange_text = "The exchange was cancelled.";
inline constexpr std::string_view client_shut_down_text = "The HTTP client has shut down.";

class AsyncClient {
 public:
  // The outcome of one exchange: the response (any status, 3xx included),
  // or the transfer's error text, `cancelled_exchange_text` for one
  // cancelled. Called on the I/O thread: it must not block or wait for
  // another exchange, since every exchange waits while it runs. What it
  // throws is dropped.
  using Completion = std::move_only_function<void(Result<Response>)>;

  // Starts the I/O thread. The settings are Client's; a time limit, when
  // given, holds for each exchange as there.
  static Result<std::shared_ptr<AsyncClient>> create(ClientSettings settings);

  // Shuts down (see shut_down).
  ~AsyncClient();
  AsyncClient(const AsyncClient&) = delete;
  AsyncClient& operator=(const AsyncClient&) = delete;

  // Hands the exchange to the I/O thread and returns at once: the request
  // and its body move into the transfer, and `done` is called exactly once,
  // on the I/O thread. Fails only once the client has shut down
  // (`client_shut_down_text`); `done` is then dropped uncalled. Any thread.
  Status send(Request request, std::string group, Completion done) const;

  // Ends every exchange of `group` handed over before this call and not yet
  // complete: each completes with `cancelled_exchange_text`, and its
  // connection closes. Later exchanges of the same group run as usual.
  // Returns at once; the completions follow on the I/O thread. Any thread.
  void cancel(std::string group) const;

  // Closes the connections kept idle for reuse: at once when no exchange is
  // under way, otherwise as soon as none is (closing the cache closes it
  // whole). A server that has ended would otherwise leave its kept
  // connections half open in this process. Any thread.
  void close_idle_connections() const;

  // Ends every exchange under way (`cancelled_exchange_text`), closes every
  // connection and ends the I/O thread; later sends fail. BLOCKING until
  // the thread has ended; never from a completion. Calling it again does
  // nothing.
  void shut_down() const;

 private:
  class Loop;
  explicit AsyncClient(std::unique_ptr<Loop> loop);

  std::unique_ptr<Loop> loop_;
};

}  // namespace support::http
