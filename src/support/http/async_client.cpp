#include "support/http/async_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/http/curl_easy_pool.hpp"
#include "support/http/curl_exchange.hpp"
#include "support/http/curl_library.hpp"
#include "support/http/curl_shared_caches.hpp"
#include "support/http/socket_watch.hpp"

namespace support::http {

namespace {

struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlMulti = std::unique_ptr<CURLM, MultiCleanup>;

// A caller that gives many exchanges up at once often tells of them one at a
// time, oldest first, over a tenth of a second and more (a web engine does so
// for a page that aborts every fetch it has under way). Taking out at once a
// given-up exchange that holds a connection would let libcurl hand that
// connection to an exchange waiting behind the per-host cap whose own give-up
// is still on its way. So such an exchange, given up by itself, keeps its
// connection until no exchange of its I/O thread has been given up for
// `give_ups_settle`, and no longer than `longest_hold` after the first one
// kept; one not yet sending, or given up with its group, is taken out at once.
constexpr std::chrono::milliseconds give_ups_settle{500};
constexpr std::chrono::seconds longest_hold{2};

// One exchange handed over: what libcurl reads (the request) and fills in
// (the exchange) stay at this address until the transfer has ended.
struct Transfer {
  Request request;
  std::string group;
  std::uint64_t order = 0;  // 1 for the first handed over, and so on
  AsyncClient::Completion done;
  // Set under the loop's mutex by the thread that gives the exchange up, at
  // once; read by the I/O thread, by libcurl's last step before the request
  // goes out among others.
  std::atomic<bool> given_up{false};
  // Given up with its whole group, which names every exchange at once.
  std::atomic<bool> group_ended{false};
  BodyReceiver receiver{};
  Progress progress{};
  CurlExchange exchange{receiver, progress, &given_up};
  std::optional<CurlEasyPool::Lease> easy;
};

}  // namespace

// One I/O thread and what the other threads hand it. Only its I/O thread
// touches its multi handle: other threads reach it through the inbox, under
// `mutex_`, and wake it through the socket watch.
//
// Giving an exchange up does not wait for the I/O thread: the exchange is
// marked at once, under `mutex_`, and the I/O thread takes the marked ones
// out when it next wakes (those sending when the give-ups have settled, see
// give_ups_settle). Until then libcurl may start one that waited behind the
// per-host cap (an exchange that ends frees a connection), so its last step
// before sending (CurlExchange) refuses one that is marked: an exchange given
// up before its request has started going out is never sent.
//
// libcurl tells the loop which sockets to watch and when its next timer is
// due (the socket and timer callbacks); the loop sleeps on the watch and
// hands libcurl each socket that is ready, so a wake-up costs the same
// whether one exchange is under way or a thousand.
class AsyncClient::Loop {
 public:
  using Clock = std::chrono::steady_clock;

  // `share` outlives the loop.
  Loop(ClientSettings settings, CURLSH* share, std::unique_ptr<SocketWatch> watch)
      : settings_(std::move(settings)),
        easy_handles_(share, settings_.max_idle_connections),
        watch_(std::move(watch)) {}

  ~Loop() { stop(); }

  Status start() {
    TRY_ASSIGN(multi_, new_multi());
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::exception& error) {
      return fail(std::string("The HTTP client could not start its thread: ") + error.what());
    }
    return ok();
  }

  // The exchange's number on this thread.
  Result<std::uint64_t> hand_over(std::unique_ptr<Transfer> transfer) {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return fail(std::string(client_shut_down_text));
    const bool was_empty = inbox_empty();
    transfer->order = ++handed_over_;
    under_way_.fetch_add(1, std::memory_order_relaxed);
    incomplete_.emplace(transfer->order, transfer.get());
    arriving_.push_back(std::move(transfer));
    if (was_empty) watch_->wake();
    return handed_over_;
  }

  // Every exchange of the group handed over so far and not yet complete.
  void cancel(const std::string& group) {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return;
    bool marked = false;
    for (const auto& [order, transfer] : incomplete_) {
      if (transfer->group != group) continue;
      transfer->group_ended.store(true, std::memory_order_relaxed);
      transfer->given_up.store(true, std::memory_order_release);
      marked = true;
    }
    if (marked) ask_to_end_given_up();
  }

