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
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/http/connection_admission.hpp"
#include "support/http/connection_host.hpp"
#include "support/http/curl_easy_pool.hpp"
#include "support/http/curl_exchange.hpp"
#include "support/http/curl_library.hpp"
#include "support/http/curl_shared_caches.hpp"
#include "support/http/request_checks.hpp"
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
// given-up exchange that holds a connection would give its place to an
// exchange waiting behind a cap whose own give-up is still on its way. So
// such an exchange, given up by itself, keeps its connection until no
// exchange of the client has been given up for `give_ups_settle`, and no
// longer than `longest_hold` after the first one kept; one not yet sending,
// or given up with its group, is taken out at once.
constexpr std::chrono::milliseconds give_ups_settle{500};
constexpr std::chrono::seconds longest_hold{2};

// One exchange handed over: what libcurl reads (the request) and fills in
// (the exchange) stay at this address until the transfer has ended.
struct Transfer {
  Request request;
  std::string group;
  std::uint64_t order = 0;  // 1 for the first handed over, and so on
  AsyncClient::Completion done;
  // The host its connection goes to, when the client caps connections (and
  // libcurl would connect at all): it then holds a place in the admission
  // once admitted, and gives it back when it completes.
  std::optional<std::string> host;
  ConnectionAdmission::Ticket ticket{};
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

  bool holds_place() const { return host && ticket.admitted; }
};

using Clock = std::chrono::steady_clock;

}  // namespace

// What the I/O threads share: the admission of exchanges to connections,
// the time of the latest give-up, and the way to one another.
struct AsyncClient::Shared {
  Shared(const ClientSettings& settings, GiveUpClock give_up_clock)
      : admission(settings.max_connections_per_host, settings.max_total_connections),
        capped(settings.max_connections_per_host || settings.max_total_connections),
        clock(give_up_clock ? std::move(give_up_clock) : GiveUpClock(&Clock::now)) {}

  // Under the giving thread's loop mutex, before the exchange is marked.
  void note_give_up(Clock::time_point at) {
    const Clock::rep count = at.time_since_epoch().count();
    Clock::rep latest = latest_give_up.load(std::memory_order_relaxed);
    while (latest < count && !latest_give_up.compare_exchange_weak(latest, count, std::memory_order_release)) {
    }
  }

  // Read after the marks it is to cover: a thread that has seen an exchange
  // marked (acquire) reads here its give-up's time or a later one.
  Clock::time_point latest() const {
    return Clock::time_point(Clock::duration(latest_give_up.load(std::memory_order_acquire)));
  }

  // Hands the exchange a leave() admitted, if any, to its I/O thread.
  void start_admitted(const std::optional<ExchangeId>& admitted) const;

  ConnectionAdmission admission;
  const bool capped;  // some cap is set: exchanges go through the admission
  const GiveUpClock clock;
  // The latest give-up of one exchange by itself, on any thread, as its
  // clock's count since its epoch.
  std::atomic<Clock::rep> latest_give_up{0};
  // Every I/O thread by its number; set before any thread starts.
  std::vector<Loop*> loops;
};

// One I/O thread and what the other threads hand it. Only its I/O thread
// touches its multi handle: other threads reach it through the inbox, under
// `mutex_`, and wake it through the socket watch.
//
// An exchange waits in the loop, outside libcurl, until the admission gives
// it a place (connection_admission.hpp): at once when it is sent, or later,
// from whichever thread ends an exchange and frees a place, through the
// inbox. Only admitted exchanges go to the multi handle.
//
// Giving an exchange up does not wait for the I/O thread: the exchange is
// marked at once, under `mutex_`, and the I/O thread takes the marked ones
// out when it next wakes (those sending when the give-ups have settled, see
// give_ups_settle). Until then a place freed by another exchange's end may
// admit one that waited, so both the loop, before it hands an exchange to
// libcurl, and libcurl's last step before sending (CurlExchange) refuse one
// that is marked: an exchange given up before its request has started going
// out is never sent.
//
// libcurl tells the loop which sockets to watch and when its next timer is
// due (the socket and timer callbacks); the loop sleeps on the watch and
// hands libcurl each socket that is ready, so a wake-up costs the same
// whether one exchange is under way or a thousand.
class AsyncClient::Loop {
 public:
  // `share` and `shared` outlive the loop.
  Loop(ClientSettings settings, CURLSH* share, std::unique_ptr<SocketWatch> watch, Shared& shared)
      : settings_(std::move(settings)),
        easy_handles_(share, settings_.max_idle_connections),
        watch_(std::move(watch)),
        shared_(shared) {}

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

