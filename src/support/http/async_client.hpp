#pragma once

// An HTTP client whose exchanges hold no thread while they wait. A fixed
// number of I/O threads of its own, started with it, drive the exchanges
// through libcurl's multi interface: a caller hands a request over and
// returns at once, and hears the outcome through a completion that an I/O
// thread calls. A server that never answers costs its exchanges a socket and
// some memory each, and holds up nothing else: an I/O thread sleeps on its
// sockets with epoll, so a thousand exchanges waiting do not slow the one
// that is answered.
//
// Each exchange goes to the I/O thread with the fewest under way, the first
// of equals, whoever sends it: exchanges made one after another stay on one
// thread and reuse its kept connection, and exchanges under way at once
// spread over them all (roughly: senders at the same moment may pick the
// same thread).
//
// Requests go out exactly as Client sends them (client.hpp: the same
// settings and options, redirects returned, bodies verbatim, no header added
// beyond what HTTP needs), with one difference: the response body is always
// taken whole, into one allocation of its announced length.
//
// Each exchange belongs to a group, a name the caller chooses (the editor
// relay names the editor web view whose page asked). cancel(group) ends the
// group's exchanges at once, whether or not their server would ever answer;
// cancel(exchange) ends one of them, named by what send gave. Either takes
// hold before it returns, whatever the I/O threads are doing: an exchange
// given up before its request has started going out is never sent, even one
// that a place freed by another's end would have let start.
//
// Idle connections are kept for reuse: each I/O thread keeps its own, up to
// `max_idle_connections` divided among them, rounded up;
// close_idle_connections empties every cache.
//
// `max_connections_per_host` and `max_total_connections` hold for the whole
// client, whichever I/O threads its exchanges went to: they cap the
// exchanges under way, each of which holds a connection, to one host and
// to all hosts together (connection_admission.hpp). An exchange past either
// waits in the client, without a socket, until a place comes free: a
// host's exchanges in the order they were sent, and at the total
// the first sent among the hosts below their cap, so exchanges to a host
// that answers never wait behind those to one that does not while the
// total has room. libcurl is never left to queue an exchange (it keeps one
// queue for all hosts and starts only its head). A connection kept idle
// holds no place: those kept, `max_idle_connections` at most in all, come
// on top of the caps (libcurl closes the oldest of a thread's to make room
// where that thread's connections alone reach the total).
//
//   auto client = AsyncClient::create(settings);
//   auto sent = (*client)->send(std::move(request), "editor-1", [responder](Result<Response> answer) { ... });
//   (*client)->cancel(*sent);        // the page gave this request up
//   (*client)->cancel("editor-1");   // the project closed: its page gets nothing more

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/http/client.hpp"
#include "support/http/message.hpp"
#include "support/result.hpp"

namespace support::http {

class CurlSharedCaches;

inline constexpr std::string_view cancelled_exchange_text = "The exchange was cancelled.";
inline constexpr std::string_view client_shut_down_text = "The HTTP client has shut down.";

// One exchange handed over, for cancel: the I/O thread it went to and its
// number there.
struct ExchangeId {
  std::size_t thread = 0;
  std::uint64_t order = 0;
};

class AsyncClient {
 public:
  // The outcome of one exchange: the response (any status, 3xx included),
  // or the transfer's error text, `cancelled_exchange_text` for one
  // cancelled. Called on an I/O thread: it must not block or wait for
  // another exchange, since every exchange of that thread waits while it
  // runs. What it throws is dropped.
  using Completion = std::move_only_function<void(Result<Response>)>;

  // The clock that times give-ups (cancel(ExchangeId)): the steady clock,
  // or a test's own, which stands still until the test moves it on.
  using GiveUpClock = std::function<std::chrono::steady_clock::time_point()>;

  // Starts `io_threads` I/O threads (at least one). The settings are
  // Client's; a time limit, when given, holds for each exchange as there.
  // No `clock`: the steady clock.
  static Result<std::shared_ptr<AsyncClient>> create(ClientSettings settings, std::size_t io_threads = 1,
                                                     GiveUpClock clock = {});

  // Shuts down (see shut_down).
  ~AsyncClient();
  AsyncClient(const AsyncClient&) = delete;
  AsyncClient& operator=(const AsyncClient&) = delete;

  // Hands the exchange to an I/O thread and returns at once: the request
  // and its body move into the transfer, and `done` is called exactly once,
  // on that thread. Fails only once the client has shut down
  // (`client_shut_down_text`); `done` is then dropped uncalled. Any thread.
  Result<ExchangeId> send(Request request, std::string group, Completion done) const;

  // Ends every exchange of `group` handed over before this call and not yet
  // complete: each completes with `cancelled_exchange_text`, and its
  // connection closes. From the moment it returns none of them sends its
  // request if it has not started to; each I/O thread takes out those that
  // have not first (those still waiting for a place before any), then those
  // that have, at once, without the wait for give-ups to settle that
  // cancel(ExchangeId) has. Later exchanges of the same group run as usual.
  // Returns at once; the completions follow on the I/O threads. Any thread.
  void cancel(std::string group) const;

  // Ends the exchange as cancel(group) does when it is not yet complete;
  // nothing once it is. One whose request has started going out keeps its
  // connection, and its completion waits, until no exchange of the client
  // has been given up for half a second (two seconds at most): a caller
  // giving up many exchanges tells of them one at a time, and the place
  // freed would otherwise go to a waiting exchange whose own cancel is on
  // its way. Returns at once. Any thread.
  void cancel(ExchangeId exchange) const;

  // Closes the connections kept idle for reuse: each I/O thread's at once
  // when none of its exchanges is under way, otherwise as soon as none is
  // (closing a cache closes it whole). A server that has ended would otherwise leave its kept
  // connections half open in this process. Any thread.
  void close_idle_connections() const;

  // Ends every exchange under way (`cancelled_exchange_text`), closes every
  // connection and ends the I/O threads; later sends fail. BLOCKING until
  // the threads have ended; never from a completion. Calling it again does
  // nothing.
  void shut_down() const;

 private:
  class Loop;
  struct Shared;
  AsyncClient(std::unique_ptr<CurlSharedCaches> caches, std::unique_ptr<Shared> shared);

  // Declared before the loops: their easy handles use the share, and their
  // threads what they share, until they end.
  std::unique_ptr<CurlSharedCaches> caches_;
  std::unique_ptr<Shared> shared_;
  std::vector<std::unique_ptr<Loop>> loops_;
};

}  // namespace support::http