  void cancel_one(std::uint64_t order) {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return;
    const auto found = incomplete_.find(order);
    if (found == incomplete_.end()) return;
    found->second->given_up.store(true, std::memory_order_release);
    latest_give_up_ = Clock::now();
    ask_to_end_given_up();
  }

  void close_idle() {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return;
    const bool was_empty = inbox_empty();
    close_idle_ = true;
    close_after_ = handed_over_;
    if (was_empty) watch_->wake();
  }

  // The exchanges handed over and not yet complete.
  std::size_t under_way() const { return under_way_.load(std::memory_order_relaxed); }

  // Two steps, so that a client can tell all its threads before waiting for any.
  void ask_to_stop() {
    const std::scoped_lock lock(mutex_);
    if (!stopping_) {
      stopping_ = true;
      watch_->wake();
    }
  }
  void wait_until_stopped() {
    const std::scoped_lock joining(join_mutex_);
    if (thread_.joinable()) thread_.join();
  }
  void stop() {
    ask_to_stop();
    wait_until_stopped();
  }

 private:
  struct Inbox {
    std::vector<std::unique_ptr<Transfer>> arriving;
    bool end_given_up = false;         // some exchange was given up since the last look
    Clock::time_point latest_give_up;  // of one exchange by itself
    bool close_idle = false;
    std::uint64_t close_after = 0;  // the exchanges handed over before the close
    bool stopping = false;
  };

  // Under `mutex_`. A wake-up is given whenever the inbox stops being
  // empty, and the watch keeps it until the next wait, so the thread never
  // sleeps on a full inbox.
  bool inbox_empty() const { return arriving_.empty() && !end_given_up_ && !close_idle_ && !stopping_; }

  // Under `mutex_`, once an exchange is marked given up.
  void ask_to_end_given_up() {
    const bool was_empty = inbox_empty();
    end_given_up_ = true;
    if (was_empty) watch_->wake();
  }

  Inbox take_inbox() {
    const std::scoped_lock lock(mutex_);
    Inbox inbox;
    inbox.arriving.swap(arriving_);
    inbox.end_given_up = std::exchange(end_given_up_, false);
    inbox.latest_give_up = latest_give_up_;
    inbox.close_idle = std::exchange(close_idle_, false);
    inbox.close_after = close_after_;
    inbox.stopping = stopping_;
    return inbox;
  }

  void run() {
    for (;;) {
      Inbox inbox = take_inbox();
      if (inbox.close_idle) renew_cache_ = true;
      // Exchanges handed over before the close count as under way.
      const bool earlier_arriving =
          inbox.close_idle && !inbox.arriving.empty() && inbox.arriving.front()->order <= inbox.close_after;
      if (renew_cache_ && running_.empty() && !earlier_arriving) renew_multi();
      for (auto& transfer : inbox.arriving) begin(std::move(transfer));
      seen_give_up_ = inbox.latest_give_up;
      if (inbox.end_given_up || (holding_since_ && Clock::now() >= hold_deadline(Clock::now()))) end_given_up();
      if (inbox.stopping) {
        end_running(is_any);
        // Closes every kept connection before the thread ends.
        multi_.reset();
        return;
      }

      // New transfers start on libcurl's timer, which they set to now.
      after_libcurl_acted();
      if (renew_cache_ && running_.empty()) renew_multi();
      for (const SocketWatch::Ready& ready : watch_->wait(milliseconds_to_timer())) {
        const int actions = (ready.readable ? CURL_CSELECT_IN : 0) | (ready.writable ? CURL_CSELECT_OUT : 0) |
                            (ready.failed ? CURL_CSELECT_ERR : 0);
        int still_running = 0;
        (void)curl_multi_socket_action(multi_.get(), ready.fd, actions, &still_running);
      }
      after_libcurl_acted();
    }
  }