  // The waiting exchange `order` has been admitted: the I/O thread hands it
  // to libcurl when it next wakes. Any thread.
  void admitted(std::uint64_t order) {
    const std::scoped_lock lock(mutex_);
    if (stopping_) return;
    const bool was_empty = inbox_empty();
    admitted_.push_back(order);
    if (was_empty) watch_->wake();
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
    shared_.note_give_up(shared_.clock());
    found->second->given_up.store(true, std::memory_order_release);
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
    std::vector<std::uint64_t> admitted;  // waiting exchanges given a place since the last look
    bool end_given_up = false;            // some exchange was given up since the last look
    bool close_idle = false;
    std::uint64_t close_after = 0;  // the exchanges handed over before the close
    bool stopping = false;
  };

  // Under `mutex_`. A wake-up is given whenever the inbox stops being
  // empty, and the watch keeps it until the next wait, so the thread never
  // sleeps on a full inbox.
  bool inbox_empty() const {
    return arriving_.empty() && admitted_.empty() && !end_given_up_ && !close_idle_ && !stopping_;
  }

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
    inbox.admitted.swap(admitted_);
    inbox.end_given_up = std::exchange(end_given_up_, false);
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
      // Arrivals first: an exchange admitted from the queue is among them or came before.
      for (auto& transfer : inbox.arriving) take_up(std::move(transfer));
      for (const std::uint64_t order : inbox.admitted) begin_admitted(order);
      if (inbox.end_given_up || holding_settled()) end_given_up();
      if (inbox.stopping) {
        while (!waiting_.empty()) end_waiting(waiting_.begin());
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
    // The handle goes back to the pool, the exchange stops counting, and its
    // place goes to the next waiting exchange, before the caller's code
    // runs: what it sends next finds this loop and the place free.
    transfer->easy.reset();
    under_way_.fetch_sub(1, std::memory_order_relaxed);
    if (transfer->holds_place()) shared_.start_admitted(shared_.admission.leave(*transfer->host));
    try {
      transfer->done(std::move(outcome));
    } catch (...) {
      // A completion that throws loses only its own answer.
    }
  }

  // The admission lets no thread have more exchanges under way than the
  // total, so libcurl's own total only closes a kept idle connection to make
  // room for a new one, and never queues an exchange. libcurl gets no cap on
  // one host: it would count a proxy's connections as its host's, and
  // queue.
  Result<CurlMulti> new_multi() {
    CurlMulti multi(curl_multi_init());
    if (!multi) return fail("The HTTP client could not start its transfers (out of memory).");
    for (const CURLMcode code :
         {curl_multi_setopt(multi.get(), CURLMOPT_MAXCONNECTS, static_cast<long>(settings_.max_idle_connections)),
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

  // libcurl's timer, or the end of holding given-up exchanges when sooner
  // (by the give-up clock).
  int milliseconds_to_timer() const {
    std::optional<Clock::duration> left;
    if (timer_) left = *timer_ - Clock::now();
    if (holding_since_) {
      const auto now = shared_.clock();
      left = std::min(left.value_or(Clock::duration::max()), hold_deadline(now) - now);
    }
    if (!left) return -1;
    if (*left <= Clock::duration::zero()) return 0;
    // Rounded up: waking before the timer is due would only wait again.
    const auto whole = std::chrono::ceil<std::chrono::milliseconds>(*left).count();
    return static_cast<int>(std::min<long long>(whole, std::numeric_limits<int>::max()));
  }

  void run_due_timer() {
    if (!timer_ || *timer_ > Clock::now()) return;
    timer_.reset();
    int still_running = 0;
    (void)curl_multi_socket_action(multi_.get(), CURL_SOCKET_TIMEOUT, 0, &still_running);
  }

  // An exchange handed over: to libcurl when it has its place (or needs
  // none), else it waits for one.
  void take_up(std::unique_ptr<Transfer> transfer) {
    if (transfer->host && !transfer->ticket.admitted) {
      const std::uint64_t order = transfer->order;
      waiting_.emplace(order, std::move(transfer));
      return;
    }
    begin(std::move(transfer));
  }

  // Nothing when the exchange has been taken out already (given up while
  // its admission was on its way; it gave its place back then).
  void begin_admitted(std::uint64_t order) {
    const auto found = waiting_.find(order);
    if (found == waiting_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    waiting_.erase(found);
    transfer->ticket.admitted = true;
    begin(std::move(transfer));
  }

  // A waiting exchange ends, cancelled. One admitted meanwhile holds a place,
  // which its completion gives back.
  void end_waiting(std::map<std::uint64_t, std::unique_ptr<Transfer>>::iterator which) {
    std::unique_ptr<Transfer> transfer = std::move(which->second);
    waiting_.erase(which);
    if (!shared_.admission.withdraw(*transfer->host, transfer->ticket.number)) transfer->ticket.admitted = true;
    complete(std::move(transfer), fail(std::string(cancelled_exchange_text)));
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

  // When the given-up exchanges still sending are to be taken out, by the
  // give-up clock.
  Clock::time_point hold_deadline(Clock::time_point now) const {
    return std::min(shared_.latest() + give_ups_settle, holding_since_.value_or(now) + longest_hold);
  }

  bool holding_settled() const {
    if (!holding_since_) return false;
    const auto now = shared_.clock();
    return now >= hold_deadline(now);
  }

  // The given-up exchanges: those waiting for a place first, then those not
  // sending, and those ended with their group, at once; those sending by
  // themselves once the give-ups have settled (give_ups_settle).
  void end_given_up() {
    // The marked exchanges first, then the time of the latest give-up: read
    // in this order, the time is that of every give-up seen or later, so a
    // give-up that comes while the loop is busy is held as long as any.
    std::vector<std::map<std::uint64_t, std::unique_ptr<Transfer>>::iterator> waiting_out;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
      if (it->second->given_up.load(std::memory_order_acquire)) waiting_out.push_back(it);
    std::set<const Transfer*> running_out;
    for (const auto& [handle, transfer] : running_)
      if (transfer->given_up.load(std::memory_order_acquire)) running_out.insert(transfer.get());
    const auto now = shared_.clock();
    const bool settled = now >= hold_deadline(now);

    // A place freed by a running exchange could otherwise admit a waiting one.
    for (const auto& which : waiting_out) end_waiting(which);
    end_running([&](const Transfer& transfer) {
      return running_out.contains(&transfer) &&
             (settled || !transfer.exchange.started_sending() || transfer.group_ended.load(std::memory_order_relaxed));
    });
    const bool holding = std::ranges::any_of(
        running_, [](const auto& entry) { return entry.second->given_up.load(std::memory_order_acquire); });
    holding_since_ = holding ? std::optional(holding_since_.value_or(now)) : std::nullopt;
  }

  // The running exchanges `chosen` picks, with `why` as their error (a
  // given-up one's is always cancelled_exchange_text). Those whose request
  // has not started going out come out first: taking out one that has frees
  // its place for the next exchange waiting. Taking a transfer out of the
  // multi handle before its end closes its connection.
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
  Shared& shared_;
  std::optional<Clock::time_point> timer_;    // libcurl's timer, the I/O thread's own
  std::optional<std::string> watch_failure_;  // a socket libcurl asked for that could not be watched

  std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> arriving_;
  std::vector<std::uint64_t> admitted_;
  // Every exchange handed over and not yet complete, by its number: where
  // a thread that gives one up finds it.
  std::unordered_map<std::uint64_t, Transfer*> incomplete_;
  bool end_given_up_ = false;
  bool close_idle_ = false;
  std::uint64_t close_after_ = 0;
  bool stopping_ = false;
  std::uint64_t handed_over_ = 0;
  std::atomic<std::size_t> under_way_{0};

  // The I/O thread's own (created before the thread starts).
  CurlMulti multi_;
  std::map<CURL*, std::unique_ptr<Transfer>> running_;
  std::map<std::uint64_t, std::unique_ptr<Transfer>> waiting_;  // for a place, by number
  bool renew_cache_ = false;
  // Given-up exchanges kept sending, since then by the give-up clock.
  std::optional<Clock::time_point> holding_since_;

  std::mutex join_mutex_;
  std::thread thread_;
};

void AsyncClient::Shared::start_admitted(const std::optional<ExchangeId>& admitted) const {
  if (admitted) loops[admitted->thread]->admitted(admitted->order);
}

Result<std::shared_ptr<AsyncClient>> AsyncClient::create(ClientSettings settings, std::size_t io_threads,
                                                         GiveUpClock clock) {
  if (settings.total_time_limit && settings.total_time_limit->count() <= 0)
    return fail("The HTTP time limit must be longer than zero.");
  TRY(ensure_curl_initialized());
  TRY_ASSIGN(auto caches, CurlSharedCaches::create());
  auto shared = std::make_unique<Shared>(settings, std::move(clock));
  std::shared_ptr<AsyncClient> client(new AsyncClient(std::move(caches), std::move(shared)));
  io_threads = std::max<std::size_t>(io_threads, 1);
  // The kept connections are the client's: each thread keeps its share, rounded up.
  settings.max_idle_connections =
      std::max<std::size_t>((settings.max_idle_connections + io_threads - 1) / io_threads, 1);
  for (std::size_t i = 0; i < io_threads; ++i) {
    TRY_ASSIGN(auto watch, SocketWatch::create());
    client->loops_.push_back(
        std::make_unique<Loop>(settings, client->caches_->handle(), std::move(watch), *client->shared_));
    client->shared_->loops.push_back(client->loops_.back().get());
  }
  for (const auto& loop : client->loops_) TRY(loop->start());
  return client;
}

AsyncClient::AsyncClient(std::unique_ptr<CurlSharedCaches> caches, std::unique_ptr<Shared> shared)
    : caches_(std::move(caches)), shared_(std::move(shared)) {}

AsyncClient::~AsyncClient() { shut_down(); }

Result<ExchangeId> AsyncClient::send(Request request, std::string group, Completion done) const {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->group = std::move(group);
  transfer->done = std::move(done);
  // A request that cannot go out fails on its I/O thread at once, without
  // waiting for a place it would never use.
  if (shared_->capped && check_request(transfer->request)) transfer->host = connection_host(transfer->request.url);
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
  const auto hand_over = [&](ConnectionAdmission::Ticket ticket) -> Result<ExchangeId> {
    transfer->ticket = ticket;
    TRY_ASSIGN(const std::uint64_t order, loops_[chosen]->hand_over(std::move(transfer)));
    return ExchangeId{.thread = chosen, .order = order};
  };
  if (!transfer->host) return hand_over({.admitted = true, .number = 0});
  const std::string host = *transfer->host;
  return shared_->admission.enter(host, hand_over);
}

void AsyncClient::cancel(std::string group) const {
  // A thread that takes out its part of the group frees places, which could
  // otherwise admit an exchange of the group on a thread not yet told.
  shared_->admission.without_admitting([&] {
    for (const auto& loop : loops_) loop->cancel(group);
  });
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