  // libcurl's timer if it is due, then the exchanges that have ended.
  void after_libcurl_acted() {
    run_due_timer();
    collect_finished();
    end_all_if_a_socket_went_unwatched();
  }

  // libcurl stops a multi handle whose socket callback failed: its
  // exchanges would wait for good and later ones would be refused, so they
  // end with the error and a fresh handle takes its place.
  void end_all_if_a_socket_went_unwatched() {
    if (!watch_failure_) return;
    const std::string failure = *std::exchange(watch_failure_, std::nullopt);
    end_running(is_any, failure);
    renew_multi();
  }

  void complete(std::unique_ptr<Transfer> transfer, Result<Response> outcome) {
    {
      // From here on nobody can give it up: its completion is on its way.
      const std::scoped_lock lock(mutex_);
      incomplete_.erase(transfer->order);
    }
    // An exchange given up completes as cancelled, however far it had come.
    if (transfer->given_up.load(std::memory_order_acquire)) outcome = fail(std::string(cancelled_exchange_text));
    // The handle goes back to the pool, and the exchange stops counting,
    // before the caller's code runs: what it sends next finds this loop free.
    transfer->easy.reset();
    under_way_.fetch_sub(1, std::memory_order_relaxed);
    try {
      transfer->done(std::move(outcome));
    } catch (...) {
      // A completion that throws loses only its own answer.
    }
  }

  Result<CurlMulti> new_multi() {
    CurlMulti multi(curl_multi_init());
    if (!multi) return fail("The HTTP client could not start its transfers (out of memory).");
    for (const CURLMcode code :
         {curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(settings_.max_idle_connections)),
          curl_multi_setopt(multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS,
                            static_cast<long>(settings_.max_connections_per_host.value_or(0))),
          curl_multi_setopt(multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS,
                            static_cast<long>(settings_.max_total_connections.value_or(0))),
          curl_multi_setopt(multi.get(), CURLMOPT_SOCKETFUNCTION, &Loop::on_socket),
          curl_multi_setopt(multi.get(), CURLMOPT_SOCKETDATA, this),
          curl_multi_setopt(multi.get(), CURLMOPT_TIMERFUNCTION, &Loop::on_timer),
          curl_multi_setopt(multi.get(), CURLMOPT_TIMERDATA, this)}) {
      if (code != CURLM_OK)
        return fail("The HTTP client could not start its transfers: " + std::string(curl_multi_strerror(code)));
    }
    return multi;
  }

  // libcurl's socket callback: what to watch a socket for, or to forget it.
  static int on_socket(CURL*, curl_socket_t fd, int what, void* loop, void*) {
    SocketWatch& watch = *static_cast<Loop*>(loop)->watch_;
    if (what == CURL_POLL_REMOVE) {
      watch.forget(fd);
      return 0;
    }
    auto watched = watch.watch(fd, {.read = what == CURL_POLL_IN || what == CURL_POLL_INOUT,
                                    .write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT});
    if (watched) return 0;
    // Seen by the loop once libcurl returns (end_all_if_a_socket_went_unwatched).
    static_cast<Loop*>(loop)->watch_failure_ = std::move(watched).error();
    return -1;
  }

  // libcurl's timer callback: its one timer set to `timeout_ms` from now,
  // or stopped (-1).
  static int on_timer(CURLM*, long timeout_ms, void* loop) {
    auto& timer = static_cast<Loop*>(loop)->timer_;
    if (timeout_ms < 0)
      timer.reset();
    else
      timer = Clock::now() + std::chrono::milliseconds(timeout_ms);
    return 0;
  }

  // libcurl's timer, or the end of holding given-up exchanges when sooner.
  int milliseconds_to_timer() const {
    const auto now = Clock::now();
    std::optional<Clock::time_point> due = timer_;
    if (holding_since_) due = std::min(due.value_or(Clock::time_point::max()), hold_deadline(now));
    if (!due) return -1;
    const auto left = *due - now;
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up: waking before the timer is due would only wait again.
    const auto whole = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(whole, std::numeric_limits<int>::max()));
  }

  void run_due_timer() {
    if (!timer_ || *timer_ > Clock::now()) return;
    timer_.reset();
    int still_running = 0;
    (void)curl_multi_socket_action(multi_.get(), CURL_SOCKET_TIMEOUT, 0, &still_running);
  }

  void begin(std::unique_ptr<Transfer> transfer) {
    if (transfer->given_up.load(std::memory_order_acquire))
      return complete(std::move(transfer), fail(std::string(cancelled_exchange_text)));
    auto easy = easy_handles_.acquire();
    if (!easy) return complete(std::move(transfer), fail(std::move(easy).error()));
    transfer->easy.emplace(std::move(*easy));
    CURL* handle = transfer->easy->get();
    if (auto prepared = transfer->exchange.prepare(handle, settings_, transfer->request); !prepared)
      return complete(std::move(transfer), fail(std::move(prepared).error()));
    const CURLMcode added = curl_multi_add_handle(multi_.get(), handle);
    if (added != CURLM_OK)
      return complete(std::move(transfer),
                      fail("The HTTP client could not start a transfer: " + std::string(curl_multi_strerror(added))));
    running_.emplace(handle, std::move(transfer));
  }

  void collect_finished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      // The message is gone once its handle leaves the multi handle.
      CURL* handle = message->easy_handle;
      const CURLcode code = message->data.result;
      auto found = running_.find(handle);
      if (found == running_.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      running_.erase(found);
      (void)curl_multi_remove_handle(multi_.get(), handle);
      auto outcome = transfer->exchange.outcome(code);
      complete(std::move(transfer), std::move(outcome));
    }
  }

  static bool is_any(const Transfer&) { return true; }

  // When the given-up exchanges still sending are to be taken out.
  Clock::time_point hold_deadline(Clock::time_point now) const {
    return std::min(seen_give_up_ + give_ups_settle, holding_since_.value_or(now) + longest_hold);
  }

  // The given-up exchanges: those not sending, or ended with their group, at
  // once; those sending once the give-ups have settled (give_ups_settle).
  void end_given_up() {
    const auto now = Clock::now();
    const bool settled = now >= hold_deadline(now);
    end_running([settled](const Transfer& transfer) {
      return transfer.given_up.load(std::memory_order_acquire) &&
             (settled || !transfer.exchange.started_sending() || transfer.group_ended.load(std::memory_order_relaxed));
    });
    const bool holding = std::ranges::any_of(
        running_, [](const auto& entry) { return entry.second->given_up.load(std::memory_order_acquire); });
    holding_since_ = holding ? std::optional(holding_since_.value_or(now)) : std::nullopt;
  }

  // The running exchanges `chosen` picks, with `why` as their error (a
  // given-up one's is always cancelled_exchange_text). Those whose request
  // has not started going out come out first: taking out one that has frees
  // its connection, and libcurl hands it to the next exchange waiting behind
  // the per-host cap. Taking a transfer out of the multi handle before its
  // end closes its connection.
  template <class Chosen>
  void end_running(Chosen chosen, std::string_view why = cancelled_exchange_text) {
    for (const bool sending : {false, true}) {
      for (auto it = running_.begin(); it != running_.end();) {
        if (!chosen(*it->second) || it->second->exchange.started_sending() != sending) {
          ++it;
          continue;
        }
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        (void)curl_multi_remove_handle(multi_.get(), it->first);
        it = running_.erase(it);
        complete(std::move(transfer), fail(std::string(why)));
      }
    }
  }

  // libcurl closes a multi handle's kept connections only with the handle:
  // with nothing under way, a fresh one takes its place.
  void renew_multi() {
    auto fresh = new_multi();
    if (!fresh) return;  // kept as it is; the next request to close tries again
    renew_cache_ = false;
    multi_ = std::move(*fresh);
    // The closed handle's timer is no longer anybody's.
    timer_.reset();
  }

  const ClientSettings settings_;
  CurlEasyPool easy_handles_;
  // Declared before the multi handle, whose callbacks use them until it is closed.
  const std::unique_ptr<SocketWatch> watch_;
  std::optional<Clock::time_point> timer_;    // libcurl's timer, the I/O thread's own
  std::optional<std::string> watch_failure_;  // a socket libcurl asked for that could not be watched

  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> arriving_;
  // Every exchange handed over and not yet complete, by its number: where
  // a thread that gives one up finds it.
  std::unordered_map<std::uint64_t, Transfer*> incomplete_;
  bool end_given_up_ = false;
  Clock::time_point latest_give_up_;  // of one exchange by itself
  bool close_idle_ = false;
  std::uint64_t close_after_ = 0;
  bool stopping_ = false;
  std::uint64_t handed_over_ = 0;
  std::atomic<std::size_t> under_way_{0};

  // The I/O thread's own (created before the thread starts).
  CurlMulti multi_;
  std::map<CURL*, std::unique_ptr<Transfer>> running_;
  bool renew_cache_ = false;
  Clock::time_point seen_give_up_;                  // the latest give-up of one exchange by itself
  std::optional<Clock::time_point> holding_since_;  // given-up exchanges kept sending, since then

  std::mutex join_mutex_;
  std::thread thread_;
};

Result<std::shared_ptr<AsyncClient>> AsyncClient::create(ClientSettings settings, std::size_t io_threads) {
  if (settings.total_time_limit && settings.total_time_limit->count() <= 0)
    return fail("The HTTP time limit must be longer than zero.");
  TRY(ensure_curl_initialized());
  TRY_ASSIGN(auto caches, CurlSharedCaches::create());
  std::shared_ptr<AsyncClient> client(new AsyncClient(std::move(caches)));
  io_threads = std::max<std::size_t>(io_threads, 1);
  // The kept connections are the client's: each thread keeps its share, rounded up.
  settings.max_idle_connections =
      std::max<std::size_t>((settings.max_idle_connections + io_threads - 1) / io_threads, 1);
  // The connections to one host, and to all hosts, are the client's too,
  // each thread's share rounded down, so that together they never pass the
  // limit (given a limit of at least one per thread).
  if (settings.max_connections_per_host)
    settings.max_connections_per_host = std::max<std::size_t>(*settings.max_connections_per_host / io_threads, 1);
  if (settings.max_total_connections)
    settings.max_total_connections = std::max<std::size_t>(*settings.max_total_connections / io_threads, 1);
  for (std::size_t i = 0; i < io_threads; ++i) {
    TRY_ASSIGN(auto watch, SocketWatch::create());
    client->loops_.push_back(std::make_unique<Loop>(settings, client->caches_->handle(), std::move(watch)));
    TRY(client->loops_.back()->start());
  }
  return client;
}

AsyncClient::AsyncClient(std::unique_ptr<CurlSharedCaches> caches) : caches_(std::move(caches)) {}

AsyncClient::~AsyncClient() { shut_down(); }

Result<ExchangeId> AsyncClient::send(Request request, std::string group, Completion done) const {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->group = std::move(group);
  transfer->done = std::move(done);
  // The least busy thread, the first of equals: one exchange after another
  // stays on one thread and its kept connection.
  std::size_t chosen = 0;
  std::size_t fewest = loops_.front()->under_way();
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    const std::size_t under_way = loops_[i]->under_way();
    if (under_way < fewest) {
      chosen = i;
      fewest = under_way;
    }
  }
  TRY_ASSIGN(const std::uint64_t order, loops_[chosen]->hand_over(std::move(transfer)));
  return ExchangeId{.thread = chosen, .order = order};
}

void AsyncClient::cancel(std::string group) const {
  for (const auto& loop : loops_) loop->cancel(group);
}

void AsyncClient::cancel(ExchangeId exchange) const {
  if (exchange.thread < loops_.size()) loops_[exchange.thread]->cancel_one(exchange.order);
}

void AsyncClient::close_idle_connections() const {
  for (const auto& loop : loops_) loop->close_idle();
}

void AsyncClient::shut_down() const {
  for (const auto& loop : loops_) loop->ask_to_stop();
  for (const auto& loop : loops_) loop->wait_until_stopped();
}

}  // namespace support::http
